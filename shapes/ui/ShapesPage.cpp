#include "shapes/ui/ShapesPage.h"

#include "common/ui/PageTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFrame>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace mtv {

namespace {

enum class Glyph { Pen, Eraser, Fill, Undo, Clear, Save, Transfer };

// Draws a tool glyph on a 24 x 24 grid with the painter's pen.
void DrawGlyph(QPainter &p, Glyph g)
{
    const QColor ink = p.pen().color();
    switch (g) {
    case Glyph::Pen: {
        const QPointF body[5] = {{4, 20}, {5.5, 14.5}, {15.5, 4.5}, {19.5, 8.5}, {9.5, 18.5}};
        p.drawPolygon(body, 5);
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        p.save();
        p.setBrush(ink);
        const QPointF tip[3] = {{4, 20}, {4.8, 17}, {7, 19.2}};
        p.drawPolygon(tip, 3);
        p.restore();
        break;
    }
    case Glyph::Eraser: {
        const QPointF body[4] = {{3.5, 14.5}, {12, 6}, {20, 14}, {11.5, 22.5}};
        p.drawPolygon(body, 4);
        p.save();
        p.setBrush(ink);
        const QPointF tip[4] = {{3.5, 14.5}, {7.5, 10.5}, {15.5, 18.5}, {11.5, 22.5}};
        p.drawPolygon(tip, 4);
        p.restore();
        break;
    }
    case Glyph::Fill: {
        const QPointF bucket[4] = {{3.5, 12}, {10.5, 5}, {17.5, 12}, {10.5, 19}};
        p.drawPolygon(bucket, 4);
        p.drawLine(QPointF(10.5, 5), QPointF(10.5, 2.5));
        QPainterPath drop;
        drop.moveTo(20, 13.5);
        drop.cubicTo(21.5, 16.5, 22.5, 18, 20, 20.5);
        drop.cubicTo(17.5, 18, 18.5, 16.5, 20, 13.5);
        p.save();
        p.setBrush(ink);
        p.drawPath(drop);
        p.restore();
        break;
    }
    case Glyph::Undo: {
        QPainterPath hook;
        hook.moveTo(19, 19);
        hook.cubicTo(19, 11, 15, 9, 6, 9);
        p.drawPath(hook);
        const QPointF head[3] = {{10, 5}, {6, 9}, {10, 13}};
        p.drawPolyline(head, 3);
        break;
    }
    case Glyph::Clear: {
        QPainterPath page;
        page.moveTo(5, 3);
        page.lineTo(14, 3);
        page.lineTo(19, 8);
        page.lineTo(19, 21);
        page.lineTo(5, 21);
        page.closeSubpath();
        p.drawPath(page);
        const QPointF fold[3] = {{14, 3}, {14, 8}, {19, 8}};
        p.drawPolyline(fold, 3);
        p.drawLine(QPointF(9, 11.5), QPointF(15, 17.5));
        p.drawLine(QPointF(15, 11.5), QPointF(9, 17.5));
        break;
    }
    case Glyph::Save:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case Glyph::Transfer: {
        p.drawRect(QRectF(12.5, 4, 8, 16));
        p.drawLine(QPointF(3, 12), QPointF(16, 12));
        const QPointF head[3] = {{12, 8}, {16, 12}, {12, 16}};
        p.drawPolyline(head, 3);
        break;
    }
    }
}

// Icon drawn at paint time in the button text colour, so it follows the skin.
class GlyphIcon : public QIconEngine {
public:
    explicit GlyphIcon(Glyph g) : glyph_(g) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette pal = QApplication::palette();
        const QColor c =
            pal.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setPen(QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        DrawGlyph(*painter, glyph_);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphIcon(glyph_); }

private:
    Glyph glyph_;
};

QPushButton *ToolButton(const QString &name, Glyph g, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(new GlyphIcon(g)));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 30);
    return b;
}

// A round dot showing a pen width at one end of the thickness slider.
QLabel *PenDot(int diameter, QWidget *parent)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QApplication::palette().color(QPalette::ButtonText));
    p.drawEllipse(QRectF(8 - diameter / 2.0, 8 - diameter / 2.0, diameter, diameter));
    p.end();
    auto *l = new QLabel(parent);
    l->setPixmap(pm);
    return l;
}

PageTitle *Heading(const QString &name, const QString &text, QWidget *parent)
{
    auto *t = new PageTitle(text, parent);
    t->setObjectName(name);
    QFont f = t->font();
    f.setPointSizeF(12);
    t->setFont(f);
    return t;
}

} // namespace

ShapesPage::ShapesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab6"));

    auto *title = new PageTitle(QStringLiteral("Shape editor"), this);
    title->setObjectName(QStringLiteral("ReflectLbl13"));

    auto *landscape = new QRadioButton(QStringLiteral("Landscape"), this);
    landscape->setObjectName(QStringLiteral("RBLandscape"));
    auto *portrait = new QRadioButton(QStringLiteral("Portrait"), this);
    portrait->setObjectName(QStringLiteral("RBPortrait"));
    landscape->setChecked(true);
    auto *orientation = new QButtonGroup(this);
    orientation->addButton(landscape);
    orientation->addButton(portrait);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(landscape, 0, Qt::AlignBottom);
    top->addWidget(portrait, 0, Qt::AlignBottom);

    // Tools above the canvas: exactly one of draw, erase and fill is down.
    QPushButton *draw = ToolButton(QStringLiteral("DrawBtn"), Glyph::Pen, this);
    QPushButton *erase = ToolButton(QStringLiteral("EraseBtn"), Glyph::Eraser, this);
    QPushButton *fill = ToolButton(QStringLiteral("FillBtn"), Glyph::Fill, this);
    auto *mode = new QButtonGroup(this);
    mode->setExclusive(true);
    for (QPushButton *b : {draw, erase, fill}) {
        b->setCheckable(true);
        mode->addButton(b);
    }
    draw->setChecked(true);

    auto *thickness = new QSlider(Qt::Horizontal, this);
    thickness->setObjectName(QStringLiteral("ThickSlider"));
    thickness->setRange(10, 100);
    thickness->setValue(25);
    thickness->setPageStep(10);
    thickness->setMinimumWidth(90);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(draw);
    tools->addWidget(erase);
    tools->addWidget(fill);
    tools->addSpacing(10);
    tools->addWidget(ToolButton(QStringLiteral("UndoBtn"), Glyph::Undo, this));
    tools->addWidget(ToolButton(QStringLiteral("ClearBtn"), Glyph::Clear, this));
    tools->addSpacing(12);
    tools->addWidget(PenDot(4, this));
    tools->addWidget(thickness, 1);
    tools->addWidget(PenDot(12, this));
    tools->addSpacing(12);
    tools->addWidget(ToolButton(QStringLiteral("SaveShapeBtn"), Glyph::Save, this));
    tools->addWidget(ToolButton(QStringLiteral("TransferBtn"), Glyph::Transfer, this));

    auto *canvas = new QFrame(this);
    canvas->setObjectName(QStringLiteral("ShapeImg"));
    canvas->setFrameShape(QFrame::StyledPanel);
    canvas->setMinimumSize(200, 150);
    canvas->setAcceptDrops(true);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(tools);
    left->addWidget(canvas, 1);

    // Right: glyphs of the symbol fonts, then a typed character.
    auto *glyphFonts = new QComboBox(this);
    glyphFonts->setObjectName(QStringLiteral("FontShapeBox"));

    auto *glyphs = new QListView(this);
    glyphs->setObjectName(QStringLiteral("ShapeView"));
    glyphs->setViewMode(QListView::IconMode);
    glyphs->setResizeMode(QListView::Adjust);
    glyphs->setMovement(QListView::Static);
    glyphs->setUniformItemSizes(true);
    glyphs->setIconSize(QSize(48, 48));
    glyphs->setSpacing(3);
    glyphs->setDragEnabled(true);

    auto *fonts = new QFontComboBox(this);
    fonts->setObjectName(QStringLiteral("FontBox"));
    fonts->setFontFilters(QFontComboBox::ScalableFonts);
    fonts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fonts->setMinimumContentsLength(12);

    auto *bold = new QCheckBox(QStringLiteral("B"), this);
    bold->setObjectName(QStringLiteral("BoldSwitch"));
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    auto *italic = new QCheckBox(QStringLiteral("I"), this);
    italic->setObjectName(QStringLiteral("ItalicSwitch"));
    QFont italicFont = italic->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);

    auto *character = new QLineEdit(QStringLiteral("A"), this);
    character->setObjectName(QStringLiteral("CharEdit"));
    QFont charFont = fonts->currentFont();
    charFont.setPointSizeF(20);
    character->setFont(charFont);
    character->setAlignment(Qt::AlignCenter);
    character->setFixedWidth(90);
    character->setDragEnabled(true);

    auto *charRow = new QHBoxLayout;
    charRow->setSpacing(10);
    charRow->addWidget(bold);
    charRow->addWidget(italic);
    charRow->addStretch(1);
    charRow->addWidget(character);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(6);
    right->addWidget(Heading(QStringLiteral("ReflectLbl5"), QStringLiteral("System shapes"), this));
    right->addWidget(glyphFonts);
    right->addWidget(glyphs, 1);
    right->addSpacing(10);
    right->addWidget(Heading(QStringLiteral("ReflectLbl10"), QStringLiteral("Character as shape"), this));
    right->addWidget(fonts);
    right->addLayout(charRow);

    auto *rightColumn = new QWidget(this);
    rightColumn->setLayout(right);
    rightColumn->setFixedWidth(250);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    body->addLayout(left, 1);
    body->addWidget(rightColumn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(body, 1);
}

} // namespace mtv
