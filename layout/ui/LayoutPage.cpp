#include "layout/ui/LayoutPage.h"

#include "common/ui/PageTitle.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QIconEngine>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace mtv {

namespace {

enum class Glyph { FillOut, MoveUp, MoveDown, Delete, DeleteAll, RotateLeft, RotateRight, FlipHor, FlipVer };

// Draws a glyph on a 24 x 24 grid with the painter's pen.
void DrawGlyph(QPainter &p, Glyph g)
{
    switch (g) {
    case Glyph::FillOut: {
        p.drawRect(QRectF(4, 4, 16, 16));
        const QPointF arrows[4][3] = {{{7, 11}, {7, 7}, {11, 7}},
                                      {{13, 7}, {17, 7}, {17, 11}},
                                      {{17, 13}, {17, 17}, {13, 17}},
                                      {{11, 17}, {7, 17}, {7, 13}}};
        for (const auto &a : arrows)
            p.drawPolyline(a, 3);
        p.drawLine(QPointF(7, 7), QPointF(10.5, 10.5));
        p.drawLine(QPointF(17, 17), QPointF(13.5, 13.5));
        break;
    }
    case Glyph::MoveDown:
        p.translate(12, 12);
        p.rotate(180);
        p.translate(-12, -12);
        [[fallthrough]];
    case Glyph::MoveUp: {
        p.drawLine(QPointF(12, 17), QPointF(12, 4));
        const QPointF head[3] = {{7, 9}, {12, 4}, {17, 9}};
        p.drawPolyline(head, 3);
        p.drawLine(QPointF(5, 20.5), QPointF(19, 20.5));
        break;
    }
    case Glyph::Delete:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::DeleteAll: {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10.5, 3.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
        p.drawLine(QPointF(13.5, 3.5), QPointF(14.5, 6.5));
        QPainterPath can;
        can.moveTo(6, 6.5);
        can.lineTo(7.5, 20.5);
        can.lineTo(16.5, 20.5);
        can.lineTo(18, 6.5);
        p.drawPath(can);
        p.drawLine(QPointF(10, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(14, 10), QPointF(13.5, 17));
        break;
    }
    case Glyph::RotateRight:
        p.translate(24, 0);
        p.scale(-1, 1);
        [[fallthrough]];
    case Glyph::RotateLeft: {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 120);
        arc.arcTo(QRectF(5, 5, 14, 14), 120, -290);
        p.drawPath(arc);
        const QPointF tip = arc.pointAtPercent(0);
        const QPointF head[3] = {tip + QPointF(-1, -5), tip, tip + QPointF(5, -1)};
        p.drawPolyline(head, 3);
        break;
    }
    case Glyph::FlipVer:
        p.translate(12, 12);
        p.rotate(90);
        p.translate(-12, -12);
        [[fallthrough]];
    case Glyph::FlipHor: {
        const QPointF left[3] = {{3, 6}, {9.5, 12}, {3, 18}};
        const QPointF right[3] = {{21, 6}, {14.5, 12}, {21, 18}};
        p.drawPolygon(left, 3);
        p.save();
        p.setBrush(p.pen().color());
        p.drawPolygon(right, 3);
        p.restore();
        QPen dashed = p.pen();
        dashed.setWidthF(1.2);
        dashed.setDashPattern({2, 2});
        p.setPen(dashed);
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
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

QPushButton *EditButton(const QString &name, Glyph g, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(new GlyphIcon(g)));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 30);
    b->setToolTip(tip);
    return b;
}

QRadioButton *Radio(const QString &name, const QString &text, QWidget *parent)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

// A pair or triple of radio buttons that exclude only each other.
QButtonGroup *Group(QWidget *owner, std::initializer_list<QRadioButton *> buttons)
{
    auto *g = new QButtonGroup(owner);
    for (QRadioButton *b : buttons)
        g->addButton(b);
    return g;
}

QListView *Gallery(const QString &name, QWidget *parent)
{
    auto *v = new QListView(parent);
    v->setObjectName(name);
    v->setViewMode(QListView::IconMode);
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setUniformItemSizes(true);
    v->setIconSize(QSize(88, 88));
    v->setSpacing(4);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setDragEnabled(true);
    return v;
}

QWidget *GallerySheet(const QString &name, QListView *gallery, QTabWidget *tabs, const QString &caption)
{
    auto *sheet = new QWidget(tabs);
    sheet->setObjectName(name);
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    gallery->setParent(sheet);
    l->addWidget(gallery, 1);
    tabs->addTab(sheet, caption);
    return sheet;
}

} // namespace

LayoutPage::LayoutPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab7"));

    auto *title = new PageTitle(QStringLiteral("Photo collage lay-out"), this);
    title->setObjectName(QStringLiteral("ReflectLbl6"));

    // Options above the page: paper, orientation, collage type.
    auto *paperLabel = new QLabel(QStringLiteral("Paper size"), this);
    paperLabel->setObjectName(QStringLiteral("Label25"));
    auto *paper = new QComboBox(this);
    paper->setObjectName(QStringLiteral("CBPaperSize"));
    paper->addItems({QStringLiteral("Photo 10 x 15 cm"), QStringLiteral("Photo 13 x 18 cm"),
                     QStringLiteral("Photo 20 x 25 cm"), QStringLiteral("Photo 30 x 40 cm"),
                     QStringLiteral("Photo 50 x 70 cm"), QStringLiteral("A4 (210 x 297 mm)"),
                     QStringLiteral("A3 (297 x 420 mm)"), QStringLiteral("A2 (420 x 594 mm)"),
                     QStringLiteral("A1 (594 x 840 cm)")});
    paper->setCurrentIndex(2);
    paperLabel->setBuddy(paper);

    QRadioButton *land = Radio(QStringLiteral("RBLand"), QStringLiteral("Landscape"), this);
    QRadioButton *port = Radio(QStringLiteral("RBPort"), QStringLiteral("Portrait"), this);
    land->setChecked(true);
    Group(this, {land, port});

    QRadioButton *follow = Radio(QStringLiteral("RBFollow"), QStringLiteral("Shape collage"), this);
    QRadioButton *multiple = Radio(QStringLiteral("RBMultiple"), QStringLiteral("Artwork collage"), this);
    follow->setChecked(true);
    Group(this, {follow, multiple});

    auto *options = new QHBoxLayout;
    options->setSpacing(8);
    options->addWidget(paperLabel);
    options->addWidget(paper);
    options->addSpacing(10);
    options->addWidget(land);
    options->addWidget(port);
    options->addStretch(1);

    // The page panel: the design view sits inside it with the margins the page fitting leaves free.
    auto *pagePanel = new QFrame(this);
    pagePanel->setObjectName(QStringLiteral("Panel27"));
    pagePanel->setFrameShape(QFrame::StyledPanel);
    auto *view = new QFrame(pagePanel);
    view->setObjectName(QStringLiteral("LayOutView"));
    view->setFrameShape(QFrame::StyledPanel);
    view->setMinimumSize(160, 120);
    view->setAcceptDrops(true);
    view->setFocusPolicy(Qt::StrongFocus);
    auto *panelLayout = new QVBoxLayout(pagePanel);
    panelLayout->setContentsMargins(12, 16, 12, 16);
    panelLayout->addWidget(view);

    // Layer edit and rotate buttons under the page.
    auto *edit = new QHBoxLayout;
    edit->setSpacing(4);
    edit->addWidget(
        EditButton(QStringLiteral("FillOutBtn"), Glyph::FillOut, QStringLiteral("Fill out"), this));
    edit->addWidget(EditButton(QStringLiteral("MoveUpBtn"), Glyph::MoveUp, QStringLiteral("Move up"), this));
    edit->addWidget(
        EditButton(QStringLiteral("MoveDownBtn"), Glyph::MoveDown, QStringLiteral("Move down"), this));
    edit->addWidget(EditButton(QStringLiteral("DelLayerBtn"), Glyph::Delete, QStringLiteral("Remove"), this));
    edit->addWidget(
        EditButton(QStringLiteral("DelAllBtn"), Glyph::DeleteAll, QStringLiteral("Remove all"), this));
    edit->addSpacing(10);
    edit->addWidget(
        EditButton(QStringLiteral("RotLeftBtn"), Glyph::RotateLeft, QStringLiteral("Rotate left"), this));
    edit->addWidget(
        EditButton(QStringLiteral("RotRightBtn"), Glyph::RotateRight, QStringLiteral("Rotate right"), this));
    edit->addWidget(
        EditButton(QStringLiteral("FlipHorBtn"), Glyph::FlipHor, QStringLiteral("Flip horizontally"), this));
    edit->addWidget(
        EditButton(QStringLiteral("FlipVerBtn"), Glyph::FlipVer, QStringLiteral("Flip vertically"), this));
    edit->addStretch(1);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(options);
    left->addWidget(pagePanel, 1);
    left->addLayout(edit);

    // Right: the galleries.
    auto *elements = new PageTitle(QStringLiteral("Lay-out elements"), this);
    elements->setObjectName(QStringLiteral("ReflectLbl14"));
    QFont headingFont = elements->font();
    headingFont.setPointSizeF(12);
    elements->setFont(headingFont);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("LayoutTab"));
    // Every tab stays readable: the column grows with the captions instead of scrolling them.
    tabs->setUsesScrollButtons(false);

    QWidget *backSheet =
        GallerySheet(QStringLiteral("scTabSheet1"), Gallery(QStringLiteral("MultiBack"), this), tabs,
                     QStringLiteral("Background"));
    QRadioButton *tiles = Radio(QStringLiteral("RBTiles"), QStringLiteral("Tiles"), backSheet);
    QRadioButton *full = Radio(QStringLiteral("RBFull"), QStringLiteral("Fill"), backSheet);
    QRadioButton *stretch = Radio(QStringLiteral("RBStretch"), QStringLiteral("Stretch"), backSheet);
    tiles->setChecked(true);
    Group(this, {tiles, full, stretch});
    auto *fillRow = new QHBoxLayout;
    fillRow->setSpacing(10);
    fillRow->addWidget(tiles);
    fillRow->addWidget(full);
    fillRow->addWidget(stretch);
    fillRow->addStretch(1);
    static_cast<QVBoxLayout *>(backSheet->layout())->addLayout(fillRow);

    GallerySheet(QStringLiteral("scTabSheet2"), Gallery(QStringLiteral("MultiFrame"), this), tabs,
                 QStringLiteral("Frame"));
    GallerySheet(QStringLiteral("scTabSheet3"), Gallery(QStringLiteral("MultiArtwork"), this), tabs,
                 QStringLiteral("Artwork"));
    GallerySheet(QStringLiteral("scTabSheet4"), Gallery(QStringLiteral("MultiShape"), this), tabs,
                 QStringLiteral("Shape"));
    GallerySheet(QStringLiteral("scTabSheet5"), Gallery(QStringLiteral("MultiPhoto"), this), tabs,
                 QStringLiteral("Photos"));
    QListView *projects = Gallery(QStringLiteral("MultiProj"), this);
    GallerySheet(QStringLiteral("scTabSheet6"), projects, tabs, QStringLiteral("Projects"));

    projects->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *projectMenu = new QMenu(projects);
    projectMenu->setObjectName(QStringLiteral("PopUp1"));
    projectMenu->addAction(QStringLiteral("Delete project"))->setObjectName(QStringLiteral("Deleteproject1"));
    projectMenu->addAction(QStringLiteral("Refresh project list"))
        ->setObjectName(QStringLiteral("Refreshprojectlist1"));
    connect(projects, &QWidget::customContextMenuRequested, projectMenu,
            [projects, projectMenu](const QPoint &pos) {
                projectMenu->popup(projects->viewport()->mapToGlobal(pos));
            });

    // The Shape gallery is the one shown first, and it has nothing to add.
    tabs->setCurrentIndex(3);
    auto *add = new QPushButton(QStringLiteral("Inactive"), this);
    add->setObjectName(QStringLiteral("AddBtn"));
    add->setEnabled(false);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(elements);
    right->addWidget(tabs, 1);
    right->addWidget(add);

    auto *rightColumn = new QWidget(this);
    rightColumn->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The collage type decides the whole page, so it stands beside the title.
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(follow, 0, Qt::AlignBottom);
    top->addWidget(multiple, 0, Qt::AlignBottom);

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
