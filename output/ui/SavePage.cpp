#include "output/ui/SavePage.h"

#include "common/ui/Controls.h"
#include "common/ui/PageTitle.h"
#include "common/ui/ThumbnailList.h"
#include "layout/LayoutState.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

namespace mtv {

SavePage::SavePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab9"));

    PageTitle *title = MakePageTitle(QStringLiteral("ReflectLbl8"), QStringLiteral("Print and save"), this);

    QPushButton *save = MakeButton(QStringLiteral("SaveBtn"), QStringLiteral("Save collage"), this);
    QPushButton *print = MakeButton(QStringLiteral("PrintBtn"), QStringLiteral("Print collage"), this);
    // Another arrangement of the same collage, from the next seed.
    QPushButton *variant = MakeButton(QStringLiteral("VariantBtn"), QStringLiteral("New variant"), this);
    variant->setEnabled(false);
    for (QPushButton *b : {variant, save, print})
        b->setMinimumSize(120, 32);
    // The variants made before (and after) the one shown, drawn again from their plans. Arrows
    // with the words in their tool tips: the row must still fit a small screen in every language.
    QPushButton *back = MakeButton(QStringLiteral("VariantBackBtn"), QString(), this);
    QPushButton *forward = MakeButton(QStringLiteral("VariantForwardBtn"), QString(), this);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    for (QPushButton *b : {back, forward}) {
        b->setEnabled(false);
        b->setMinimumSize(40, 32);
    }

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(back, 0, Qt::AlignBottom);
    top->addWidget(variant, 0, Qt::AlignBottom);
    top->addWidget(forward, 0, Qt::AlignBottom);
    top->addWidget(save, 0, Qt::AlignBottom);
    top->addWidget(print, 0, Qt::AlignBottom);

    QFrame *viewer = MakePanel(QStringLiteral("Viewer32"), this);
    viewer->setMinimumSize(200, 150);
    // The library's pictures beside the collage: one dropped on a photo takes its place.
    auto *strip = new ThumbnailList(this);
    strip->setObjectName(QStringLiteral("EditLibraryStrip"));
    strip->setThumbSize(64);
    strip->setCaptionsVisible(false);
    strip->setDragSource(FromLibrary);
    strip->setFixedWidth(104);
    auto *viewerRow = new QHBoxLayout;
    viewerRow->setSpacing(6);
    viewerRow->addWidget(viewer, 1);
    viewerRow->addWidget(strip);

    // Zoom in percent; the lowest value becomes the fit zoom once a collage exists.
    QSlider *zoom = MakeSlider(QStringLiteral("ZoomBar"), 10, 100, 80, this);
    zoom->setPageStep(10);
    zoom->setFixedWidth(260);

    QPushButton *fit = MakeButton(QStringLiteral("ZoomFitBtn"), QStringLiteral("Fit"), this);
    QPushButton *actual = MakeButton(QStringLiteral("Zoom100Btn"), QStringLiteral("100%"), this);

    // Editing the photos of a shape collage on the viewer; the texts come from the language file.
    auto *editRow = new QHBoxLayout;
    editRow->setSpacing(6);
    const struct {
        const char *name;
        const char *caption;
        QStyle::StandardPixmap icon;
    } edits[] = {
        {"EditUndoBtn", "Undo", QStyle::SP_ArrowLeft},
        {"EditRedoBtn", "Redo", QStyle::SP_ArrowRight},
        {"EditFrontBtn", "To front", QStyle::SP_ArrowUp},
        {"EditBackBtn", "To back", QStyle::SP_ArrowDown},
        {"EditPinBtn", "Pin", QStyle::SP_DialogApplyButton},
        {"EditSwapBtn", "Swap with...", QStyle::SP_BrowserReload},
        {"EditRemoveBtn", "Remove", QStyle::SP_TrashIcon},
    };
    for (const auto &e : edits) {
        QPushButton *b = MakeButton(QString::fromLatin1(e.name), QString::fromLatin1(e.caption), this);
        b->setIcon(style()->standardIcon(e.icon));
        b->setEnabled(false);
        editRow->addWidget(b);
        if (qstrcmp(e.name, "EditRedoBtn") == 0 || qstrcmp(e.name, "EditBackBtn") == 0)
            editRow->addSpacing(8);
    }
    findChild<QPushButton *>(QStringLiteral("EditPinBtn"))->setCheckable(true);
    // What is selected: the photo's file and the resolution it prints at.
    QLabel *status = MakeLabel(QStringLiteral("EditStatusLabel"), QString(), this);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long file name (or a longer language) is cut, never widens the page.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    editRow->addSpacing(8);
    editRow->addWidget(status, 1);

    // Says when the collage shown is not the whole collage (a cancelled creation's part).
    // Wrapped, so that a long text in another language never widens the window.
    QLabel *note = MakeLabel(QStringLiteral("ResultNoteLbl"), QString(), this);
    note->setWordWrap(true);
    note->hide();

    auto *zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(6);
    zoomRow->addWidget(fit);
    zoomRow->addWidget(actual);
    zoomRow->addSpacing(8);
    zoomRow->addWidget(zoom);
    zoomRow->addSpacing(8);
    zoomRow->addWidget(note, 1);
    zoomRow->addStretch(0); // keeps the buttons their size while the note is hidden

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addLayout(top);
    layout->addLayout(viewerRow, 1);
    layout->addLayout(editRow);
    layout->addLayout(zoomRow);
}

} // namespace mtv
