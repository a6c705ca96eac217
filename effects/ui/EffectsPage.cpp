/*
 * Builds the Effects page's widgets and gives them the object names that EffectsController looks
 * them up by, so names here and there must match. The left column holds FilterBox: the effect
 * list, five parameter rows with caption and value label over a slider, the per-image hue check
 * box and Reset, placed in one grid. The right side holds Prev and Next, the magnification slider
 * and two equally stretched placeholder frames that the controller fills with zoomable views. No
 * signals are connected in this file.
 */
#include "effects/ui/EffectsPage.h"

#include "common/ui/Controls.h"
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

// One parameter: caption and value on a line, the slider under them.
void AddParameter(QGridLayout *grid, int row, QLabel *caption, QSlider *slider, QLabel *value)
{
    // Caption in column 0 and value label in column 1 on row, and the slider across both columns
    // on row + 1, so each call uses two grid rows.
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    grid->addWidget(slider, row + 1, 0, 1, 2);
}

QFrame *PreviewView(const QString &name, QWidget *parent)
{
    QFrame *v = MakePanel(name, parent);
    // The 120 x 160 minimum keeps each view visible in a small window.
    v->setMinimumSize(120, 160);
    return v;
}

} // namespace

EffectsPage::EffectsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab10"));

    PageTitle *title = MakePageTitle(QStringLiteral("ReflectLbl15"), QStringLiteral("Graphic effects"), this);
    // The second heading carries the same text; one title per page is enough on screen.
    MakePageTitle(QStringLiteral("ReflectLbl16"), QStringLiteral("Graphic effects"), this)->hide();

    // Left: the effect and its parameters.
    auto *filterBox = new QGroupBox(QStringLiteral("Filter options"), this);
    filterBox->setObjectName(QStringLiteral("FilterBox"));
    auto *grid = new QGridLayout(filterBox);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    // The order of these ten entries is the effect index 0..9 given to ApplyPhotoEffect and tested
    // by the controller (4 colour filter, 5 manual filter), so reordering them changes which
    // effect runs and which rows show.
    QComboBox *effect = MakeComboBox(QStringLiteral("ColorBox"),
                                     {QStringLiteral("None"), QStringLiteral("Black and white"),
                                      QStringLiteral("Sepia toning"), QStringLiteral("Hazeglow"),
                                      QStringLiteral("Colour filter"), QStringLiteral("Manual filter"),
                                      QStringLiteral("Stretch colours"), QStringLiteral("Local tone mapping"),
                                      QStringLiteral("Auto sharpness"), QStringLiteral("Auto equalize")},
                                     filterBox);
    grid->addWidget(effect, 0, 0, 1, 2);
    // Row 1 is an empty 8-pixel gap below the list; row 13 does the same above Reset.
    grid->setRowMinimumHeight(1, 8);

    // Hue -180..180 and saturation -100..100, both starting at 0, the value ResetFilters restores.
    AddParameter(grid, 2, MakeLabel(QStringLiteral("Label5"), QStringLiteral("Hue"), filterBox),
                 MakeSlider(QStringLiteral("HueBar"), -180, 180, 0, filterBox),
                 MakeValueLabel(QStringLiteral("Label53"), QStringLiteral("0"), filterBox));
    AddParameter(grid, 4, MakeLabel(QStringLiteral("Label51"), QStringLiteral("Saturation"), filterBox),
                 MakeSlider(QStringLiteral("SatBar"), -100, 100, 0, filterBox),
                 MakeValueLabel(QStringLiteral("Label54"), QStringLiteral("0"), filterBox));

    // Row 6 lies between saturation (rows 4 and 5) and blur (rows 7 and 8); the controller shows
    // it only for the colour filter.
    grid->addWidget(
        MakeCheckBox(QStringLiteral("CBHueVary"), QStringLiteral("Vary hue per image"), filterBox), 6, 0, 1,
        2);

    AddParameter(grid, 7, MakeLabel(QStringLiteral("Label6"), QStringLiteral("Blur"), filterBox),
                 MakeSlider(QStringLiteral("BlurBar"), 0, 10, 0, filterBox),
                 MakeValueLabel(QStringLiteral("Label55"), QStringLiteral("0"), filterBox));
    // Sharpness runs 0..20; the controller shows five times the value in Label48.
    AddParameter(grid, 9, MakeLabel(QStringLiteral("Label49"), QStringLiteral("Sharpness"), filterBox),
                 MakeSlider(QStringLiteral("SharpBar"), 0, 20, 0, filterBox),
                 MakeValueLabel(QStringLiteral("Label48"), QStringLiteral("0"), filterBox));
    AddParameter(grid, 11, MakeLabel(QStringLiteral("Label13"), QStringLiteral("Contrast"), filterBox),
                 MakeSlider(QStringLiteral("ContrastBar"), -100, 100, 0, filterBox),
                 MakeValueLabel(QStringLiteral("Label46"), QStringLiteral("0"), filterBox));

    grid->setRowMinimumHeight(13, 8);
    grid->addWidget(MakeButton(QStringLiteral("ResetFXBtn"), QStringLiteral("Reset"), filterBox), 14, 0, 1,
                    2);

    auto *left = new QVBoxLayout;
    left->addWidget(filterBox);
    left->addStretch(1);
    QWidget *leftColumn = MakeColumn(left, this);
    // 230 pixels, or what longer translations of the effect names need.
    leftColumn->setMinimumWidth(230);
    // Fixed horizontally, so the column keeps its width and the views take all extra space.
    leftColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // Right: stepping and magnification above the two views.
    QPushButton *prev = MakeButton(QStringLiteral("PrevBtn"), QStringLiteral("< Prev"), this);
    QPushButton *next = MakeButton(QStringLiteral("NextBtn"), QStringLiteral("Next >"), this);
    // The magnification in percent, 25..200 and starting at 100; FitPreviewMagnification clamps
    // its fit to this range.
    QSlider *zoom = MakeSlider(QStringLiteral("FXZoomBar"), 25, 200, 100, this);
    zoom->setMinimumWidth(140);

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    toolbar->addWidget(prev);
    toolbar->addWidget(next);
    toolbar->addStretch(1);
    toolbar->addWidget(MakeLabel(QStringLiteral("Label30"), QStringLiteral("Magnification factor"), this));
    toolbar->addWidget(zoom);

    auto *views = new QGridLayout;
    views->setHorizontalSpacing(8);
    views->setVerticalSpacing(4);
    views->addWidget(MakeLabel(QStringLiteral("Label42"), QStringLiteral("Unfiltered"), this), 0, 0);
    views->addWidget(MakeLabel(QStringLiteral("Label43"), QStringLiteral("Filtered"), this), 0, 1);
    // The controller looks these frames up as EffectViewLeft and EffectViewRight and replaces
    // their contents with ZoomImageView widgets.
    views->addWidget(PreviewView(QStringLiteral("EffectViewLeft"), this), 1, 0);
    views->addWidget(PreviewView(QStringLiteral("EffectViewRight"), this), 1, 1);
    // Equal stretch gives each view half the width, and row 1 takes all extra height.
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
    // Stretch 1 sends all extra width to the right side.
    body->addLayout(right, 1);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
}

} // namespace mtv
