/*
 * Drives a folder tree and a two-view folder listing over two QFileSystemModel instances: one
 * holds only folders for the tree, the other holds folders and masked files for the details and
 * thumbnail views, which share one selection model. Every change of folder goes through
 * showFolder. It normalizes the path, drops the thumbnail delegate's pending work and reroots both
 * file views. For changes made outside the tree, it keeps the tree scrolled to the folder while
 * rows load, until the user scrolls, clicks or types there. The thumbnail delegate asks the shared
 * loader for pictures lazily as cells are painted, tracks each request by ticket and repaints a
 * cell when its result arrives.
 */
#include "library/ui/ExplorerBrowser.h"

#include "common/Folders.h"
#include "common/Functions.h"
#include "common/ThumbnailLoader.h"
#include "library/FolderListing.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace mtv {

namespace {
// Edge of the square box each thumbnail is fitted into; the grid size and all paint geometry below
// are derived from it.
constexpr int ExplorerThumbSide = 96;
}

// Paints the thumbnail view of the explorer: pictures come from the shared thumbnail loader as
// their cells are painted, folders keep the system's folder icon.
class ExplorerThumbDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the view, so Qt deletes it together with the view.
    ExplorerThumbDelegate(QListView *view, QFileSystemModel *model)
        : QStyledItemDelegate(view), view_(view), model_(model), loader_(&ThumbnailLoader::shared())
    {
        connect(loader_, &ThumbnailLoader::loaded, this,
                [this](quintptr owner, quint64 ticket, const ThumbnailResult &r) {
                    // Results for every owner arrive on the same signal; only those tagged with
                    // this delegate's address are taken, the rest are ignored.
                    if (owner == quintptr(this))
                        delivered(ticket, r);
                });
    }
    // Requests are made in this delegate's name, so they are withdrawn before it goes.
    ~ExplorerThumbDelegate() override { loader_->cancelPending(this); }

    // Another folder: nothing asked for so far is wanted any longer.
    void reset()
    {
        loader_->cancelPending(this);
        // All bookkeeping is keyed by full path or ticket of the old folder; after clearing, the
        // new folder's cells are requested afresh as they are painted.
        tickets_.clear();
        requested_.clear();
        keys_.clear();
        failed_.clear();
    }

    // Scrolling: requests for cells no longer in sight go; painting asks again for what is.
    void scrolled()
    {
        // cancelPending hands back the tickets it withdrew; each is mapped back to its path and
        // removed from requested_, so the next paint of a cell still in sight may request it
        // again.
        for (quint64 t : loader_->cancelPending(this))
            requested_.remove(tickets_.take(t));
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every cell is exactly the grid size, in line with setUniformItemSizes in the
        // constructor.
        return view_->gridSize();
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect cell = option.rect;
        // The box is centred horizontally and 4 px from the top: with a 112-px cell (96 + 16) it
        // starts 8 px in from the left.
        const QRect box(cell.left() + (cell.width() - ExplorerThumbSide) / 2, cell.top() + 4,
                        ExplorerThumbSide, ExplorerThumbSide);
        p->save();
        if (option.state & QStyle::State_Selected)
            p->fillRect(cell.adjusted(1, 1, -1, -1), option.palette.color(QPalette::Highlight).lighter(150));
        const QString path = model_->filePath(index);
        if (model_->isDir(index)) {
            const QIcon icon = model_->fileIcon(index);
            // The folder icon takes the inner 64 x 64 of the 96-px box, 16 px in from each side.
            icon.paint(p, box.adjusted(16, 16, -16, -16));
        } else {
            const QImage image = thumbnail(path);
            if (!image.isNull()) {
                // Larger pictures are scaled down keeping aspect ratio, smaller ones are drawn at
                // their own size and never enlarged: a 200 x 100 image is drawn 96 x 48, 24 px
                // below the box top; a 50 x 40 one is drawn 50 x 40, centred.
                const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
                const QSizeF drawn = image.width() <= box.width() && image.height() <= box.height()
                                         ? QSizeF(image.size())
                                         : shown;
                p->setRenderHint(QPainter::SmoothPixmapTransform);
                p->drawImage(QRectF(box.left() + (box.width() - drawn.width()) / 2.0,
                                    box.top() + (box.height() - drawn.height()) / 2.0, drawn.width(),
                                    drawn.height()),
                             image);
            } else {
                p->setPen(option.palette.color(QPalette::Mid));
                // Placeholder outline, 72 x 56 inside the box, shown while a thumbnail is pending
                // and for a file whose load failed.
                p->drawRect(box.adjusted(12, 20, -12, -20));
            }
        }
        // The name line sits 3 px below the box, one font line tall and 2 px in from the cell's
        // sides; eliding in the middle keeps both ends of the name.
        const QRect text(cell.left() + 2, box.bottom() + 3, cell.width() - 4, option.fontMetrics.height());
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(model_->fileName(index), Qt::ElideMiddle, text.width()));
        p->restore();
    }

private:
    // Returns the cached image when the loader still holds it, otherwise an empty image. It files
    // at most one request per path until that request is delivered or cancelled. A failed path is
    // not asked for again until reset. The method is const because paint is, hence the mutable
    // members.
    QImage thumbnail(const QString &path) const
    {
        auto key = keys_.constFind(path);
        if (key != keys_.constEnd()) {
            const QImage cached = loader_->lookup(*key);
            if (!cached.isNull())
                return cached;
            // A known key whose image the loader no longer has is dropped, so the request below
            // goes out again.
            keys_.remove(path); // evicted: ask again
        }
        if (!failed_.contains(path) && !requested_.contains(path)) {
            // Tickets start at 1 and only grow, so each request of this delegate has its own.
            const quint64 ticket = next_++;
            tickets_.insert(ticket, path);
            requested_.insert(path);
            loader_->request(this, ticket, path, ExplorerThumbSide);
        }
        return {};
    }

    void delivered(quint64 ticket, const ThumbnailResult &r)
    {
        // A ticket unknown here, such as one cleared by reset before its result came, yields an
        // empty path and the result is dropped.
        const QString path = tickets_.take(ticket);
        if (path.isEmpty())
            return;
        requested_.remove(path);
        if (r.ok())
            keys_.insert(path, r.key);
        else
            failed_.insert(path);
        // Only the delivered file's cell is repainted; its next paint finds the key or the
        // failure.
        view_->update(model_->index(path));
    }

    QListView *view_;
    QFileSystemModel *model_;
    ThumbnailLoader *loader_;
    mutable QHash<quint64, QString> tickets_;
    mutable QSet<QString> requested_;
    mutable QHash<QString, ThumbnailKey> keys_;
    // Not mutable: only delivered, which is not const, writes it.
    QSet<QString> failed_;
    mutable quint64 next_ = 1;
};

ExplorerBrowser::ExplorerBrowser(QTreeView *tree, QTreeView *details, QListView *thumbs,
                                 QStackedWidget *stack, QObject *parent)
    : QObject(parent), tree_(tree), details_(details), thumbs_(thumbs), stack_(stack),
      folders_(new QFileSystemModel(this)), files_(new QFileSystemModel(this))
{
    // The tree's model lists directories only, rooted at the file system root, so the whole
    // hierarchy can be browsed.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setReadOnly(true);
    folders_->setRootPath(QDir::rootPath());
    tree_->setModel(folders_);
    // Only the name column stays visible in the tree.
    for (int c = 1; c < folders_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->setHeaderHidden(true);

    // Folders are always listed; the mask applies to files only and hides what it does not match.
    files_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    files_->setNameFilters(ExplorerFilePatterns());
    // Files the mask does not match are hidden, not shown disabled.
    files_->setNameFilterDisables(false);
    files_->setReadOnly(true);

    details_->setModel(files_);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setSortingEnabled(true);
    details_->sortByColumn(0, Qt::AscendingOrder);
    details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    details_->header()->setStretchLastSection(false);

    thumbs_->setModel(files_);
    // Both views use the details view's selection model, so a selection survives switching views
    // and the readers below need consult only that one model.
    thumbs_->setSelectionModel(details_->selectionModel());
    thumbs_->setViewMode(QListView::IconMode);
    thumbs_->setMovement(QListView::Static);
    thumbs_->setResizeMode(QListView::Adjust);
    thumbs_->setUniformItemSizes(true);
    thumbs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    thumbs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each grid cell is the box plus 8 px on either side. In height it holds the box, 8 px of
    // margin, one text line and 4 px more: with a 16-px font, 112 x 124.
    thumbs_->setGridSize(
        QSize(ExplorerThumbSide + 16, ExplorerThumbSide + 8 + thumbs_->fontMetrics().height() + 4));
    thumbDelegate_ = new ExplorerThumbDelegate(thumbs_, files_);
    thumbs_->setItemDelegate(thumbDelegate_);
    // Any scroll withdraws the outstanding requests; cells still in sight ask again when
    // repainted.
    connect(thumbs_->verticalScrollBar(), &QScrollBar::valueChanged, thumbDelegate_,
            [this] { thumbDelegate_->scrolled(); });
    // The details view is the one shown at first.
    stack_->setCurrentWidget(details_);

    // Rows arriving above the current folder push it down: keep it in view
    // while the folders on its way are being read, until the user takes over.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // Rows inserted above the target move it, so each loaded folder on the way to path_, or
        // path_ itself, scrolls again. Comparing both paths with a trailing separator keeps a
        // sibling such as /photos2 from matching /photos.
        if (followPath_ && (path_.startsWith(WithSeparator(loaded)) || WithSeparator(loaded) == path_))
            scrollTreeToPath();
    });
    tree_->installEventFilter(this);
    // The viewport is kept for comparison in eventFilter, since clicks go to it and not to the
    // tree.
    treeViewport_ = tree_->viewport();
    treeViewport_->installEventFilter(this);
    // Wheel, scroll bar drag, arrows and pages all come through the bars' actions.
    for (QScrollBar *bar : {tree_->verticalScrollBar(), tree_->horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { followPath_ = false; });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) {
                // FromTree: the user is already looking at the tree, so it is neither scrolled nor
                // reselected.
                if (i.isValid())
                    showFolder(folders_->filePath(i), true, FromTree);
            });
    auto open = [this](const QModelIndex &i) {
        // Double-clicking a folder in either file view opens it; double-clicking a file does
        // nothing here.
        if (files_->isDir(i))
            setPath(files_->filePath(i));
    };
    connect(details_, &QAbstractItemView::doubleClicked, this, open);
    connect(thumbs_, &QAbstractItemView::doubleClicked, this, open);
    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExplorerBrowser::selectionChanged);
}

void ExplorerBrowser::scrollTreeToPath()
{
    // The index is invalid while the folder's rows have not been read yet; the directoryLoaded
    // handler calls this again when they are.
    const QModelIndex inTree = folders_->index(path_);
    if (inTree.isValid())
        tree_->scrollTo(inTree, QAbstractItemView::PositionAtCenter);
}

bool ExplorerBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll waits for a zero-delay timer, run after the Show event has been handled;
    // followPath_ is checked again because the user may have clicked in between.
    if (watched == tree_ && event->type() == QEvent::Show && followPath_)
        QTimer::singleShot(0, this, [this] {
            if (followPath_)
                scrollTreeToPath();
        });
    // A click or a key in the tree: the user is there, the tree stays where it is. (The
    // viewport is compared by its address: it still sends events while the tree is destroyed.)
    if ((watched == treeViewport_ && event->type() == QEvent::MouseButtonPress) ||
        (watched == tree_ && event->type() == QEvent::KeyPress))
        followPath_ = false;
    // The column headers come from Qt's translations: ask the views to read them again.
    if (watched == tree_ && event->type() == QEvent::LanguageChange)
        emit files_->headerDataChanged(Qt::Horizontal, 0, files_->columnCount() - 1);
    // Always false: every event still reaches its target.
    return false;
}

QString ExplorerBrowser::path() const
{
    return path_;
}

void ExplorerBrowser::setPath(const QString &folder)
{
    showFolder(folder, true, FromOutside);
}

void ExplorerBrowser::showFolder(const QString &folder, bool announce, Origin origin)
{
    if (folder.isEmpty())
        return;
    // Relative parts, "." and ".." are resolved and a separator appended, e.g.
    // "/home/u/Pics/../Photos" becomes "/home/u/Photos/".
    const QString clean = WithSeparator(QDir::cleanPath(QDir(folder).absolutePath()));
    // The same folder changes nothing and announces nothing; refresh clears path_ to get past this
    // check.
    if (clean == path_)
        return;
    path_ = clean;
    // Pending thumbnail work is dropped before the views are rerooted.
    thumbDelegate_->reset();
    const QModelIndex root = files_->setRootPath(path_);
    details_->setRootIndex(root);
    thumbs_->setRootIndex(root);
    details_->selectionModel()->clearSelection();

    // A folder chosen in the tree is where the user looks; one chosen elsewhere
    // is brought into view, and kept there while the tree reads its way to it.
    followPath_ = origin == FromOutside;
    const QModelIndex inTree = folders_->index(path_);
    if (inTree.isValid() && origin == FromOutside) {
        // Moving the tree's current item here must not run the currentChanged handler.
        const QSignalBlocker block(tree_->selectionModel());
        tree_->setCurrentIndex(inTree);
    }
    if (followPath_)
        scrollTreeToPath();
    if (announce)
        emit pathChanged(path_);
}

void ExplorerBrowser::refresh()
{
    const QString current = path_;
    path_.clear();
    // Not announced, since the folder is the same, and treated as FromOutside so the tree follows
    // it again.
    showFolder(current, false, FromOutside);
}

QStringList ExplorerBrowser::items() const
{
    return ExplorerItems(path_);
}

QStringList ExplorerBrowser::selectedPaths() const
{
    QStringList out;
    // One index per selected row, whatever the column, taken from the shared selection model.
    for (const QModelIndex &i : details_->selectionModel()->selectedRows(0))
        out << files_->filePath(i);
    return out;
}

int ExplorerBrowser::selectedIndex() const
{
    const QItemSelectionModel *sel = details_->selectionModel();
    QModelIndex pick = sel->currentIndex();
    // The current item is preferred when it is itself selected; otherwise the first selected row,
    // and -1 when nothing is selected.
    if (!pick.isValid() || !sel->isSelected(pick)) {
        const QModelIndexList rows = sel->selectedRows(0);
        if (rows.isEmpty())
            return -1;
        pick = rows.first();
    }
    // Column 0 is taken because the current index may sit in another column of the details view;
    // indexOf gives -1 when the file is not in items().
    return int(items().indexOf(files_->filePath(pick.siblingAtColumn(0))));
}

bool ExplorerBrowser::thumbnailView() const
{
    return stack_->currentWidget() == thumbs_;
}

void ExplorerBrowser::setThumbnailView(bool on)
{
    // The cast gives both branches of ?: one type.
    stack_->setCurrentWidget(on ? static_cast<QWidget *>(thumbs_) : details_);
}

QWidget *ExplorerBrowser::currentView() const
{
    return stack_->currentWidget();
}

} // namespace mtv
