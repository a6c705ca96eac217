/*
 * Connects the Add page and library page widgets, found by object name under a root widget, to the
 * library operations and keeps a shared LibraryState in step. Two ViewPictures adapters present
 * the library list and the photos list to those operations. Each button handler edits them, then
 * ends in Epilogue or ShrinkAmount, which set the counts, emit the amount and status signals and
 * mark the library modified. Saved libraries sit in a combo box; opening one goes through
 * MayReplaceLibrary while changes are unsaved, then ShowLibraryLines fills both lists. Explorer
 * path and selection changes update a count label and may ask for a preview.
 */
#include "library/ui/LibraryController.h"

#include "common/Folders.h"
#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "library/FolderListing.h"
#include "library/LibraryFiles.h"
#include "library/LibraryOperations.h"
#include "library/LibraryState.h"
#include "library/PictureDetails.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/VideoDetails.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPainter>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <exception>

namespace mtv {

Q_LOGGING_CATEGORY(lcLibrary, "montavigo.library")

namespace {

// A thumbnail list seen by the library operations.
class ViewPictures final : public PictureList {
public:
    // Every member checks view_, so a missing widget reads as an empty list and edits to it are
    // ignored.
    explicit ViewPictures(ThumbnailList *view) : view_(view) {}
    int count() const override { return view_ ? view_->count() : 0; }
    QString fileName(int index) const override { return view_ ? view_->fileName(index) : QString(); }
    void append(const QString &path, const QString &caption) override
    {
        if (view_)
            view_->appendFile(path, caption);
    }
    void appendMany(const QStringList &paths, const QStringList &captions) override
    {
        if (view_)
            view_->appendFiles(paths, captions);
    }
    void removeAt(int index) override
    {
        if (view_)
            view_->removeAt(index);
    }
    void removeMany(QList<int> indexes) override
    {
        if (view_)
            view_->removeIndexes(indexes);
    }
    void clear() override
    {
        if (view_)
            view_->clear();
    }
    QString caption(int index) const override { return view_ ? view_->caption(index) : QString(); }
    void setCaption(int index, const QString &caption) override
    {
        if (view_)
            view_->setCaption(index, caption);
    }

private:
    ThumbnailList *view_;
};

// Captions are bare file names, one per path, in the same order.
QStringList FileNamesOf(const QStringList &paths)
{
    QStringList out;
    out.reserve(paths.size());
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

// Counted("Items", 5) gives "Items: 5"; Pair(3, 7) gives "3/7".
QString Counted(const QString &text, int n)
{
    return QStringLiteral("%1: %2").arg(text).arg(n);
}
QString Pair(int a, int b)
{
    return QStringLiteral("%1/%2").arg(a).arg(b);
}
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The toggle's picture while the explorer shows thumbnails: a list, to go back to details.
QIcon DetailsToggleIcon()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at scale 2 on the 48-px pixmap, i.e. on a 24-unit grid: three rows 6.6 units apart,
    // each a square bullet and a bar, the first bullet in its own colour.
    p.scale(2, 2);
    for (int row = 0; row < 3; ++row) {
        const qreal y = 4 + row * 6.6;
        p.setBrush(row == 0 ? QColor(0x1F, 0x6F, 0xB8) : QColor(0x34, 0x49, 0x5E));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(3, y, 4.4, 4.4), 1, 1);
        p.drawRoundedRect(QRectF(9.2, y + 0.9, 12, 2.6), 1, 1);
    }
    return QIcon(pm);
}

} // namespace

LibraryController::LibraryController(QWidget *root, LibraryState &state, Folders &folders,
                                     std::function<bool()> mainFormReady, QObject *parent)
    : QObject(parent), root_(root), state_(state), folders_(folders), mainFormReady_(std::move(mainFormReady))
{
    // Either list may be absent (null); the adapters and the checks below cope with that.
    libraryView_ = root_->findChild<ThumbnailList *>(QStringLiteral("MultiLibrary"));
    photosView_ = root_->findChild<ThumbnailList *>(QStringLiteral("MultiPhoto"));
    library_ = std::make_unique<ViewPictures>(libraryView_);
    photos_ = std::make_unique<ViewPictures>(photosView_);
    libraries_ = find<QComboBox>("CBLibraries");

    auto *tree = find<QTreeView>("ExplorerTree");
    auto *details = find<QTreeView>("ExplorerDetails");
    auto *thumbs = find<QListView>("ExplorerList");
    auto *stack = find<QStackedWidget>("ExplorerBrowser");
    // The explorer exists only when all four widgets are found; every later use checks explorer_.
    if (tree && details && thumbs && stack) {
        explorer_ = new ExplorerBrowser(tree, details, thumbs, stack, this);
        // The explorer starts at the Desktop; that first folder is not a change of the user's.
        explorer_->setPath(folders_.DesktopFolder);
        // Connected after the first setPath, so that call's pathChanged reaches no handler here.
        connect(explorer_, &ExplorerBrowser::pathChanged, this,
                &LibraryController::ExplorerBrowserPathChanged);
        connect(explorer_, &ExplorerBrowser::selectionChanged, this,
                &LibraryController::ExplorerBrowserSelectionChanged);
    }

    // The five operations share one slot, which picks the operation by the sender's object name.
    for (const char *name : {"AddfileBtn", "AddfolderBtn", "RemovefolderBtn", "ReplaceallBtn", "RandomBtn"})
        if (auto *b = find<QAbstractButton>(name))
            connect(b, &QAbstractButton::clicked, this, &LibraryController::ModifyFolders);
    if (auto *b = find<QAbstractButton>("ThumbBtn"))
        connect(b, &QAbstractButton::clicked, this, &LibraryController::ThumbBtnClick);
    if (auto *b = find<QAbstractButton>("SaveLibBtn"))
        connect(b, &QAbstractButton::clicked, this, &LibraryController::SaveLibrary);
    if (auto *b = find<QAbstractButton>("RomLibBtn"))
        connect(b, &QAbstractButton::clicked, this, &LibraryController::RemoveLibrary);
    if (auto *s = find<QAbstractSlider>("LibThumbSize"))
        connect(s, &QAbstractSlider::valueChanged, this, &LibraryController::ThumbSizeChange);
    // A choice from the list opens, even of the entry shown: the box shows the first
    // library from the start without opening it. Code that changes the entry opens nothing.
    if (libraries_)
        connect(libraries_, &QComboBox::activated, this, &LibraryController::CBLibrariesChange);
    if (auto *a = root_->findChild<QAction *>(QStringLiteral("Deleteimg1")))
        connect(a, &QAction::triggered, this, &LibraryController::DeleteImage);
    video_ = new VideoDetails(
        root_, state_, [this] { return library_->count(); }, this);
    connect(video_, &VideoDetails::amountChanged, this, &LibraryController::amountChanged);
    connect(video_, &VideoDetails::amountLabelChanged, this, &LibraryController::amountLabelChanged);
    connect(video_, &VideoDetails::statusText, this, &LibraryController::statusText);
    connect(this, &LibraryController::videoSelected, video_,
            [this](const QString &path, int) { video_->ShowVideo(path); });
    if (libraryView_) {
        libraryView_->setAcceptFileDrops(true);
        connect(libraryView_, &ThumbnailList::filesDropped, this, &LibraryController::DropFiles);
        connect(libraryView_, &ThumbnailList::itemSelected, this, &LibraryController::LibraryPictSelect);
    }
    // Applies the slider's starting value to the library list once.
    ThumbSizeChange();
}

LibraryController::~LibraryController() = default;

int LibraryController::libraryCount() const
{
    return library_->count();
}

template <typename T> T *LibraryController::find(const char *name) const
{
    return root_->findChild<T *>(QString::fromLatin1(name));
}

void LibraryController::setLabel(const char *name, const QString &text) const
{
    if (auto *l = find<QLabel>(name))
        l->setText(text);
}

QString LibraryController::explorerFolderText() const
{
    if (!explorer_)
        return {};
    const QString p = explorer_->path();
    // Drops the trailing separator except for the root: "/home/u/" gives "/home/u", "/" stays "/".
    return p.size() > 1 && p.endsWith(QLatin1Char('/')) ? p.chopped(1) : p;
}

QStringList LibraryController::explorerItems(bool fresh)
{
    if (!explorer_)
        return {};
    // The listing is cached per folder: fresh forces a new read, otherwise it is read only when
    // the folder has changed.
    if (fresh || itemsCacheFolder_ != explorer_->path()) {
        itemsCacheFolder_ = explorer_->path();
        itemsCache_ = explorer_->items();
    }
    return itemsCache_;
}

// ---- The five operations ----

void LibraryController::ModifyFolders()
{
    // Without a sender, e.g. a direct call, the name is empty and no operation runs.
    const QString who = sender() ? sender()->objectName() : QString();
    // One guard for each operation: an error stops it quietly and keeps what was done.
    try {
        if (who == QLatin1String("AddfileBtn"))
            AddFile();
        else if (who == QLatin1String("AddfolderBtn"))
            AddFolder();
        else if (who == QLatin1String("RemovefolderBtn"))
            RemoveFolder();
        else if (who == QLatin1String("ReplaceallBtn"))
            ReplaceAll();
        else if (who == QLatin1String("RandomBtn"))
            RandomSelect();
    } catch (const std::exception &e) {
        qCWarning(lcLibrary) << who << "stopped:" << e.what();
    }
}

// The shared add step on both views, as Add file and Random select use it.
void LibraryController::AddToLibraryAndPhotos(const QString &path)
{
    AddPictureFile(*library_, path);
    AddPictureFile(*photos_, path);
    // AvailableCount follows the library after each single add.
    state_.AvailableCount = library_->count();
}

void LibraryController::AddFile()
{
    const QStringList selected = explorer_ ? explorer_->selectedPaths() : QStringList();
    QString last;
    for (const QString &path : selected) {
        AddToLibraryAndPhotos(path);
        last = path;
    }
    if (libraryView_)
        libraryView_->scrollToTop();
    // last is the final selected path, or empty when nothing was selected; the line is logged
    // either way.
    LogActivity(iact(105) + QStringLiteral(": ") + last);
    // Duplicates are removed after all adds, and only once the main form is ready.
    RemoveDuplicates();
    Epilogue();
}

void LibraryController::AddFolder()
{
    const QString folder = explorer_ ? explorer_->path() : QString();
    const QStringList files = FolderFiles(folder, AcceptedExtensionList());
    const QStringList captions = FileNamesOf(files);
    library_->appendMany(files, captions);
    photos_->appendMany(files, captions);
    // Here duplicates are removed before the count is taken.
    RemoveDuplicates();
    state_.AvailableCount = library_->count();
    LogActivity(iact(106) + QStringLiteral(": ") + explorerFolderText());
    if (photosView_)
        photosView_->scrollToTop();
    Epilogue();
}

void LibraryController::RemoveFolder()
{
    // Uses a fresh listing of the explorer's folder, subfolders included, to match the entries to
    // remove.
    RemoveMatchingEntries(*library_, *photos_, explorerItems(true));
    Epilogue();
}

void LibraryController::ReplaceAll()
{
    // Both lists are emptied first, so the folder's files replace the library; unlike Add folder,
    // no duplicate pass runs.
    photos_->clear();
    library_->clear();
    const QString folder = explorer_ ? explorer_->path() : QString();
    const QStringList files = FolderFiles(folder, AcceptedExtensionList());
    const QStringList captions = FileNamesOf(files);
    library_->appendMany(files, captions);
    photos_->appendMany(files, captions);
    if (photosView_)
        photosView_->scrollToTop();
    state_.AvailableCount = library_->count();
    LogActivity(iact(107) + QStringLiteral(": ") + explorerFolderText());
    Epilogue();
}

void LibraryController::RandomSelect()
{
    const QStringList items = explorerItems(true);
    QString last;
    // Ten draws from the same listing, so a file may be drawn more than once; an empty folder
    // makes no draw and logs an empty name.
    for (int draw = 0; draw < 10 && !items.isEmpty(); ++draw) {
        const QString path = items.at(Random(int(items.size())));
        AddToLibraryAndPhotos(path);
        last = path;
    }
    if (libraryView_)
        libraryView_->scrollToTop();
    emit statusText(Counted(iact(66), library_->count()));
    LogActivity(iact(105) + QStringLiteral(": ") + last);
    RemoveDuplicates();
    Epilogue();
}

void LibraryController::RemoveDuplicates()
{
    // With no readiness callback, or one answering false, duplicates stay until a later call.
    if (!mainFormReady_ || !mainFormReady_())
        return;
    RemoveDuplicateEntries(*library_, *photos_);
    emit statusText(Counted(iact(66), library_->count()));
}

void LibraryController::Epilogue()
{
    const int n = library_->count();
    // Both the available and used amounts are set to the full library: with 40 entries,
    // amountChanged(40, 40) and the label "40/40".
    state_.AvailableCount = n;
    state_.UseCount = n;
    emit amountChanged(n, n);
    emit amountLabelChanged(Pair(n, n));
    emit statusText(Counted(iact(66), n));
    LogActivity(Counted(iact(108), n));
    setModified(true);
}

void LibraryController::ShrinkAmount()
{
    const int n = library_->count();
    state_.AvailableCount = n;
    // -1 as the second amount, and UseCount is only lowered: with UseCount 30 and 25 entries it
    // becomes 25, with UseCount 10 it stays 10.
    emit amountChanged(n, -1);
    if (state_.UseCount > n)
        state_.UseCount = n;
}

// ---- Drop and Delete image ----

void LibraryController::DropFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // A drop with no local file changes nothing.
    if (paths.isEmpty())
        return;
    try {
        // A drop replaces the library list; the photos list is not touched.
        library_->clear();
        for (QString path : paths) {
            // Trailing separators are cut, keeping a lone "/".
            while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
                path.chop(1);
            // A path with an extension is taken as a file; one without is read as a folder with
            // the mask's extensions.
            if (!PathExtension(path).isEmpty()) {
                if (!PassesDropFilter(path))
                    continue;
                if (!IsVideoPath(path) && !IsDecodablePicture(path)) {
                    // One warning per undecodable file; the rest of the drop goes on.
                    UserPrompts::instance().warning(iact(62));
                    continue;
                }
                library_->append(path, QFileInfo(path).fileName());
            } else {
                const QStringList files = FolderFiles(path, MaskExtensionList());
                library_->appendMany(files, FileNamesOf(files));
            }
        }
    } catch (const std::exception &e) {
        // The loop stops at the error, but entries appended so far stay and the updates below
        // still run.
        qCWarning(lcLibrary) << "drop stopped:" << e.what();
    }
    // The state's file list is taken from the list as it stands after the drop.
    state_.LibraryFileList = EntryFileNames(*library_);
    const int n = library_->count();
    emit statusText(Counted(iact(63), n));
    setModified(true);
    ShrinkAmount();
    if (libraryView_)
        libraryView_->scrollToTop();
    emit amountLabelChanged(Pair(n, n));
}

void LibraryController::DeleteImage()
{
    // -1 when there is no list or no selected entry.
    const int index = libraryView_ ? libraryView_->selectedIndex() : -1;
    if (index < 0)
        return;
    library_->removeAt(index);
    state_.LibraryFileList = EntryFileNames(*library_);
    const int n = library_->count();
    emit statusText(Counted(iact(22), n));
    setModified(true);
    ShrinkAmount();
    // The list is known to exist here, since a valid index came from it.
    libraryView_->scrollToTop();
    emit amountLabelChanged(Pair(n, n));
}

// ---- Explorer ----

void LibraryController::ExplorerBrowserPathChanged()
{
    if (!explorer_)
        return;
    // The picture folder follows the explorer's folder.
    folders_.PictureFolder = explorer_->path();
    const QStringList items = explorerItems(true);
    // Sub-folders are listed too, but they are not pictures, and neither is a file
    // whose name matches but whose content no picture reader takes (judged from its
    // header, as every load judges it). Videos count as the sources they are.
    int pictures = 0;
    int firstPicture = -1;
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items[i];
        // Folders and files no reader decodes are skipped; firstPicture indexes the full listing:
        // for [folder A, folder B, c.jpg], pictures is 1 and firstPicture 2.
        if (QFileInfo(item).isDir() || !(IsVideoPath(item) || IsDecodablePicture(item)))
            continue;
        ++pictures;
        if (firstPicture < 0)
            firstPicture = i;
    }
    setLabel("Label4", QStringLiteral("%1 %2").arg(pictures).arg(iact(65)));
    if (firstPicture >= 0)
        emit previewRequested(items[firstPicture], firstPicture);
}

void LibraryController::ExplorerBrowserSelectionChanged()
{
    if (!explorer_)
        return;
    const QStringList items = explorerItems(false);
    // Unlike a path change, this count includes folders and every listed file.
    setLabel("Label4", Counted(iact(66), int(items.size())));
    // Focus returns to the view in use, details or thumbnails.
    explorer_->currentView()->setFocus();
    auto *update = find<QAbstractButton>("CBUpdateFX");
    // A preview follows a selection only while CBUpdateFX is ticked.
    if (!update || !update->isChecked() || items.isEmpty())
        return;
    const int index = explorer_->selectedIndex();
    // -1 also when the selected file is not in the cached listing.
    if (index < 0)
        return;
    const QString path = items.at(index);
    if (PassesDropFilter(path))
        emit previewRequested(path, index);
}

void LibraryController::ThumbBtnClick()
{
    // The flag flips even without an explorer, so it stays paired with the button.
    thumbView_ = !thumbView_;
    if (explorer_)
        explorer_->setThumbnailView(thumbView_);
    auto *button = find<QAbstractButton>("ThumbBtn");
    if (!button)
        return;
    // Off again: the picture the skin gave the button, kept while thumbnails were shown.
    static const char *const skinIcon = "mtvSkinIcon";
    if (thumbView_) {
        // The current icon is stored in a dynamic property each time thumbnails come on and
        // restored when they go off; without a stored icon the button keeps its picture.
        button->setProperty(skinIcon, QVariant::fromValue(button->icon()));
        button->setIcon(DetailsToggleIcon());
    } else if (button->property(skinIcon).isValid()) {
        button->setIcon(button->property(skinIcon).value<QIcon>());
    }
}

// ---- Saved libraries ----

void LibraryController::ReadSavedLibraries()
{
    if (!libraries_)
        return;
    {
        // The box's signals are silenced while it is filled and its entry set.
        const QSignalBlocker detach(libraries_);
        libraries_->addItems(ListLibraryNames(folders_.LibrariesFolder));
        if (libraries_->count() == 0) {
            // With no saved library, one is built from the explorer's folder and saved as
            // InitialLib; a failed write is logged and the entry stays in the box.
            AddFolder();
            state_.LibraryFileList = EntryFileNames(*library_);
            const QString name = QStringLiteral("InitialLib");
            libraries_->addItem(name);
            QString error;
            if (!WriteLibraryList(folders_.LibrariesFolder, name, state_.LibraryFileList, &error))
                LogActivity(iact(52) + QLatin1Char(' ') + Quoted(name) + QLatin1Char(' ') + iact(53) +
                            QStringLiteral(" (") + error + QLatin1Char(')'));
            libraries_->setCurrentIndex(libraries_->count() - 1);
            if (libraryView_)
                libraryView_->scrollToTop();
        }
        // Either way the first entry ends up shown, without being opened.
        libraries_->setCurrentIndex(0);
    }
    emit statusText(Counted(iact(22), library_->count()));
    // From here on, this name counts as the library shown, and the library counts as saved.
    shownLibrary_ = libraries_->currentText();
    setModified(false);
    LogActivity(Counted(iact(99), libraries_->count()));
}

void LibraryController::OpenDefaultLibrary()
{
    // Opens only when the box holds exactly one library, named iact(10) followed by " 25".
    if (libraries_ && libraries_->count() == 1 && libraries_->itemText(0) == iact(10) + QStringLiteral(" 25"))
        CBLibrariesChange();
}

void LibraryController::ShowPictureFolder()
{
    if (!explorer_)
        return;
    explorer_->setPath(folders_.PictureFolder);
    // refresh re-reads the folder even when setPath found it already shown.
    explorer_->refresh();
    LogActivity(iact(11));
}

bool LibraryController::MayReplaceLibrary(const QString &wanted)
{
    // Returns whether the wanted library may replace the one shown; without unsaved changes it
    // always may.
    if (!modified_)
        return true;
    const auto showAgain = [this](const QString &name) {
        const QSignalBlocker detach(libraries_);
        libraries_->setCurrentIndex(libraries_->findText(name));
    };
    // Yes saves first and goes on only if the save succeeded; No discards the changes; any other
    // answer keeps the library shown and puts its name back in the box.
    switch (UserPrompts::instance().question(iact(179), true)) {
    case Answer::Yes:
        // The box shows the current library again while the save prompt runs.
        showAgain(shownLibrary_);
        SaveLibrary();
        if (modified_) // not saved after all: the library shown stays
            return false;
        showAgain(wanted);
        return true;
    case Answer::No:
        return true;
    default:
        showAgain(shownLibrary_);
        return false;
    }
}

void LibraryController::ShowLibraryLines(const QStringList &lines)
{
    state_.LibraryFileList = lines;
    library_->clear();
    // Counts every line, while only lines naming existing files are listed: 30 lines with 3
    // missing files show 27 entries, but the amounts say 30.
    state_.AvailableCount = int(lines.size());
    QStringList files;
    for (const QString &line : lines)
        if (QFileInfo(line).isFile())
            files << line;
    library_->appendMany(files, FileNamesOf(files));

    emit statusText(Counted(iact(22), library_->count()));
    if (libraryView_)
        libraryView_->scrollToTop();
    emit amountChanged(state_.AvailableCount, state_.AvailableCount);
    emit amountLabelChanged(Pair(state_.AvailableCount, state_.AvailableCount));
    state_.UseCount = state_.AvailableCount;

    photos_->clear();
    QStringList shortCaptions;
    shortCaptions.reserve(files.size());
    for (const QString &f : files)
        shortCaptions << ShortCaption(f);
    // The photos list gets the same files, captioned by ShortCaption instead of the file name.
    photos_->appendMany(files, shortCaptions);
    if (photosView_)
        photosView_->scrollToTop();

    // A random entry is previewed and its details shown; the empty-path and file checks guard the
    // preview.
    const int index = Random(library_->count());
    const QString path = library_->fileName(index);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        emit previewRequested(path, index);
        SetSizeLabel(path, index);
        SetNameAndDateLabels(path);
    }
}

void LibraryController::CBLibrariesChange()
{
    // No current entry, no opening.
    if (!libraries_ || libraries_->currentIndex() < 0)
        return;
    const QString name = libraries_->currentText();
    if (!MayReplaceLibrary(name))
        return;
    QString error;
    QStringList lines;
    // A read failure is logged and the library shown stays as it was.
    if (!ReadLibraryList(LibraryListPath(folders_.LibrariesFolder, name), &lines, &error)) {
        LogActivity(iact(28) + QStringLiteral(" (") + error + QLatin1Char(')'));
        return;
    }
    try {
        ShowLibraryLines(lines);
        LogActivity(iact(27) + QStringLiteral(": ") + name);
        shownLibrary_ = name;
        setModified(false);
    } catch (const std::exception &e) {
        // An error while showing is logged; shownLibrary_ and modified_ are left unchanged.
        LogActivity(iact(28) + QStringLiteral(" (") + QString::fromLocal8Bit(e.what()) + QLatin1Char(')'));
    }
}

QStringList LibraryController::entries() const
{
    return EntryFileNames(*library_);
}

void LibraryController::RestoreEntries(const QStringList &lines)
{
    ShowLibraryLines(lines);
    // Restored entries count as a change not yet saved.
    setModified(true);
}

void LibraryController::setModified(bool modified)
{
    modified_ = modified;
    emit modifiedChanged();
}

void LibraryController::SaveLibrary()
{
    if (!libraries_)
        return;
    // The proposed name carries the available amount, e.g. "MyLib 40".
    const QString proposed = QStringLiteral("MyLib %1").arg(state_.AvailableCount);
    state_.LibraryFileList = EntryFileNames(*library_);
    const std::optional<QString> answer = UserPrompts::instance().inputText(iact(48), iact(49), proposed);
    // A cancelled prompt saves nothing and leaves modified_ set, which MayReplaceLibrary checks.
    if (!answer)
        return;
    const QString name = *answer;
    const QSignalBlocker detach(libraries_);
    libraries_->addItem(name);
    QString error;
    // On success the new entry becomes current and the library counts as saved; on failure the
    // failure is logged and modified_ stays set.
    if (WriteLibraryList(folders_.LibrariesFolder, name, state_.LibraryFileList, &error)) {
        libraries_->setCurrentIndex(libraries_->count() - 1);
        shownLibrary_ = name;
        setModified(false);
        LogActivity(iact(50) + QLatin1Char(' ') + Quoted(name) + QLatin1Char(' ') + iact(51));
    } else {
        LogActivity(iact(52) + QLatin1Char(' ') + Quoted(name) + QLatin1Char(' ') + iact(53) +
                    QStringLiteral(" (") + error + QLatin1Char(')'));
    }
}

void LibraryController::RemoveLibrary()
{
    if (!libraries_ || libraries_->currentIndex() < 0)
        return;
    const int index = libraries_->currentIndex();
    const QString name = libraries_->itemText(index);
    // Only an explicit Yes removes the library.
    if (UserPrompts::instance().question(iact(54) + QLatin1Char(' ') + Quoted(name) + QStringLiteral("? ")) !=
        Answer::Yes)
        return;
    QString error;
    if (!DeleteLibraryList(folders_.LibrariesFolder, name, &error)) {
        LogActivity(iact(55) + QLatin1Char(' ') + Quoted(name) + QLatin1Char(' ') + iact(56) +
                    QStringLiteral(" (") + error + QLatin1Char(')'));
        return;
    }
    // The library shown stays, and the entry that comes up is not opened.
    const QSignalBlocker detach(libraries_);
    libraries_->removeItem(index);
    // The first remaining entry comes up, or none when the box is empty.
    libraries_->setCurrentIndex(libraries_->count() > 0 ? 0 : -1);
}

// ---- Picture details and thumbnail size ----

void LibraryController::LibraryPictSelect()
{
    const int index = libraryView_ ? libraryView_->selectedIndex() : -1;
    if (index < 0)
        return;
    ShowPictureDetails(libraryView_->fileName(index), index);
}

// The picture's size: from the list's thumbnail when it has one, else from the file's header.
void LibraryController::SetSizeLabel(const QString &path, int index) const
{
    QSize size = libraryView_ ? libraryView_->imageSize(index) : QSize();
    // An invalid size from the list is read from the file's header instead; negative sizes show as
    // 0.
    if (!size.isValid())
        size = PictureSizeFromHeader(path);
    setLabel(
        "Label3",
        QStringLiteral("%1: %2 x %3").arg(iact(24)).arg(qMax(0, size.width())).arg(qMax(0, size.height())));
}

void LibraryController::SetNameAndDateLabels(const QString &path) const
{
    setLabel("Label1", iact(23) + QStringLiteral(": ") + QFileInfo(path).fileName());
    setLabel("Label12", iact(25) + QStringLiteral(": ") + PictureDateText(path));
}

void LibraryController::ShowPictureDetails(const QString &path, int index)
{
    if (IsVideoPath(path)) {
        emit videoSelected(path, index);
    } else {
        // For a picture, the video-only widgets are hidden and the video details cleared.
        for (const char *name : {"Label18", "Label38", "CBUseVideo"})
            if (auto *w = find<QWidget>(name))
                w->hide();
        setLabel("ReflectLbl3", intf(91));
        // Unticking the box runs its handler, which hands the amount back to the library.
        video_->ClearVideo();
        emit statusText(Counted(iact(22), library_->count()));
        SetSizeLabel(path, index);
    }
    SetNameAndDateLabels(path);
    // Pictures and videos alike are previewed while CBUpdateFX is ticked.
    if (auto *update = find<QAbstractButton>("CBUpdateFX"); update && update->isChecked())
        emit previewRequested(path, index);
}

void LibraryController::ThumbSizeChange()
{
    auto *size = find<QAbstractSlider>("LibThumbSize");
    // The slider's value is applied as the thumbnail size in pixels.
    if (size && libraryView_)
        libraryView_->setThumbSize(size->value());
}

} // namespace mtv
