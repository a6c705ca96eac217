#include "output/ui/SavePage.h"

#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QSlider>

namespace mtv {

SavePage::SavePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab9"));

    auto *title = new PageTitle(QStringLiteral("Print and save"), this);
    title->setObjectName(QStringLiteral("ReflectLbl8"));

    auto *save = new QPushButton(QStringLiteral("Save collage"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    auto *print = new QPushButton(QStringLiteral("Print collage"), this);
    print->setObjectName(QStringLiteral("PrintBtn"));
    for (QPushButton *b : {save, print})
        b->setMinimumSize(120, 32);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(save, 0, Qt::AlignBottom);
    top->addWidget(print, 0, Qt::AlignBottom);

    auto *viewer = new QFrame(this);
    viewer->setObjectName(QStringLiteral("Viewer32"));
    viewer->setFrameShape(QFrame::StyledPanel);
    viewer->setMinimumSize(200, 150);

    // Zoom in percent; the lowest value becomes the fit zoom once a collage exists.
    auto *zoom = new QSlider(Qt::Horizontal, this);
    zoom->setObjectName(QStringLiteral("ZoomBar"));
    zoom->setRange(10, 100);
    zoom->setValue(80);
    zoom->setPageStep(10);
    zoom->setFixedWidth(260);

    auto *fit = new QPushButton(QStringLiteral("Fit"), this);
    fit->setObjectName(QStringLiteral("ZoomFitBtn"));
    auto *actual = new QPushButton(QStringLiteral("100%"), this);
    actual->setObjectName(QStringLiteral("Zoom100Btn"));

    auto *zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(6);
    zoomRow->addWidget(fit);
    zoomRow->addWidget(actual);
    zoomRow->addSpacing(8);
    zoomRow->addWidget(zoom);
    zoomRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(viewer, 1);
    layout->addLayout(zoomRow);
}

} // namespace mtv
