/*
 * Factory functions that create page controls with their object name and fixed settings. They sit
 * beside layout helpers that share a column's or a grid's spare height among groups, a shortcut
 * helper scoped to a stack page, and the colour and layer support of ColourLabel. Each factory
 * goes through Named, so the object name is set before the widget is returned. The widget belongs
 * to the parent passed in, as with any Qt child. The height-sharing helpers rely on box and grid
 * layouts dividing extra room in the ratio of their stretch factors.
 */
#include "common/ui/Controls.h"

#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>

namespace mtv {

namespace {

// Sets the object name and returns the same pointer with its own type, so a factory can construct,
// name and return in one expression.
template <typename T> T *Named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

} // namespace

QLabel *MakeLabel(const QString &name, const QString &text, QWidget *parent)
{
    return Named(new QLabel(text, parent), name);
}

QLabel *MakeValueLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = MakeLabel(name, text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QSlider *MakeSlider(const QString &name, int min, int max, int value, QWidget *parent)
{
    QSlider *s = Named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QCheckBox *MakeCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    return Named(new QCheckBox(text, parent), name);
}

QPushButton *MakeButton(const QString &name, const QString &caption, QWidget *parent)
{
    return Named(new QPushButton(caption, parent), name);
}

QRadioButton *MakeRadio(const QString &name, const QString &text, QWidget *parent)
{
    return Named(new QRadioButton(text, parent), name);
}

QButtonGroup *MakeButtonGroup(QObject *owner, std::initializer_list<QAbstractButton *> buttons)
{
    // The group is a child of owner and is deleted with it. Its exclusivity covers only the
    // buttons added here.
    auto *g = new QButtonGroup(owner);
    for (QAbstractButton *b : buttons)
        g->addButton(b);
    return g;
}

QComboBox *MakeComboBox(const QString &name, const QStringList &items, QWidget *parent)
{
    QComboBox *c = Named(new QComboBox(parent), name);
    c->addItems(items);
    return c;
}

void SetWidthInCharacters(QComboBox *box, int characters)
{
    // This policy makes the box's width follow setMinimumContentsLength rather than its longest
    // item.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
}

QListView *MakeIconList(const QString &name, int iconSize, int spacing, QWidget *parent)
{
    QListView *v = Named(new QListView(parent), name);
    // Icon mode with Adjust lays the icons out again on every resize. Static stops them from being
    // dragged, and uniform sizes give every item the cell size of the first.
    v->setViewMode(QListView::IconMode);
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setUniformItemSizes(true);
    v->setIconSize(QSize(iconSize, iconSize));
    v->setSpacing(spacing);
    return v;
}

QFrame *MakePanel(const QString &name, QWidget *parent)
{
    QFrame *f = Named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

PageTitle *MakePageTitle(const QString &name, const QString &text, QWidget *parent)
{
    return Named(new PageTitle(text, parent), name);
}

PageTitle *MakeHeading(const QString &name, const QString &text, QWidget *parent)
{
    PageTitle *t = MakePageTitle(name, text, parent);
    // Starts from the title font, so the heading keeps the bold weight PageTitle sets and only
    // shrinks to 12 points.
    QFont f = t->font();
    f.setPointSizeF(12);
    t->setFont(f);
    return t;
}

QShortcut *AddPageShortcut(QWidget *widget, const QKeySequence &keys)
{
    QWidget *page = widget;
    // Climbs to the widget whose parent is a QStackedWidget: that widget is the stack page holding
    // the original widget.
    while (page && page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    // Reaching a top-level widget means no stack was found. A null or parentless widget also
    // returns null.
    if (!page || !page->parentWidget())
        return nullptr;
    // A window-wide key, matched only while its page is visible.
    auto *shortcut = new QShortcut(keys, page);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

QVBoxLayout *MakePageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    // Margins of 12 left, 10 top, 12 right and 12 bottom, with spacing 8, are what every page
    // shares.
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    return layout;
}

QWidget *MakeColumn(QLayout *content, QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setLayout(content);
    // Clears the content's own margins, so the page layout alone spaces the column.
    content->setContentsMargins(0, 0, 0, 0);
    return column;
}

QHBoxLayout *MakeBody(QLayout *main, QWidget *column)
{
    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    // Stretch 1 gives all the spare width to main, while the column, at stretch 0, stays near its
    // hinted width.
    body->addLayout(main, 1);
    body->addWidget(column);
    return body;
}

void SpreadRows(QGridLayout *grid, std::initializer_list<int> rows)
{
    // Only the listed rows get stretch 1. Rows left at 0 keep their hinted height, and the listed
    // rows split the surplus evenly.
    for (int row : rows)
        grid->setRowStretch(row, 1);
}

void AddSharingHeight(QBoxLayout *column, std::initializer_list<QWidget *> groups)
{
    // A box layout sizes stretching items in the ratio of their factors.
    for (QWidget *group : groups)
        column->addWidget(group, std::max(1, group->sizeHint().height()));
}

void ShareHeightByRows(QGridLayout *grid)
{
    // Each row's stretch is the hinted height of its tallest item, with a floor of 1, so an empty
    // row gets stretch 1 rather than 0.
    for (int row = 0; row < grid->rowCount(); ++row) {
        int tallest = 1;
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const QLayoutItem *item = grid->itemAtPosition(row, column))
                tallest = std::max(tallest, item->sizeHint().height());
        grid->setRowStretch(row, tallest);
    }
}

ColourLabel::ColourLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void ColourLabel::setTextColour(const QColor &c)
{
    colour_ = c;
    // The repaint picks up the new colour because painting reads textColour() each time.
    update();
}

QColor ColourLabel::textColour() const
{
    // An invalid colour, the default-constructed state, means none was set, so the palette's
    // window text is used.
    return colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
}

QSize ColourLabel::minimumSizeHint() const
{
    // Returning the full hint stops layouts from squeezing the label below the room its painting
    // needs.
    return sizeHint();
}

QImage ColourLabel::transparentLayer(const QSize &size) const
{
    const qreal dpr = devicePixelRatioF();
    // The image is allocated in device pixels: 200 x 30 at ratio 1.5 becomes 300 x 45. It is
    // tagged with the ratio so painters work in device-independent units, and it is filled
    // transparent so untouched pixels add nothing when drawn.
    QImage layer(size * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    return layer;
}

} // namespace mtv
