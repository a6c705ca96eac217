/*
 * Builds the collage page out of widgets alone, holding no state of its own. On the left is a
 * drop-accepting design panel over the output size, print check and busy labels. On the right is a
 * 320-pixel column of two option groups and the create button. Every control gets an object name,
 * and the two setters find their slider and label with findChild by those names, so renaming
 * NumberBar or Label10 makes them do nothing.
 */
#include "engine/ui/CollagePage.h"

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
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace mtv {

namespace {

// The value beside a slider, wide enough for "100 / 100" so the sliders do not move as it changes.
QLabel *ValueLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = MakeValueLabel(name, text, parent);
    // The width is measured in the label's own font, so it grows with the font; a sample wider
    // than any value shown, such as "50 / 100", keeps the column from resizing as the text
    // changes.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0000 / 0000")));
    return l;
}

QSlider *Slider(const QString &name, int min, int max, int value, QWidget *parent)
{
    QSlider *s = MakeSlider(name, min, max, value, parent);
    // A floor of 110 pixels keeps each slider some travel inside the fixed-width right column.
    s->setMinimumWidth(110);
    return s;
}

} // namespace

CollagePage::CollagePage(QWidget *parent) : QWidget(parent)
{
    // Children are later looked up by object name, so these names serve as keys, not just as
    // labels for styling.
    setObjectName(QStringLiteral("Tab8"));

    PageTitle *title =
        MakePageTitle(QStringLiteral("ReflectLbl7"), QStringLiteral("Photo collage creation"), this);

    // Left: the design and the busy line under it.
    QFrame *view = MakePanel(QStringLiteral("CollageView"), this);
    view->setMinimumSize(200, 150);
    view->setAcceptDrops(true);

    QLabel *busy =
        MakeLabel(QStringLiteral("BusyLbl"),
                  QStringLiteral("Please wait while we're creating the collage for you . . ."), this);
    busy->setAlignment(Qt::AlignCenter);
    busy->setWordWrap(true);
    busy->hide();

    // The print check: the size the collage will have, and after a creation
    // the photos whose own pixels are too few for a sharp print.
    QLabel *outputSize = MakeLabel(QStringLiteral("OutputSizeLbl"), QString(), this);
    QLabel *printCheck = MakeLabel(QStringLiteral("PrintCheckLbl"), QString(), this);
    printCheck->setWordWrap(true);
    printCheck->hide();

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    // Stretch 1 hands the panel all spare height, while the labels under it keep their hinted
    // height.
    left->addWidget(view, 1);
    left->addWidget(outputSize);
    left->addWidget(printCheck);
    left->addWidget(busy);

    // Right: the options.
    PageTitle *options = MakeHeading(QStringLiteral("ReflectLbl12"), QStringLiteral("Collage options"), this);

    auto *numberBox = new QGroupBox(QStringLiteral("Settings"), this);
    numberBox->setObjectName(QStringLiteral("NumberBox"));
    auto *numbers = new QGridLayout(numberBox);
    numbers->setHorizontalSpacing(8);
    numbers->setVerticalSpacing(10);
    numbers->setColumnStretch(1, 1);
    numbers->addWidget(MakeLabel(QStringLiteral("Label9"), QStringLiteral("Amount"), numberBox), 0, 0);
    // Each label's starting text matches its slider's starting value (50 gives "50 / 100").
    // Nothing here keeps them in step, so a changed default needs its text changed too.
    numbers->addWidget(Slider(QStringLiteral("NumberBar"), 1, 100, 50, numberBox), 0, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label10"), QStringLiteral("50 / 100"), numberBox), 0, 2);
    numbers->addWidget(MakeLabel(QStringLiteral("Label11"), QStringLiteral("Enlargement"), numberBox), 1, 0);
    numbers->addWidget(Slider(QStringLiteral("SizeBar"), 10, 200, 100, numberBox), 1, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label15"), QStringLiteral("100%"), numberBox), 1, 2);
    numbers->addWidget(MakeLabel(QStringLiteral("Label23"), QStringLiteral("Max rotation"), numberBox), 2, 0);
    numbers->addWidget(Slider(QStringLiteral("RotBar"), 0, 45, 15, numberBox), 2, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label16"), QStringLiteral("15°"), numberBox), 2, 2);

    QCheckBox *follow =
        MakeCheckBox(QStringLiteral("CBFollowShape"), QStringLiteral("Follow shape"), numberBox);
    follow->setChecked(true);
    // Both say how photos are laid: one row, so the page keeps its height.
    QCheckBox *keepFaces =
        MakeCheckBox(QStringLiteral("CBKeepFaces"), QStringLiteral("Keep faces visible"), numberBox);
    keepFaces->setChecked(true);
    auto *placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    placeRow->addWidget(follow);
    placeRow->addStretch(1);
    placeRow->addWidget(keepFaces);
    // The row spans all three columns, so column 0 of row 3 holds a layout rather than a label.
    numbers->addLayout(placeRow, 3, 0, 1, 3);

    QCheckBox *noBackground =
        MakeCheckBox(QStringLiteral("BackBox"), QStringLiteral("No background"), numberBox);
    QPushButton *backColour = MakeButton(QStringLiteral("BackColShape"), QString(), numberBox);
    backColour->setFixedSize(40, 22);
    backColour->setStyleSheet(QStringLiteral("background-color: #ffffff; border: 1px solid #808080;"));
    auto *backRow = new QHBoxLayout;
    backRow->setSpacing(8);
    backRow->addWidget(noBackground);
    backRow->addStretch(1);
    backRow->addWidget(MakeLabel(QStringLiteral("Label8"), QStringLiteral("Back color"), numberBox));
    backRow->addWidget(backColour);
    numbers->addLayout(backRow, 4, 0, 1, 3);

    // The mosaic's own options (used when "Mosaic collage" is chosen on the lay-out page).
    numbers->addWidget(
        MakeCheckBox(QStringLiteral("CBMosaicShape"), QStringLiteral("Mosaic in the shape"), numberBox), 5, 0,
        1, 3);
    numbers->addWidget(MakeLabel(QStringLiteral("MosaicGapLbl"), QStringLiteral("Gap"), numberBox), 6, 0);
    numbers->addWidget(Slider(QStringLiteral("GapBar"), 0, 50, 5, numberBox), 6, 1);
    // The gap slider counts tenths of a percent, so the starting 5 reads "0.5 %" and the top value
    // of 50 would read 5 %.
    numbers->addWidget(ValueLabel(QStringLiteral("GapValueLbl"), QStringLiteral("0.5 %"), numberBox), 6, 2);
    numbers->addWidget(MakeLabel(QStringLiteral("CropLimitLbl"), QStringLiteral("Crop limit"), numberBox), 7,
                       0);
    numbers->addWidget(Slider(QStringLiteral("CropBar"), 0, 25, 10, numberBox), 7, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("CropValueLbl"), QStringLiteral("10 %"), numberBox), 7, 2);
    SpreadRows(numbers, {0, 1, 2, 3, 4, 5, 6, 7});

    auto *frameBox = new QGroupBox(QStringLiteral("Frame and shade"), this);
    frameBox->setObjectName(QStringLiteral("FrameBox"));
    auto *frames = new QGridLayout(frameBox);
    frames->setHorizontalSpacing(8);
    frames->setVerticalSpacing(10);
    frames->setColumnStretch(1, 1);

    // The combo box spans the whole row, so row 0 has no QLabel in column 0 and the width loop
    // below ignores it.
    frames->addWidget(MakeComboBox(QStringLiteral("FrameComboBox"),
                                   {QStringLiteral("No frame"), QStringLiteral("Simple frame"),
                                    QStringLiteral("Round frame"), QStringLiteral("Retro frame")},
                                   frameBox),
                      0, 0, 1, 3);
    frames->addWidget(MakeLabel(QStringLiteral("Label34"), QStringLiteral("Frame thickness"), frameBox), 1,
                      0);
    frames->addWidget(Slider(QStringLiteral("RimThickSlider"), 1, 10, 3, frameBox), 1, 1);
    frames->addWidget(ValueLabel(QStringLiteral("Label35"), QStringLiteral("3"), frameBox), 1, 2);
    frames->addWidget(MakeLabel(QStringLiteral("Label41"), QStringLiteral("Shade intensity"), frameBox), 2,
                      0);
    frames->addWidget(Slider(QStringLiteral("ShadeColorBar"), 0, 100, 10, frameBox), 2, 1);
    // The swatch shows the grey of the shade: intensity 10 gives grey 229.
    auto *swatch = new QFrame(frameBox);
    swatch->setObjectName(QStringLiteral("ShadeShape"));
    swatch->setFixedSize(22, 18);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    QPalette swatchPalette = swatch->palette();
    swatchPalette.setColor(QPalette::Window, QColor(229, 229, 229));
    swatch->setPalette(swatchPalette);
    frames->addWidget(swatch, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
    frames->addWidget(MakeLabel(QStringLiteral("Label36"), QStringLiteral("Shade depth"), frameBox), 3, 0);
    frames->addWidget(Slider(QStringLiteral("ShadeDepthBar"), 0, 10, 4, frameBox), 3, 1);
    frames->addWidget(ValueLabel(QStringLiteral("Label37"), QStringLiteral("4"), frameBox), 3, 2);
    SpreadRows(frames, {0, 1, 2, 3});

    // Both groups share one label column so their sliders line up.
    int labelWidth = 0;
    // Only QLabels in column 0 count. Rows holding a layout have a null widget(), and the spanning
    // checkbox row fails qobject_cast, so neither widens the column.
    for (const QGridLayout *grid : {numbers, frames})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (const QLayoutItem *item = grid->itemAtPosition(row, 0);
                item && qobject_cast<QLabel *>(item->widget()))
                labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
    // Giving both grids the widest label's width makes column 1 start at the same x in both
    // groups.
    numbers->setColumnMinimumWidth(0, labelWidth);
    frames->setColumnMinimumWidth(0, labelWidth);

    QPushButton *create = MakeButton(QStringLiteral("CreateBtn"), QStringLiteral("Create collage"), this);
    create->setMinimumHeight(40);
    QFont createFont = create->font();
    createFont.setBold(true);
    // Scales the inherited size, so a 9-point button font becomes 10.35 points.
    createFont.setPointSizeF(createFont.pointSizeF() * 1.15);
    create->setFont(createFont);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(options);
    AddSharingHeight(right, {numberBox, frameBox});
    right->addWidget(create);

    QWidget *rightColumn = MakeColumn(right, this);
    // With the right column fixed, the left design panel takes every extra pixel of width.
    rightColumn->setFixedWidth(320);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    // Stretch 1 lets the body take all spare height, while the title keeps its hinted height.
    layout->addLayout(MakeBody(left, rightColumn), 1);
}

void CollagePage::SetAmountRange(int maximum, int value)
{
    // No slider of that name means a silent return with nothing changed.
    auto *bar = findChild<QSlider *>(QStringLiteral("NumberBar"));
    if (!bar)
        return;
    {
        // The blocker covers only the maximum change. If the bar holds 80 and the maximum drops to
        // 40, QSlider clamps the value to 40 and its change signal is swallowed.
        const QSignalBlocker quiet(bar);
        // Clamping to the minimum keeps the range valid: a maximum of 0 on a bar whose minimum is
        // 1 becomes 1.
        bar->setMaximum(std::max(bar->minimum(), maximum));
    }
    // This runs outside the blocker, so value signals fire as for a user's move. A negative value
    // keeps the current one, and setValue clamps anything beyond the new range.
    if (value >= 0)
        bar->setValue(value);
}

void CollagePage::SetAmountLabel(const QString &text)
{
    // If Label10 is missing, the text is dropped without error.
    if (auto *label = findChild<QLabel *>(QStringLiteral("Label10")))
        label->setText(text);
}

} // namespace mtv
