#pragma once
// Process-wide state of the picture library, owned by the main window.

#include <QStringList>

namespace mtv {

struct LibraryState {
    QStringList LibraryFileList; // full paths of the library entries, in library order
    int AvailableCount = 0;      // pictures available (NumberBar's maximum)
    int UseCount = 0;            // pictures to use (NumberBar's value)

    // A file is a video when its extension, dot included and case as written, stands among the
    // last three patterns of the explorer mask (.avi, .mp4, .mov); see IsVideoPath.
    static bool IsVideoFile(const QString &path);
};

} // namespace mtv
