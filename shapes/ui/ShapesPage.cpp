/*
 * Builds the widgets of the Shapes page and wires none of their behaviour. A header carries the
 * title and the landscape/portrait choice; the left column holds the tool row over the drawing
 * canvas, and the right column holds the symbol-font list with its glyph thumbnails, then a font,
 * bold/italic switches and a one-character edit. The object names set here are what
 * ShapeController looks its controls up by under the page, so renaming a widget here cuts it off
 * from its behaviour.
 */
#include "shapes/ui/ShapesPage.h"

#include "common/ui/Controls.h"
#include "common/ui/GlyphIcon.h"
#include "common/ui/PageTitle.h"
#include "common/ui/ThumbnailList.h"
#include "shapes/ui/ShapeCanvas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace mtv {

namespace {

// A round dot showing a pen width at one end of the thickness slider, in the
// text colour of the active skin.
class PenDot : public QWidget {
public:
    // The 16 by 16 box with its centre at (8, 8) lets dots of different diameters line up on the
    // slider's axis; a diameter above 16 would be clipped.
    PenDot(int diameter, QWidget *parent) : QWidget(parent), diameter_(diameter) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Taking the colour from the palette at paint time makes the dot follow a skin change
        // without rebuilding it.
        p.setBrush(palette().color(QPalette::WindowText));
        // Centres the circle in the box: diameter 4 gives the rect (6, 6, 4, 4), and diameter 12
        // gives (2, 2, 12, 12).
        p.drawEllipse(QRectF(8 - diameter_ / 2.0, 8 - diameter_ / 2.0, diameter_, diameter_));
    }

private:
    int diameter_;
};

} // namespace

ShapesPage::ShapesPage(QWidget *parent) : QWidget(parent)
{
    // The page is found by this object name, so it must stay unchanged.
    setObjectName(QStringLiteral("Tab6"));

    PageTitle *title = MakePageTitle(QStringLiteral("ReflectLbl13"), QStringLiteral("Shape editor"), this);

    QRadioButton *landscape = MakeRadio(QStringLiteral("RBLandscape"), QStringLiteral("Landscape"), this);
    QRadioButton *portrait = MakeRadio(QStringLiteral("RBPortrait"), QStringLiteral("Portrait"), this);
    // Landscape is the starting choice; the two radios are grouped like the tool buttons below.
    landscape->setChecked(true);
    MakeButtonGroup(this, {landscape, portrait});

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(title);
    top->addStretch(1);
    // Bottom alignment puts the radios level with the foot of the title rather than its middle.
    top->addWidget(landscape, 0, Qt::AlignBottom);
    top->addWidget(portrait, 0, Qt::AlignBottom);

    // Tools above the canvas: exactly one of draw, erase and fill is down.
    QPushButton *draw = MakeGlyphButton(QStringLiteral("DrawBtn"), Glyph::Pen, this);
    QPushButton *erase = MakeGlyphButton(QStringLiteral("EraseBtn"), Glyph::Eraser, this);
    QPushButton *fill = MakeGlyphButton(QStringLiteral("FillBtn"), Glyph::Fill, this);
    // setChecked has no effect on a button that is not checkable, so this must come before the
    // group is made and draw is checked.
    for (QPushButton *b : {draw, erase, fill})
        b->setCheckable(true);
    MakeButtonGroup(this, {draw, erase, fill});
    // Draw is the tool that is down when the page opens.
    draw->setChecked(true);

    QSlider *thickness = MakeSlider(QStringLiteral("ThickSlider"), 10, 100, 25, this);
    // A click in the slider's groove moves it by 10.
    thickness->setPageStep(10);
    thickness->setMinimumWidth(90);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(draw);
    tools->addWidget(erase);
    tools->addWidget(fill);
    tools->addSpacing(10);
    tools->addWidget(MakeGlyphButton(QStringLiteral("UndoBtn"), Glyph::Undo, this));
    tools->addWidget(MakeGlyphButton(QStringLiteral("ClearBtn"), Glyph::Clear, this));
    tools->addSpacing(12);
    // The small dot at the left and the large one at the right show which way the slider makes the
    // pen thinner or thicker.
    tools->addWidget(new PenDot(4, this));
    // Stretch 1 gives the slider all the spare width of the tool row.
    tools->addWidget(thickness, 1);
    tools->addWidget(new PenDot(12, this));
    tools->addSpacing(12);
    tools->addWidget(MakeGlyphButton(QStringLiteral("SaveShapeBtn"), Glyph::Save, this));
    tools->addWidget(MakeGlyphButton(QStringLiteral("TransferBtn"), Glyph::Transfer, this));

    auto *canvas = new ShapeCanvas(this);
    canvas->setMinimumSize(200, 150);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(tools);
    // Stretch 1 lets the canvas take all the height left under the tool row.
    left->addWidget(canvas, 1);

    // Right: glyphs of the symbol fonts, then a typed character.
    QComboBox *glyphFonts = MakeComboBox(QStringLiteral("FontShapeBox"), {}, this);

    auto *glyphs = new ThumbnailList(this);
    glyphs->setObjectName(QStringLiteral("ShapeView"));
    glyphs->setThumbSize(44);
    glyphs->setCaptionsVisible(false);
    // ShapeController fills this list and takes its selection through the name ShapeView.
    glyphs->setDragSource(0);

    auto *fonts = new QFontComboBox(this);
    fonts->setObjectName(QStringLiteral("FontBox"));
    // Only scalable fonts are offered for the typed character.
    fonts->setFontFilters(QFontComboBox::ScalableFonts);
    SetWidthInCharacters(fonts, 12);

    QCheckBox *bold = MakeCheckBox(QStringLiteral("BoldSwitch"), QStringLiteral("B"), this);
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    // The switch's own caption is shown in bold, and the italic switch's below in italics, so each
    // label shows its effect.
    bold->setFont(boldFont);
    QCheckBox *italic = MakeCheckBox(QStringLiteral("ItalicSwitch"), QStringLiteral("I"), this);
    QFont italicFont = italic->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);

    auto *character = new QLineEdit(QStringLiteral("A"), this);
    character->setObjectName(QStringLiteral("CharEdit"));
    // The character starts as "A" in the combo box's current font at 20 points; nothing here
    // updates it when the combo box or switches change.
    QFont charFont = fonts->currentFont();
    charFont.setPointSizeF(20);
    character->setFont(charFont);
    character->setAlignment(Qt::AlignCenter);
    character->setFixedWidth(90);
    // Lets the text be dragged out of the edit; the controller's event filter and ShapeImgDragDrop
    // handle such a drag onto the canvas.
    character->setDragEnabled(true);

    auto *charRow = new QHBoxLayout;
    charRow->setSpacing(10);
    charRow->addWidget(bold);
    charRow->addWidget(italic);
    charRow->addStretch(1);
    charRow->addWidget(character);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(MakeHeading(QStringLiteral("ReflectLbl5"), QStringLiteral("System shapes"), this));
    right->addWidget(glyphFonts);
    right->addWidget(glyphs, 1);
    right->addSpacing(10);
    right->addWidget(MakeHeading(QStringLiteral("ReflectLbl10"), QStringLiteral("Character as shape"), this));
    right->addWidget(fonts);
    right->addLayout(charRow);

    QWidget *rightColumn = MakeColumn(right, this);
    // The fixed width of 250 leaves all horizontal resizing to the canvas side.
    rightColumn->setFixedWidth(250);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addLayout(top);
    // Stretch 1 gives the body all the height below the header.
    layout->addLayout(MakeBody(left, rightColumn), 1);
}

} // namespace mtv
