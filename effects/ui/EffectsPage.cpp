#include "effects/ui/EffectsPage.h"

#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace mtv {

namespace {

QLabel *Label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QSlider *Slider(const QString &name, int min, int max, int value, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// One parameter: caption and value on a line, the slider under them.
void AddParameter(QGridLayout *grid, int row, QLabel *caption, QSlider *slider, QLabel *value)
{
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    grid->addWidget(slider, row + 1, 0, 1, 2);
}

QFrame *PreviewView(const QString &name, QWidget *parent)
{
    auto *v = new QFrame(parent);
    v->setObjectName(name);
    v->setFrameShape(QFrame::StyledPanel);
    v->setMinimumSize(120, 160);
    return v;
}

} // namespace

EffectsPage::EffectsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab10"));

    auto *title = new PageTitle(QStringLiteral("Graphic effects"), this);
    title->setObjectName(QStringLiteral("ReflectLbl15"));
    // The second heading carries the same text; one title per page is enough on screen.
    auto *secondTitle = new PageTitle(QStringLiteral("Graphic effects"), this);
    secondTitle->setObjectName(QStringLiteral("ReflectLbl16"));
    secondTitle->hide();

    // Left: the effect and its parameters.
    auto *filterBox = new QGroupBox(QStringLiteral("Filter options"), this);
    filterBox->setObjectName(QStringLiteral("FilterBox"));
    auto *grid = new QGridLayout(filterBox);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    auto *effect = new QComboBox(filterBox);
    effect->setObjectName(QStringLiteral("ColorBox"));
    effect->addItems({QStringLiteral("None"), QStringLiteral("Black and white"),
                      QStringLiteral("Sepia toning"), QStringLiteral("Hazeglow"),
                      QStringLiteral("Colour filter"), QStringLiteral("Manual filter"),
                      QStringLiteral("Stretch colours"), QStringLiteral("Local tone mapping"),
                      QStringLiteral("Auto sharpness"), QStringLiteral("Auto equalize")});
    grid->addWidget(effect, 0, 0, 1, 2);
    grid->setRowMinimumHeight(1, 8);

    AddParameter(grid, 2, Label(QStringLiteral("Label5"), QStringLiteral("Hue"), filterBox),
                 Slider(QStringLiteral("HueBar"), -180, 180, 0, filterBox),
                 Label(QStringLiteral("Label53"), QStringLiteral("0"), filterBox));
    AddParameter(grid, 4, Label(QStringLiteral("Label51"), QStringLiteral("Saturation"), filterBox),
                 Slider(QStringLiteral("SatBar"), -100, 100, 0, filterBox),
                 Label(QStringLiteral("Label54"), QStringLiteral("0"), filterBox));

    auto *varyHue = new QCheckBox(QStringLiteral("Vary hue per image"), filterBox);
    varyHue->setObjectName(QStringLiteral("CBHueVary"));
    grid->addWidget(varyHue, 6, 0, 1, 2);

    AddParameter(grid, 7, Label(QStringLiteral("Label6"), QStringLiteral("Blur"), filterBox),
                 Slider(QStringLiteral("BlurBar"), 0, 10, 0, filterBox),
                 Label(QStringLiteral("Label55"), QStringLiteral("0"), filterBox));
    AddParameter(grid, 9, Label(QStringLiteral("Label49"), QStringLiteral("Sharpness"), filterBox),
                 Slider(QStringLiteral("SharpBar"), 0, 20, 0, filterBox),
                 Label(QStringLiteral("Label48"), QStringLiteral("0"), filterBox));
    AddParameter(grid, 11, Label(QStringLiteral("Label13"), QStringLiteral("Contrast"), filterBox),
                 Slider(QStringLiteral("ContrastBar"), -100, 100, 0, filterBox),
                 Label(QStringLiteral("Label46"), QStringLiteral("0"), filterBox));

    auto *reset = new QPushButton(QStringLiteral("Reset"), filterBox);
    reset->setObjectName(QStringLiteral("ResetFXBtn"));
    grid->setRowMinimumHeight(13, 8);
    grid->addWidget(reset, 14, 0, 1, 2);

    auto *leftColumn = new QWidget(this);
    auto *left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(filterBox);
    left->addStretch(1);
    leftColumn->setFixedWidth(230);

    // Right: stepping and magnification above the two views.
    auto *prev = new QPushButton(QStringLiteral("< Prev"), this);
    prev->setObjectName(QStringLiteral("PrevBtn"));
    auto *next = new QPushButton(QStringLiteral("Next >"), this);
    next->setObjectName(QStringLiteral("NextBtn"));
    auto *zoom = Slider(QStringLiteral("FXZoomBar"), 25, 200, 100, this);
    zoom->setMinimumWidth(140);

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    toolbar->addWidget(prev);
    toolbar->addWidget(next);
    toolbar->addStretch(1);
    toolbar->addWidget(Label(QStringLiteral("Label30"), QStringLiteral("Magnification factor"), this));
    toolbar->addWidget(zoom);

    auto *views = new QGridLayout;
    views->setHorizontalSpacing(8);
    views->setVerticalSpacing(4);
    views->addWidget(Label(QStringLiteral("Label42"), QStringLiteral("Unfiltered"), this), 0, 0);
    views->addWidget(Label(QStringLiteral("Label43"), QStringLiteral("Filtered"), this), 0, 1);
    views->addWidget(PreviewView(QStringLiteral("EffectViewLeft"), this), 1, 0);
    views->addWidget(PreviewView(QStringLiteral("EffectViewRight"), this), 1, 1);
    views->setColumnStretch(0, 1);
    views->setColumnStretch(1, 1);
    views->setRowStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addLayout(toolbar);
    right->addLayout(views, 1);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    body->addWidget(leftColumn);
    body->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addLayout(body, 1);
}

} // namespace mtv
