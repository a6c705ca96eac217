#pragma once
// The built-in file explorer of the Add page: a folder tree and the current folder's content in a
// details view or a thumbnail view (one selection shared by both), over file-system models that
// show folders and the files of ExplorerFileMask, never hidden entries.
//
// The library operations read the folder themselves (items()), in the order the views show it,
// because the file-system model fills in its rows in the background.

#include <QObject>
#include <QStringList>

class QFileSystemModel;
class QListView;
class QStackedWidget;
class QTreeView;

namespace mtv {

class ExplorerThumbDelegate;

class ExplorerBrowser : public QObject {
    Q_OBJECT
public:
    // details and thumbs are the two pages of stack; all four belong to the Add page.
    ExplorerBrowser(QTreeView *tree, QTreeView *details, QListView *thumbs, QStackedWidget *stack,
                    QObject *parent = nullptr);

    // The folder shown, ending with "/" ("" before the first setPath).
    QString path() const;
    // Shows folder; emits pathChanged when it is another folder than before.
    void setPath(const QString &folder);
    // Reads the current folder again.
    void refresh();

    // The items of the current folder as the explorer shows them: subfolders, then files.
    QStringList items() const;
    // Full paths of the selected items, in the order of the selection.
    QStringList selectedPaths() const;
    // Index in items() of the selected item (the current one when several are); -1 when none.
    int selectedIndex() const;

    bool thumbnailView() const;
    void setThumbnailView(bool on);
    // The view in use, for keyboard focus.
    QWidget *currentView() const;

signals:
    void pathChanged(const QString &folder);
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Origin { FromOutside, FromTree };
    void showFolder(const QString &folder, bool announce, Origin origin);
    // Brings the current folder's row of the tree into view (the tree fills
    // in its rows in the background, which moves it after the first scroll).
    void scrollTreeToPath();

    QTreeView *tree_;
    QObject *treeViewport_ = nullptr; // where the tree takes its clicks
    QTreeView *details_;
    QListView *thumbs_;
    QStackedWidget *stack_;
    QFileSystemModel *folders_;
    QFileSystemModel *files_;
    ExplorerThumbDelegate *thumbDelegate_;
    QString path_;
    // The tree follows the current folder while its rows load, from a change made
    // outside the tree until the user scrolls, clicks or types in it.
    bool followPath_ = false;
};

} // namespace mtv
