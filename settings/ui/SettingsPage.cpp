#include "settings/ui/SettingsPage.h"

#include "common/ui/Controls.h"
#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace mtv {

namespace {

// A slider over a few steps, with a tick at each.
QSlider *Slider(const QString &name, int min, int max, int value, QWidget *parent)
{
    QSlider *s = MakeSlider(name, min, max, value, parent);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    return s;
}

// A scale: its caption on one line, then the low-end label, the slider and the high-end label.
void AddScale(QGridLayout *grid, int row, QLabel *caption, QLabel *low, QSlider *slider, QLabel *high)
{
    grid->addWidget(caption, row, 0, 1, 3);
    if (low)
        grid->addWidget(low, row + 1, 0);
    grid->addWidget(slider, row + 1, 1);
    if (high)
        grid->addWidget(high, row + 1, 2);
    grid->setRowMinimumHeight(row + 2, 6);
}

QGroupBox *Group(QWidget *parent)
{
    auto *g = new QGroupBox(parent);
    return g;
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab3"));

    PageTitle *title =
        MakePageTitle(QStringLiteral("ReflectLbl9"), QStringLiteral("Application settings"), this);

    // Interface: look, language and how the program behaves.
    QGroupBox *look = Group(this);
    auto *lookGrid = new QGridLayout(look);
    lookGrid->setHorizontalSpacing(10);
    lookGrid->setVerticalSpacing(8);
    lookGrid->setColumnStretch(1, 1);
    QComboBox *style = MakeComboBox(QStringLiteral("StyleCombo"), {}, look);
    SetWidthInCharacters(style, 16);
    QComboBox *language = MakeComboBox(QStringLiteral("LanguageCombo"), {}, look);
    SetWidthInCharacters(language, 16);
    lookGrid->addWidget(MakeLabel(QStringLiteral("Label2"), QStringLiteral("Interface theme"), look), 0, 0);
    lookGrid->addWidget(style, 0, 1);
    lookGrid->addWidget(MakeLabel(QStringLiteral("Label39"), QStringLiteral("Language"), look), 1, 0);
    lookGrid->addWidget(language, 1, 1);
    lookGrid->setRowMinimumHeight(2, 4);
    int row = 3;
    for (auto [name, text] : {std::pair{"CBKeepShow", "Keep showing the actual collage design"},
                              std::pair{"CBHelp", "Open 'Help' pages in Montavigo's built-in web browser"},
                              std::pair{"CBRemember", "Reopen my last used image folder"},
                              std::pair{"CBUpdateFX", "Update the FX pictures when selecting photo"}})
        lookGrid->addWidget(MakeCheckBox(QString::fromLatin1(name), QString::fromUtf8(text), look), row++, 0,
                            1, 2);
    QPushButton *check = MakeButton(QStringLiteral("CheckBtn"), QStringLiteral("Check for update"), look);
    lookGrid->setRowMinimumHeight(row++, 4);
    lookGrid->addWidget(check, row, 0, 1, 2, Qt::AlignLeft);
    SpreadRows(lookGrid, {0, 1, 3, 4, 5, 6, row});

    // Design: the layout grid and what happens to added artwork and project previews.
    QGroupBox *design = Group(this);
    auto *designGrid = new QGridLayout(design);
    designGrid->setHorizontalSpacing(10);
    designGrid->setVerticalSpacing(8);
    auto *gridSize = new QSpinBox(design);
    gridSize->setObjectName(QStringLiteral("GridSpin"));
    gridSize->setRange(0, 50);
    gridSize->setValue(10);
    designGrid->addWidget(MakeCheckBox(QStringLiteral("CBGrid"), QStringLiteral("Snap to grid"), design), 0,
                          0);
    designGrid->setColumnMinimumWidth(1, 12);
    designGrid->addWidget(MakeLabel(QStringLiteral("Label32"), QStringLiteral("Grid size"), design), 0, 2);
    designGrid->addWidget(gridSize, 0, 3);
    designGrid->setColumnStretch(4, 1);
    designGrid->addWidget(MakeCheckBox(QStringLiteral("CBCopy"),
                                       QStringLiteral("Copy the file to Montavigo when adding user artwork"),
                                       design),
                          1, 0, 1, 5);
    designGrid->addWidget(MakeCheckBox(QStringLiteral("CBCrop"),
                                       QStringLiteral("Crop the preview picture of a project"), design),
                          2, 0, 1, 5);
    SpreadRows(designGrid, {0, 1, 2});

    // Output: print resolution, resampling and the result's zoom, as scales spread
    // evenly over the group (each caption stays with its slider).
    QGroupBox *output = Group(this);
    auto *outGrid = new QGridLayout(output);
    outGrid->setHorizontalSpacing(10);
    outGrid->setVerticalSpacing(4);
    outGrid->setColumnStretch(1, 1);
    outGrid->setRowMinimumHeight(0, 1);
    AddScale(outGrid, 1, MakeLabel(QStringLiteral("Label27"), QStringLiteral("Print quality (dpi)"), output),
             MakeLabel(QStringLiteral("Label26"), QStringLiteral("Low"), output),
             Slider(QStringLiteral("QualitySlider"), 1, 5, 3, output),
             MakeLabel(QStringLiteral("Label19"), QStringLiteral("High"), output));
    AddScale(outGrid, 4, MakeLabel(QStringLiteral("Label22"), QStringLiteral("Resample quality"), output),
             MakeLabel(QStringLiteral("Label24"), QStringLiteral("Speed"), output),
             Slider(QStringLiteral("ResizeSlider"), 0, 7, 3, output),
             MakeLabel(QStringLiteral("Label20"), QStringLiteral("Quality"), output));
    // The left end shows the whole collage, the right end 100 %. A new collage opens whole
    // (Fit): one step right already cuts off the bottom of a portrait poster.
    AddScale(outGrid, 7, MakeLabel(QStringLiteral("Label44"), QStringLiteral("Default collage zoom"), output),
             MakeLabel(QStringLiteral("Label45"), QStringLiteral("Full"), output),
             Slider(QStringLiteral("DefaultZoomBar"), 0, 10, 0, output), nullptr);
    SpreadRows(outGrid, {0, 3, 6, 9});

    // Result: which pictures a collage takes and the JPEG quality it is saved with.
    QGroupBox *result = Group(this);
    auto *resultGrid = new QGridLayout(result);
    resultGrid->setVerticalSpacing(8);
    resultGrid->addWidget(
        MakeCheckBox(QStringLiteral("CBRandBox"), QStringLiteral("Randomize picture selection"), result), 0, 0);
    auto *jpegQuality = new QSpinBox(result);
    jpegQuality->setObjectName(QStringLiteral("QualityEdit"));
    // Written as JPEG quality value x 10: 0 is the smallest file, 10 almost lossless.
    jpegQuality->setRange(0, 10);
    jpegQuality->setValue(8);
    auto *jpegRow = new QHBoxLayout;
    jpegRow->setSpacing(10);
    jpegRow->addWidget(MakeLabel(QStringLiteral("Label14"), QStringLiteral("Quality of JPG result"), result));
    jpegRow->addWidget(jpegQuality);
    jpegRow->addStretch(1);
    resultGrid->addLayout(jpegRow, 1, 0);
    SpreadRows(resultGrid, {0, 1});

    // Two rows of groups whose edges line up across both columns.
    auto *body = new QGridLayout;
    body->setHorizontalSpacing(14);
    body->setVerticalSpacing(12);
    body->addWidget(look, 0, 0);
    body->addWidget(output, 0, 1);
    body->addWidget(design, 1, 0);
    body->addWidget(result, 1, 1);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(1, 1);
    ShareHeightByRows(body);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
}

} // namespace mtv
