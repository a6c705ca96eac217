#pragma once
// Process-wide state of the picture library, owned by the main window.

#include <QStringList>

namespace mtv {

struct LibraryState {
    QStringList LibraryFileList; // full paths of the library entries, in library order
    int AvailableCount = 0;      // pictures available (NumberBar's maximum)
    int UseCount = 0;            // pictures to use (NumberBar's value)

    // The video selected last in the library, as ReadVideoInfo found it. A shape collage takes
    // its photos from this video when VideoUsable is set and "Use this video file" is checked.
    bool VideoUsable = false;
    QString VideoPath;
    qint32 VideoDuration = 0;   // microseconds
    qint32 VideoFrameCount = 0;

    // A file is a video when its extension, dot included and case as written, stands among the
    // last three patterns of the explorer mask (.avi, .mp4, .mov); see IsVideoPath.
    static bool IsVideoFile(const QString &path);
};

} // namespace mtv
