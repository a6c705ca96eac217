/*
 * Shows a wrapping grid of thumbnails for picture files or ready-made images. ThumbnailList is a
 * QListView in icon mode over a private ThumbnailModel, and a ThumbnailDelegate paints each cell.
 * Painting drives the loading: the delegate asks the model for a row's picture, and the model
 * requests it from a ThumbnailLoader with itself as owner and the entry's id as ticket. The
 * loader's loaded signal brings the result back to delivered, which stores it and repaints that
 * cell. Scrolling cancels pending requests and releases pictures of rows out of sight, and a new
 * thumbnail size resets every entry so its picture is made again.
 */
#include "common/ui/ThumbnailList.h"

#include "common/ThumbnailLoader.h"

#include <QAbstractListModel>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mtv {

namespace {
// The padding is added above and below the square in the grid height, and on both sides in the
// grid width.
constexpr int CellPadding = 4; // around the thumbnail square, inside the cell
// Space between the bottom of the thumbnail square and the caption line.
constexpr int CaptionGap = 2;
} // namespace

// The entries of one list. Thumbnails of file entries are asked of the loader the first time a
// row is painted; the delivered picture stays held by the entry while its row is in sight, so a
// small cache budget can never make visible rows decode again and again.
class ThumbnailModel : public QAbstractListModel {
public:
    // Idle becomes Requested when the row is painted, and delivery turns it into Ready or Failed.
    // Ready returns to Idle when the loader's cache no longer has the picture. Resets keep Failed,
    // so unreadable files are not asked for again.
    enum class State : quint8 { Idle, Requested, Ready, Failed };
    struct Item {
        quint64 id = 0; // increases with insertion: rows stay sorted by id
        QString path;
        QString caption;
        // Set by appendImage; such an entry is shown as it is and never requested.
        QImage own;  // ready-made picture
        QImage held; // delivered thumbnail while in sight
        QSize originalSize;
        // What the loader answered with; lookup uses it to find the picture in the cache again.
        ThumbnailKey key;
        State state = State::Idle;
    };

    // Passing null connects the shared loader, so loader_ is never null after construction.
    explicit ThumbnailModel(ThumbnailList *view) : QAbstractListModel(view), view_(view)
    {
        setLoader(nullptr);
    }

    void setLoader(ThumbnailLoader *loader)
    {
        // The old loader stops reporting to this model and drops its queued requests for it.
        if (loader_) {
            disconnect(loader_, nullptr, this, nullptr);
            loader_->cancelPending(this);
        }
        loader_ = loader ? loader : &ThumbnailLoader::shared();
        // The signal reaches every connected model, so only results whose owner is this model are
        // taken.
        connect(loader_, &ThumbnailLoader::loaded, this,
                [this](quintptr owner, quint64 ticket, const ThumbnailResult &r) {
                    if (owner == quintptr(this))
                        delivered(ticket, r);
                });
        // Outstanding requests belonged to the old loader, so entries go back to Idle and the next
        // paint asks the new one. Ready entries are asked for again as well; Failed entries stay
        // as they are.
        for (Item &it : items_)
            if (it.state != State::Failed)
                it.state = State::Idle;
    }
    ThumbnailLoader *loader() const { return loader_; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : int(items_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(items_.size()))
            return {};
        const Item &it = items_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return it.caption;
        case Qt::ToolTipRole:
            return it.path.isEmpty() ? it.caption : it.path;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Every real entry can be selected and dragged; editing is never offered.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                               : Qt::NoItemFlags;
    }

    int append(Item item)
    {
        // Ids only grow and removals keep the order, so items_ stays sorted by id for rowOf's
        // binary search.
        item.id = nextId_++;
        const int row = int(items_.size());
        beginInsertRows({}, row, row);
        items_.push_back(std::move(item));
        endInsertRows();
        return row;
    }

    void appendMany(std::vector<Item> items)
    {
        if (items.empty())
            return;
        const int first = int(items_.size());
        // One insert notification covers the whole batch, instead of one per entry.
        beginInsertRows({}, first, first + int(items.size()) - 1);
        items_.reserve(items_.size() + items.size());
        for (Item &it : items) {
            it.id = nextId_++;
            items_.push_back(std::move(it));
        }
        endInsertRows();
    }

    // Removes rows (any order) in runs of neighbours, from the highest down.
    void removeMany(QList<int> rows)
    {
        // Rows are sorted high to low and duplicates are dropped, so removing a higher run never
        // shifts the rows of runs still to come. For example, {2,7,3,8} becomes [8,7,3,2] and is
        // removed as 7..8 and then 2..3.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        qsizetype i = 0;
        while (i < rows.size()) {
            const int last = rows[i];
            int first = last;
            while (i + 1 < rows.size() && rows[i + 1] == first - 1)
                first = rows[++i];
            ++i;
            // A run with any row outside 0..size-1 is skipped as a whole.
            if (first < 0 || last >= int(items_.size()))
                continue;
            beginRemoveRows({}, first, last);
            items_.erase(items_.begin() + first, items_.begin() + last + 1);
            endRemoveRows();
        }
    }

    void removeAt(int row)
    {
        // Pending requests are not cancelled here; a late result finds no row for its id in
        // delivered and is dropped.
        if (row < 0 || row >= int(items_.size()))
            return;
        beginRemoveRows({}, row, row);
        items_.erase(items_.begin() + row);
        endRemoveRows();
    }

    void clear()
    {
        // Outstanding requests are cancelled before the entries go, so the loader holds nothing
        // for rows that no longer exist.
        loader_->cancelPending(this);
        beginResetModel();
        items_.clear();
        endResetModel();
    }

    const Item *item(int row) const
    {
        return row >= 0 && row < int(items_.size()) ? &items_[size_t(row)] : nullptr;
    }

    void setCaption(int row, const QString &caption)
    {
        if (row < 0 || row >= int(items_.size()))
            return;
        items_[size_t(row)].caption = caption;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }

    // The picture to paint for row; asks the loader when there is none yet.
    QImage thumbnail(int row, int side)
    {
        // The order is: the entry's own image, then the held picture, then the loader's cache, and
        // finally a new request. An empty image means the delegate paints a placeholder.
        if (row < 0 || row >= int(items_.size()))
            return {};
        Item &it = items_[size_t(row)];
        if (!it.own.isNull())
            return it.own;
        if (it.state == State::Ready) {
            if (!it.held.isNull())
                return it.held;
            QImage cached = loader_->lookup(it.key);
            if (!cached.isNull()) {
                it.held = cached;
                // heldIds_ lists the entries holding a picture, so scrolled can release them
                // without walking every row.
                heldIds_.insert(it.id);
                return cached;
            }
            it.state = State::Idle; // evicted while out of sight
        }
        if (it.state == State::Idle && !it.path.isEmpty()) {
            it.state = State::Requested;
            // The entry's id serves as the ticket, so delivered can find the row again even after
            // rows before it were removed.
            loader_->request(this, it.id, it.path, side);
        }
        return {};
    }

    // The thumbnail without asking for one (drags, tests).
    QImage peek(int row) const
    {
        const Item *it = item(row);
        if (!it)
            return {};
        if (!it->own.isNull())
            return it->own;
        if (!it->held.isNull())
            return it->held;
        // Unlike thumbnail(), this changes no state and holds nothing.
        return it->state == State::Ready ? loader_->lookup(it->key) : QImage();
    }

    // Thumbnails of another side are needed: forget what was made and asked for.
    void resetThumbnails()
    {
        // Entries that are not Failed return to Idle and lose their held picture, so each row is
        // asked for again at the new side when next painted.
        loader_->cancelPending(this);
        for (Item &it : items_) {
            if (it.state != State::Failed)
                it.state = State::Idle;
            it.held = QImage();
        }
        heldIds_.clear();
    }

    // The user scrolled: requests for rows no longer in sight go, pictures of those rows are
    // left to the cache.
    void scrolled(const QRect &viewport)
    {
        // Every pending request is cancelled, visible rows included. Their rows go back to Idle,
        // and the next paint of a visible row requests it again.
        for (quint64 ticket : loader_->cancelPending(this)) {
            const int row = rowOf(ticket);
            if (row >= 0 && items_[size_t(row)].state == State::Requested)
                items_[size_t(row)].state = State::Idle;
        }
        for (auto it = heldIds_.begin(); it != heldIds_.end();) {
            const int row = rowOf(*it);
            // A held id whose row is gone or lies outside the viewport is released; visualRect and
            // the viewport rect are both in viewport coordinates.
            if (row < 0 || !view_->visualRect(index(row)).intersects(viewport)) {
                if (row >= 0)
                    items_[size_t(row)].held = QImage();
                it = heldIds_.erase(it);
            } else {
                ++it;
            }
        }
    }

    int requestSide() const { return requestSide_; }
    void setRequestSide(int side) { requestSide_ = side; }

private:
    // Binary search by id; this relies on items_ being sorted by id.
    int rowOf(quint64 id) const
    {
        auto it = std::lower_bound(items_.begin(), items_.end(), id,
                                   [](const Item &item, quint64 value) { return item.id < value; });
        return it != items_.end() && it->id == id ? int(it - items_.begin()) : -1;
    }

    void delivered(quint64 ticket, const ThumbnailResult &r)
    {
        const int row = rowOf(ticket);
        if (row < 0)
            return;
        Item &it = items_[size_t(row)];
        // A result made for a side other than the current one arrived after a size change. It is
        // discarded, and the row is set to Idle so the next paint asks again.
        if (r.ok() && r.key.side != requestSide_) {
            it.state = State::Idle; // made for an earlier size
        } else if (r.ok()) {
            it.state = State::Ready;
            it.key = r.key;
            it.originalSize = r.originalSize;
            it.held = r.image;
            heldIds_.insert(it.id);
        } else {
            it.state = State::Failed;
        }
        // Only the cell of that row is repainted.
        view_->viewport()->update(view_->visualRect(index(row)));
        // Listeners hear of Ready and Failed results, but not of discarded ones.
        if (it.state != State::Idle)
            emit view_->thumbnailReady(row);
    }

    ThumbnailList *view_;
    ThumbnailLoader *loader_ = nullptr;
    std::vector<Item> items_;
    QSet<quint64> heldIds_;
    quint64 nextId_ = 1;
    int requestSide_ = 120;
};

namespace {

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(ThumbnailList *view, ThumbnailModel *model)
        : QStyledItemDelegate(view), view_(view), model_(model)
    {
    }

    // Every cell is one grid cell, matching the uniform item sizes set on the view.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return view_->gridSize();
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int side = view_->thumbSize();
        const QRect cell = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            QColor c = option.palette.color(QPalette::Highlight);
            // A translucent highlight, so the thumbnail stays visible through it.
            c.setAlpha(110);
            QPainterPath path;
            path.addRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 4, 4);
            p->fillPath(path, c);
        }
        // The square is centred horizontally in the cell and starts CellPadding below its top.
        const QRect box(cell.left() + (cell.width() - side) / 2, cell.top() + CellPadding, side, side);
        // Asking the model here is what starts loading, so only rows that get painted are ever
        // requested.
        const QImage image = model_->thumbnail(index.row(), model_->requestSide());
        if (!image.isNull()) {
            // Thumbnails are made at the screen's pixel ratio; anything larger is fitted to the box.
            QSizeF shown = QSizeF(image.size()) / std::max(1.0, view_->devicePixelRatioF());
            if (shown.width() > side || shown.height() > side)
                shown = shown.scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
            const QRectF target(box.left() + (side - shown.width()) / 2.0,
                                box.top() + (side - shown.height()) / 2.0, shown.width(), shown.height());
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(target, image);
        } else {
            const ThumbnailModel::Item *it = model_->item(index.row());
            paintPlaceholder(p, box, it && it->state == ThumbnailModel::State::Failed, option.palette);
        }
        if (view_->captionsVisible()) {
            // The caption line starts just under the square plus the gap, inset 2 pixels on each
            // side of the cell.
            const QRect text(cell.left() + 2, box.bottom() + 1 + CaptionGap, cell.width() - 4,
                             option.fontMetrics.height());
            const QString caption = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                                  Qt::ElideMiddle, text.width());
            p->setPen(option.palette.color(QPalette::Text));
            p->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, caption);
        }
        p->restore();
    }

private:
    // A framed square with a small landscape while loading, crossed out when unreadable.
    static void paintPlaceholder(QPainter *p, const QRect &box, bool failed, const QPalette &palette)
    {
        // The frame is inset 12% from the sides and 20% from the top and bottom of the square.
        const QRectF r = QRectF(box).adjusted(box.width() * 0.12, box.height() * 0.2, -box.width() * 0.12,
                                              -box.height() * 0.2);
        QColor line = palette.color(QPalette::Mid);
        p->setPen(QPen(line, 1.5));
        p->setBrush(palette.color(QPalette::Base).darker(104));
        p->drawRoundedRect(r, 3, 3);
        if (failed) {
            p->drawLine(r.topLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomLeft());
            return;
        }
        QPainterPath hills;
        hills.moveTo(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.15);
        hills.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.45);
        hills.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.65);
        hills.lineTo(r.left() + r.width() * 0.7, r.top() + r.height() * 0.5);
        hills.lineTo(r.right() - r.width() * 0.1, r.bottom() - r.height() * 0.15);
        hills.closeSubpath();
        p->setBrush(line);
        p->setPen(Qt::NoPen);
        p->drawPath(hills);
        const double sun = r.height() * 0.16;
        p->drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.28), sun / 2, sun / 2);
    }

    ThumbnailList *view_;
    ThumbnailModel *model_;
};

} // namespace

// The model is parented to the view, and the view's destruction deletes it.
ThumbnailList::ThumbnailList(QWidget *parent) : QListView(parent), model_(new ThumbnailModel(this))
{
    // Icon mode with static items in grid cells of one size: the layout takes linear time for
    // thousands of entries, and entries never move under the user's hand.
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setDragEnabled(false);
    setUniformItemSizes(true);
    // Layout runs in batches of 2000 entries, so long lists do not block the event loop in one
    // pass.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Wrapping fits the cells to the width, so only vertical scrolling is needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(model_);
    setItemDelegate(new ThumbnailDelegate(this, model_));
    updateGrid();

    // Only a non-empty selection is reported; clearing the selection emits nothing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int i = selectedIndex();
        if (i >= 0)
            emit itemSelected(i);
    });
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex &i) { emit itemDoubleClicked(i.row()); });
    // Only vertical scrolling releases pictures and cancels requests.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailList::onScrolled);
}

ThumbnailList::~ThumbnailList()
{
    // Cancelled before the model goes, so the loader keeps no requests owned by it.
    model_->loader()->cancelPending(model_);
}

void ThumbnailList::setLoader(ThumbnailLoader *loader)
{
    model_->setLoader(loader);
    viewport()->update();
}

ThumbnailLoader *ThumbnailList::loader() const
{
    return model_->loader();
}

void ThumbnailList::updateGrid()
{
    // The grid gets room for a caption line only while captions are shown.
    const int textHeight = captions_ ? fontMetrics().height() + CaptionGap : 0;
    setIconSize(QSize(side_, side_));
    // For example, side 96 with captions off gives a cell 96+8+4 = 108 wide and 96+8 = 104 high.
    setGridSize(QSize(side_ + 2 * CellPadding + 4, side_ + 2 * CellPadding + textHeight));
    // Thumbnails are requested in device pixels, rounded up: side 96 at ratio 1.5 asks for 144.
    model_->setRequestSide(std::max(1, int(std::ceil(side_ * devicePixelRatioF()))));
}

void ThumbnailList::setThumbSize(int side)
{
    // The side is clamped to 8..1024. Keeping the same size returns early, so nothing is reloaded.
    side = std::clamp(side, 8, 1024);
    if (side == side_)
        return;
    side_ = side;
    // Resetting first drops pending requests. Results already under way for the old side are
    // rejected in delivered because their side differs from the new one set by updateGrid.
    model_->resetThumbnails();
    updateGrid();
    viewport()->update();
}

int ThumbnailList::thumbSize() const
{
    return side_;
}

int ThumbnailList::count() const
{
    return model_->rowCount();
}

int ThumbnailList::appendFile(const QString &path, const QString &caption)
{
    ThumbnailModel::Item item;
    item.path = path;
    item.caption = caption;
    return model_->append(std::move(item));
}

int ThumbnailList::appendImage(const QImage &image, const QString &caption, const QString &fileName)
{
    ThumbnailModel::Item item;
    item.own = image;
    item.originalSize = image.size();
    item.caption = caption;
    item.path = fileName;
    // With its own image marked Ready, this entry is never sent to the loader.
    item.state = ThumbnailModel::State::Ready;
    return model_->append(std::move(item));
}

int ThumbnailList::appendFiles(const QStringList &paths, const QStringList &captions)
{
    std::vector<ThumbnailModel::Item> items(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        items[size_t(i)].path = paths[i];
        // Entries beyond the captions list get an empty caption.
        items[size_t(i)].caption = i < captions.size() ? captions[i] : QString();
    }
    // The row of the first new entry is returned; with an empty list this is the current count.
    const int first = count();
    model_->appendMany(std::move(items));
    return first;
}

void ThumbnailList::removeAt(int index)
{
    model_->removeAt(index);
}

void ThumbnailList::removeIndexes(const QList<int> &indexes)
{
    model_->removeMany(indexes);
}

void ThumbnailList::clear()
{
    model_->clear();
}

QString ThumbnailList::fileName(int index) const
{
    const auto *it = model_->item(index);
    return it ? it->path : QString();
}

QString ThumbnailList::caption(int index) const
{
    const auto *it = model_->item(index);
    return it ? it->caption : QString();
}

void ThumbnailList::setCaption(int index, const QString &caption)
{
    model_->setCaption(index, caption);
}

void ThumbnailList::setCaptionsVisible(bool visible)
{
    if (visible == captions_)
        return;
    captions_ = visible;
    updateGrid();
    viewport()->update();
}

bool ThumbnailList::captionsVisible() const
{
    return captions_;
}

int ThumbnailList::selectedIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    // With single selection there is at most one row; -1 means none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ThumbnailList::setSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex i = model_->index(index);
    // The row also becomes the current index, so keyboard navigation continues from it.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

QSize ThumbnailList::imageSize(int index) const
{
    const auto *it = model_->item(index);
    return it ? it->originalSize : QSize();
}

bool ThumbnailList::thumbnailLoaded(int index) const
{
    const auto *it = model_->item(index);
    // Failed counts as loaded, because no further picture will come for that row.
    return it && (it->state == ThumbnailModel::State::Ready || it->state == ThumbnailModel::State::Failed);
}

bool ThumbnailList::thumbnailFailed(int index) const
{
    const auto *it = model_->item(index);
    return it && it->state == ThumbnailModel::State::Failed;
}

QImage ThumbnailList::thumbnail(int index) const
{
    return model_->peek(index);
}

void ThumbnailList::setDragSource(int dragSourceId)
{
    dragSourceId_ = dragSourceId;
    // A negative id turns dragging off.
    setDragEnabled(dragSourceId >= 0);
}

int ThumbnailList::dragSource() const
{
    return dragSourceId_;
}

void ThumbnailList::setAcceptFileDrops(bool accept)
{
    acceptFileDrops_ = accept;
    setAcceptDrops(accept);
    // Item views receive drops on their viewport, so both widgets must accept drops.
    viewport()->setAcceptDrops(accept);
}

void ThumbnailList::onScrolled()
{
    // The viewport's own rect is in the same coordinates as the visualRect calls in scrolled.
    model_->scrolled(viewport()->rect());
}

void ThumbnailList::startDrag(Qt::DropActions supportedActions)
{
    const int index = selectedIndex();
    if (dragSourceId_ < 0 || index < 0)
        return;
    auto *mime = new QMimeData;
    // The payload is the source id and the row separated by a space, for example "3 12" for row 12
    // of source 3.
    mime->setData(QString::fromLatin1(ItemMimeType),
                  QStringLiteral("%1 %2").arg(dragSourceId_).arg(index).toUtf8());
    // A picture file goes along by name too: views that take files (the result viewer) take it.
    if (const QString file = fileName(index); !file.isEmpty())
        mime->setUrls({QUrl::fromLocalFile(file)});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage image = thumbnail(index);
    if (!image.isNull())
        drag->setPixmap(
            QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The offered actions are used when they include copy or move; otherwise only copy is offered.
    // Copy is the default either way.
    drag->exec(supportedActions & (Qt::CopyAction | Qt::MoveAction) ? supportedActions : Qt::CopyAction,
               Qt::CopyAction);
}

void ThumbnailList::dragEnterEvent(QDragEnterEvent *event)
{
    // An entry dragged out of this list and back is no file to add.
    if (acceptFileDrops_ && event->mimeData()->hasUrls() && event->source() != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ThumbnailList::dragMoveEvent(QDragMoveEvent *event)
{
    // The same test runs on every move, so the cursor keeps showing acceptance over the viewport.
    if (acceptFileDrops_ && event->mimeData()->hasUrls() && event->source() != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ThumbnailList::dropEvent(QDropEvent *event)
{
    // The list adds nothing itself; it only announces the URLs through filesDropped.
    if (!acceptFileDrops_ || !event->mimeData()->hasUrls() || event->source() == this) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(event->mimeData()->urls());
}

} // namespace mtv
