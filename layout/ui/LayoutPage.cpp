/*
 * Builds the Layout page's widgets: a title row with the collage-type radios, a left column with
 * the option rows, the framed design canvas and the layer edit buttons, and a fixed-width right
 * column of tabbed thumbnail galleries with an Add button. Every control gets an object name and a
 * default state. Apart from the context menus on four galleries, which pop up where the user
 * clicked, nothing here connects a control to behaviour. The helpers in the anonymous namespace
 * make each edit button, gallery, gallery tab and unbreakable control group the same way.
 */
#include "layout/ui/LayoutPage.h"

#include "common/Functions.h"
#include "common/ui/Controls.h"
#include "common/ui/FlowRow.h"
#include "common/ui/GlyphIcon.h"
#include "common/ui/PageTitle.h"
#include "common/ui/ThumbnailList.h"
#include "layout/ui/LayerCanvas.h"
#include "settings/LanguageIO.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace mtv {

namespace {

// Every layer edit button is a glyph button of the same fixed size, and its tooltip doubles as its
// only text.
QPushButton *EditButton(const QString &name, Glyph g, const QString &tip, QWidget *parent)
{
    QPushButton *b = MakeGlyphButton(name, g, parent);
    // Narrow: thirteen of them share the row under the page with the galleries beside it.
    b->setFixedSize(32, 30);
    b->setToolTip(tip);
    return b;
}

// A gallery of lay-out elements: 88 x 88 thumbnails made when they come into view.
ThumbnailList *Gallery(const QString &name, QWidget *parent)
{
    auto *v = new ThumbnailList(parent);
    v->setObjectName(name);
    v->setThumbSize(88);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return v;
}

// The gallery is moved into a new sheet, so a gallery first parented to the page ends up owned by
// its tab. Its stretch factor of 1 gives it all the height left over by anything later appended
// below it. The sheet is returned so a caller can add more to its vertical layout.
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

// Controls that stay side by side when a row wraps.
QWidget *Group(std::initializer_list<QWidget *> widgets, int spacing, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(spacing);
    for (QWidget *w : widgets)
        row->addWidget(w);
    // Wrapping the row in one widget makes FlowRow move the whole group as a single item, so a
    // label never wraps away from its control.
    return MakeColumn(row, parent);
}

} // namespace

LayoutPage::LayoutPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab7"));

    PageTitle *title =
        MakePageTitle(QStringLiteral("ReflectLbl6"), QStringLiteral("Photo collage lay-out"), this);

    // Options above the page: paper, orientation, collage type.
    QLabel *paperLabel = MakeLabel(QStringLiteral("Label25"), QStringLiteral("Paper size"), this);
    QComboBox *paper = MakeComboBox(QStringLiteral("CBPaperSize"),
                                    {QStringLiteral("Photo 10 x 15 cm"), QStringLiteral("Photo 13 x 18 cm"),
                                     QStringLiteral("Photo 20 x 25 cm"), QStringLiteral("Photo 30 x 40 cm"),
                                     QStringLiteral("Photo 50 x 70 cm"), QStringLiteral("A4 (210 x 297 mm)"),
                                     QStringLiteral("A3 (297 x 420 mm)"), QStringLiteral("A2 (420 x 594 mm)"),
                                     QStringLiteral("A1 (594 x 840 mm)")},
                                    this);
    // Index 2 is the third item, so a new page starts on 20 x 25 cm photo paper.
    paper->setCurrentIndex(2);
    paperLabel->setBuddy(paper);

    QRadioButton *land = MakeRadio(QStringLiteral("RBLand"), QStringLiteral("Landscape"), this);
    QRadioButton *port = MakeRadio(QStringLiteral("RBPort"), QStringLiteral("Portrait"), this);
    land->setChecked(true);
    // Grouping makes the two orientations exclusive, with Landscape on by default.
    MakeButtonGroup(this, {land, port});

    // The three collage types are made here but placed in the title row further down, with Shape
    // collage checked by default.
    QRadioButton *follow = MakeRadio(QStringLiteral("RBFollow"), QStringLiteral("Shape collage"), this);
    QRadioButton *multiple = MakeRadio(QStringLiteral("RBMultiple"), QStringLiteral("Artwork collage"), this);
    QRadioButton *mosaic = MakeRadio(QStringLiteral("RBMosaic"), QStringLiteral("Mosaic collage"), this);
    follow->setChecked(true);
    MakeButtonGroup(this, {follow, multiple, mosaic});

    // Rows that wrap instead of widening the page (small screens, long captions).
    auto *options = new FlowRow(18);
    // Groups sit 18 pixels apart in the row, and the controls inside each group sit 8 pixels
    // apart.
    options->addWidget(Group({paperLabel, paper}, 8, this));
    options->addWidget(Group({land, port}, 8, this));

    // The page panel: the design view sits inside it with the margins the page fitting leaves free.
    QFrame *pagePanel = MakePanel(QStringLiteral("Panel27"), this);
    auto *view = new LayerCanvas(pagePanel);
    view->setObjectName(QStringLiteral("LayOutView"));
    // Wide enough to design on when the rows around it wrap on a small screen, and
    // narrow enough that the page with its galleries fits a 1024-pixel screen.
    view->setMinimumSize(300, 120);
    auto *panelLayout = new QVBoxLayout(pagePanel);
    // The page fitting leaves exactly these margins free around the view.
    const int fw = pagePanel->frameWidth();
    // Subtracting the frame width keeps the view 12 scaled pixels from the panel's outer side
    // edges and 16 from its top and bottom. For example, if Scaled(12) is 12 and the frame is 1
    // pixel, the margin is 11, and together with the frame that makes 12.
    panelLayout->setContentsMargins(Scaled(12) - fw, Scaled(16) - fw, Scaled(12) - fw, Scaled(16) - fw);
    panelLayout->addWidget(view);

    // Layer edit and rotate buttons under the page, in three groups.
    auto *edit = new FlowRow(10);
    // Buttons within a group are 2 pixels apart and groups are 10 apart, so the three groups stay
    // visibly separate when the row does not wrap.
    edit->addWidget(
        Group({EditButton(QStringLiteral("FillOutBtn"), Glyph::FillOut, QStringLiteral("Fill out"), this),
               EditButton(QStringLiteral("MoveUpBtn"), Glyph::MoveUp, QStringLiteral("Move up"), this),
               EditButton(QStringLiteral("MoveDownBtn"), Glyph::MoveDown, QStringLiteral("Move down"), this),
               EditButton(QStringLiteral("DelLayerBtn"), Glyph::Delete, QStringLiteral("Remove"), this),
               EditButton(QStringLiteral("DelAllBtn"), Glyph::DeleteAll, QStringLiteral("Remove all"), this)},
              2, this));
    // Unlike the other tips, the undo and redo tips come from info(185) and info(186), with
    // surrounding whitespace trimmed.
    edit->addWidget(
        Group({EditButton(QStringLiteral("LayoutUndoBtn"), Glyph::Undo, info(185).trimmed(), this),
               EditButton(QStringLiteral("LayoutRedoBtn"), Glyph::Redo, info(186).trimmed(), this)},
              2, this));
    edit->addWidget(Group(
        {EditButton(QStringLiteral("RotLeftBtn"), Glyph::RotateLeft, QStringLiteral("Rotate left"), this),
         EditButton(QStringLiteral("RotRightBtn"), Glyph::RotateRight, QStringLiteral("Rotate right"), this),
         EditButton(QStringLiteral("FlipHorBtn"), Glyph::FlipHor, QStringLiteral("Flip horizontally"), this),
         EditButton(QStringLiteral("FlipVerBtn"), Glyph::FlipVer, QStringLiteral("Flip vertically"), this)},
        2, this));

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(options);
    // Stretch 1 gives the page panel whatever height the option and edit rows leave.
    left->addWidget(pagePanel, 1);
    left->addLayout(edit);

    // Right: the galleries.
    PageTitle *elements =
        MakeHeading(QStringLiteral("ReflectLbl14"), QStringLiteral("Lay-out elements"), this);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("LayoutTab"));
    // Every tab stays readable: the column grows with the captions instead of scrolling them.
    tabs->setUsesScrollButtons(false);

    // The Background sheet is kept because, unlike the other sheets, it also carries the Tiles /
    // Fill / Stretch choice under its gallery.
    QWidget *backSheet =
        GallerySheet(QStringLiteral("scTabSheet1"), Gallery(QStringLiteral("MultiBack"), this), tabs,
                     QStringLiteral("Background"));
    QRadioButton *tiles = MakeRadio(QStringLiteral("RBTiles"), QStringLiteral("Tiles"), backSheet);
    QRadioButton *full = MakeRadio(QStringLiteral("RBFull"), QStringLiteral("Fill"), backSheet);
    QRadioButton *stretch = MakeRadio(QStringLiteral("RBStretch"), QStringLiteral("Stretch"), backSheet);
    tiles->setChecked(true);
    MakeButtonGroup(this, {tiles, full, stretch});
    auto *fillRow = new QHBoxLayout;
    fillRow->setSpacing(10);
    fillRow->addWidget(tiles);
    fillRow->addWidget(full);
    fillRow->addWidget(stretch);
    fillRow->addStretch(1);
    // The cast holds because GallerySheet gives every sheet a QVBoxLayout. The trailing stretch in
    // the fill row keeps the three radios packed to the left.
    static_cast<QVBoxLayout *>(backSheet->layout())->addLayout(fillRow);

    GallerySheet(QStringLiteral("scTabSheet2"), Gallery(QStringLiteral("MultiFrame"), this), tabs,
                 QStringLiteral("Frame"));
    GallerySheet(QStringLiteral("scTabSheet3"), Gallery(QStringLiteral("MultiArtwork"), this), tabs,
                 QStringLiteral("Artwork"));
    GallerySheet(QStringLiteral("scTabSheet4"), Gallery(QStringLiteral("MultiShape"), this), tabs,
                 QStringLiteral("Shape"));
    // The Photos gallery is built by hand rather than through Gallery: it has the same thumbnail
    // size and vertical scroll bar, but its horizontal scroll bar policy stays at Qt's default.
    auto *photos = new ThumbnailList(this);
    photos->setObjectName(QStringLiteral("MultiPhoto"));
    photos->setThumbSize(88);
    photos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GallerySheet(QStringLiteral("scTabSheet5"), photos, tabs, QStringLiteral("Photos"));
    ThumbnailList *projects = Gallery(QStringLiteral("MultiProj"), this);
    GallerySheet(QStringLiteral("scTabSheet6"), projects, tabs, QStringLiteral("Projects"));

    // The menu is a child of the gallery and also the connection's context, so the menu and its
    // handler are deleted along with the gallery. The two actions only get object names here, and
    // nothing in this file connects their triggered signal.
    projects->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *projectMenu = new QMenu(projects);
    projectMenu->setObjectName(QStringLiteral("PopUp1"));
    projectMenu->addAction(QStringLiteral("Delete project"))->setObjectName(QStringLiteral("Deleteproject1"));
    projectMenu->addAction(QStringLiteral("Refresh project list"))
        ->setObjectName(QStringLiteral("Refreshprojectlist1"));
    connect(projects, &QWidget::customContextMenuRequested, projectMenu,
            [projects, projectMenu](const QPoint &pos) {
                // A scroll area reports the request position in viewport coordinates, so the
                // position is mapped through the viewport, not the gallery itself.
                projectMenu->popup(projects->viewport()->mapToGlobal(pos));
            });

    // The picture galleries take items out through the same menu.
    for (const char *name : {"MultiBack", "MultiFrame", "MultiArtwork"}) {
        // findChild searches recursively, so it reaches these galleries even though they now live
        // inside tab sheets. A name that is not found is skipped, not dereferenced.
        auto *g = findChild<ThumbnailList *>(QLatin1String(name));
        if (!g)
            continue;
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *menu = new QMenu(g);
        menu->setObjectName(QStringLiteral("GalleryItemMenu"));
        menu->addAction(QStringLiteral("Remove from gallery"))
            ->setObjectName(QStringLiteral("RemoveGalleryItem"));
        connect(g, &QWidget::customContextMenuRequested, menu,
                [g, menu](const QPoint &pos) { menu->popup(g->viewport()->mapToGlobal(pos)); });
    }

    // The Shape gallery is the one shown first, and it has nothing to add.
    tabs->setCurrentIndex(3);
    // The tabs count from 0 (Background, Frame, Artwork, Shape, ...), so index 3 is Shape. The Add
    // button starts disabled with the caption "Inactive", which suits a first tab that has nothing
    // to add.
    QPushButton *add = MakeButton(QStringLiteral("AddBtn"), QStringLiteral("Inactive"), this);
    add->setEnabled(false);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(elements);
    right->addWidget(tabs, 1);
    right->addWidget(add);

    QWidget *rightColumn = MakeColumn(right, this);
    // A fixed horizontal policy holds the gallery column at its size hint, which grows with the
    // unscrolled tab captions, so any extra width goes to the design column.
    rightColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The collage type decides the whole page, so it stands beside the title.
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(title);
    top->addStretch(1);
    // The collage-type radios are aligned to the bottom of the title row, and the stretch before
    // them pushes them to its right end.
    top->addWidget(follow, 0, Qt::AlignBottom);
    top->addWidget(multiple, 0, Qt::AlignBottom);
    top->addWidget(mosaic, 0, Qt::AlignBottom);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addLayout(top);
    // Stretch 1 gives the body all extra height, so the title row keeps only its own height.
    layout->addLayout(MakeBody(left, rightColumn), 1);
}

} // namespace mtv
