#pragma once
// A list of thumbnails with captions, in rows that wrap with the width.
//
// Entries are either files (appendFile: the thumbnail is decoded later by the shared
// ThumbnailLoader, only for rows that are painted, with a placeholder until it arrives) or
// ready-made pictures (appendImage, e.g. a glyph). Appending does no decoding and no relayout, so
// thousands of entries go in at once. Indices are rows, 0-based, in insertion order.
//
//   setThumbSize(side)        thumbnails fit a side x side square (device-independent pixels)
//   appendFile(path, caption) -> index;  appendImage(image, caption, fileName) -> index
//   appendFiles(paths, captions) -> index of the first: one insertion for many entries
//   removeAt(i), removeIndexes(list), clear(), count(), fileName(i), caption(i), setCaption(i, text)
//   setCaptionsVisible(bool)  hides or shows the line of text under each thumbnail
//   selectedIndex() (-1: none), setSelectedIndex(i) (-1 clears)
//   imageSize(i)              the picture's own size once its thumbnail was made, else invalid
//   scrollToTop()             (QAbstractItemView)
//   setDragSource(id)         lets the user drag an entry: mime type ItemMimeType, text "id index"
//   setAcceptFileDrops(true)  file URLs dropped from outside are handed over by filesDropped
// Signals: itemSelected(i) when the selection moves to an entry, itemDoubleClicked(i),
// thumbnailReady(i) when entry i's thumbnail (and imageSize) arrived, filesDropped(urls).

#include <QImage>
#include <QListView>
#include <QUrl>

namespace mtv {

class ThumbnailLoader;
class ThumbnailModel;

class ThumbnailList : public QListView {
    Q_OBJECT
public:
    static constexpr const char *ItemMimeType = "application/x-montavigo-item";

    explicit ThumbnailList(QWidget *parent = nullptr);
    ~ThumbnailList() override;

    // Another loader than the shared one (tests, or a separate budget). Set before appending.
    void setLoader(ThumbnailLoader *loader);
    ThumbnailLoader *loader() const;

    void setThumbSize(int side);
    int thumbSize() const;
    int count() const;

    int appendFile(const QString &path, const QString &caption);
    int appendImage(const QImage &image, const QString &caption, const QString &fileName = {});
    int appendFiles(const QStringList &paths, const QStringList &captions);
    void removeAt(int index);
    // Removes several entries at once (indexes as they are before the call; any order).
    void removeIndexes(const QList<int> &indexes);
    void clear();

    QString fileName(int index) const;
    QString caption(int index) const;
    void setCaption(int index, const QString &caption);
    void setCaptionsVisible(bool visible);
    bool captionsVisible() const;

    int selectedIndex() const;
    void setSelectedIndex(int index);
    QSize imageSize(int index) const;
    // True once the entry's thumbnail exists (or it was found unreadable: then thumbnailFailed).
    bool thumbnailLoaded(int index) const;
    bool thumbnailFailed(int index) const;

    void setDragSource(int dragSourceId);
    int dragSource() const;
    void setAcceptFileDrops(bool accept);

    // The thumbnail as painted (the entry's own picture or the cached one); null while loading.
    QImage thumbnail(int index) const;

signals:
    void itemSelected(int index);
    void itemDoubleClicked(int index);
    void thumbnailReady(int index);
    void filesDropped(const QList<QUrl> &urls);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void updateGrid();
    void onScrolled();

    ThumbnailModel *model_;
    int side_ = 120;
    bool captions_ = true;
    int dragSourceId_ = -1;
    bool acceptFileDrops_ = false;
};

} // namespace mtv
