#pragma once
// The picture library's behaviour on the Add and LibMgt pages: the five explorer operations, the
// drop of files onto the library view, Delete image, the saved libraries and the picture details.
//
// The main window builds it once the pages exist and routes its signals: statusText to status bar
// panel 1, amountChanged and amountLabelChanged to the Collage page's NumberBar and Label10.
// previewRequested is for the effect preview.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace mtv {

class ExplorerBrowser;
class PictureList;
class ThumbnailList;
class VideoDetails;
struct Folders;
struct LibraryState;

class LibraryController : public QObject {
    Q_OBJECT
public:
    // root holds the Add and LibMgt pages (and the Layout page's MultiPhoto, and CBUpdateFX).
    // mainFormReady tells whether start-up has finished; until then duplicates stay.
    LibraryController(QWidget *root, LibraryState &state, Folders &folders,
                      std::function<bool()> mainFormReady, QObject *parent = nullptr);
    ~LibraryController() override;

    ExplorerBrowser *explorer() const { return explorer_; }
    // Entries of the picture library shown now.
    int libraryCount() const;
    ThumbnailList *libraryView() const { return libraryView_; }
    ThumbnailList *photosView() const { return photosView_; }
    // The details of a selected video and the "Use this video file" box.
    VideoDetails *videoDetails() const { return video_; }

    // Start-up: lists the saved libraries and makes "InitialLib" from the explorer's start folder
    // when there is none.
    void ReadSavedLibraries();
    // First activation: opens the only library when it is "Default 25".
    void OpenDefaultLibrary();
    // First activation: the explorer goes to PictureFolder (the caller checked CBRemember).
    void ShowPictureFolder();

    // Whether the library shown differs from the saved list it came from, and that list's name.
    bool isModified() const { return modified_; }
    QString shownLibrary() const { return shownLibrary_; }
    // The files of the library shown, in order.
    QStringList entries() const;
    // Shows lines (full paths) as the library, as opening a saved list does; it
    // counts as changed, since no saved list holds it (a recovered library).
    void RestoreEntries(const QStringList &lines);

    // The five operations, as ModifyFolders runs them for its five senders.
    void AddFile();
    void AddFolder();
    void RemoveFolder();
    void ReplaceAll();
    void RandomSelect();

public slots:
    void ModifyFolders();
    void DropFiles(const QList<QUrl> &urls);
    void DeleteImage();
    void ExplorerBrowserPathChanged();
    void ExplorerBrowserSelectionChanged();
    void ThumbBtnClick();
    void CBLibrariesChange();
    void SaveLibrary();
    void RemoveLibrary();
    void LibraryPictSelect();
    void ThumbSizeChange();

signals:
    void statusText(const QString &text);
    // NumberBar: the new maximum and value; value -1 keeps the value unless it is above the maximum.
    void amountChanged(int maximum, int value);
    void amountLabelChanged(const QString &text);
    // The effect preview should show path; index is the new preview index.
    void previewRequested(const QString &path, int index);
    // A video entry was selected in the library; videoDetails() analyses it and shows its details.
    void videoSelected(const QString &path, int index);
    // The library was changed, opened or saved (isModified() tells which).
    void modifiedChanged();

private:
    void RemoveDuplicates();
    void AddToLibraryAndPhotos(const QString &path);
    void Epilogue();
    // After a drop or Delete image: the maximum follows the library, the value only when above it.
    void ShrinkAmount();
    void ShowPictureDetails(const QString &path, int index);
    // The details labels: the size (Label3), the name and date (Label1, Label12).
    void SetSizeLabel(const QString &path, int index) const;
    void SetNameAndDateLabels(const QString &path) const;
    QStringList explorerItems(bool fresh);
    void setLabel(const char *name, const QString &text) const;
    template <typename T> T *find(const char *name) const;
    QString explorerFolderText() const;
    // Before another saved library replaces one changed since it was opened or
    // saved: Yes saves it first, No drops the changes, Cancel keeps it shown.
    bool MayReplaceLibrary(const QString &wanted);
    // The library view, the photos view and the amount follow lines.
    void ShowLibraryLines(const QStringList &lines);
    void setModified(bool modified);

    QWidget *root_;
    LibraryState &state_;
    Folders &folders_;
    std::function<bool()> mainFormReady_;
    ExplorerBrowser *explorer_ = nullptr;
    ThumbnailList *libraryView_ = nullptr;
    ThumbnailList *photosView_ = nullptr;
    VideoDetails *video_ = nullptr;
    std::unique_ptr<PictureList> library_;
    std::unique_ptr<PictureList> photos_;
    QComboBox *libraries_ = nullptr;
    QStringList itemsCache_;
    QString itemsCacheFolder_;
    bool thumbView_ = false;
    bool modified_ = false; // the library shown differs from its saved list
    QString shownLibrary_;  // the saved library it came from
};

} // namespace mtv
