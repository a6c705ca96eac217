#pragma once
// The details of a video entry of the picture library and the "Use this video file" box: the
// analysis of the selected video, its lines in the details panel, and the amount of pictures the
// collage may take (the video's frames when the box is ticked, the library's entries otherwise).
//
// The library controller owns it and forwards its signals as its own: amountChanged and
// amountLabelChanged reach the Collage page's NumberBar and Label10, statusText status bar panel 1.

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace mtv {

struct LibraryState;
struct VideoInfo;

class VideoDetails : public QObject {
    Q_OBJECT
public:
    // root holds the LibMgt page's details (Label3, Label18, Label38, ReflectLbl3, CBUseVideo); the
    // Collage page's NumberBar is only read. libraryCount gives the number of library entries.
    VideoDetails(QWidget *root, LibraryState &state, std::function<int()> libraryCount,
                 QObject *parent = nullptr);
    ~VideoDetails() override;

    // A video entry was selected: it is analysed off the user-interface thread and its details
    // follow when that is done (analysed). A later selection makes an earlier answer moot.
    void ShowVideo(const QString &path);
    // A still picture was selected: the video flag goes and the box is unticked, which gives the
    // amount back to the library.
    void ClearVideo();

    const LibraryState &libraryState() const { return state_; }

public slots:
    // The box's handler, also run after a usable video was analysed.
    void SetFramesAsImages();

signals:
    void amountChanged(int maximum, int value);
    void amountLabelChanged(const QString &text);
    void statusText(const QString &text);
    // The analysis of path is done and the library state holds its outcome.
    void analysed(const QString &path, bool usable);

private:
    void Apply(quint64 ticket, const QString &path, const VideoInfo &info, const QStringList &logLines);
    template <typename T> T *find(const char *name) const;
    void setLabel(const char *name, const QString &text) const;

    QWidget *root_;
    LibraryState &state_;
    std::function<int()> libraryCount_;
    std::atomic<quint64> ticket_{0}; // the selection whose answer counts
    QThreadPool pool_;
};

} // namespace mtv
