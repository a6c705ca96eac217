/*
 * Passes the library's video test on to IsVideoPath.
 */
#include "library/LibraryState.h"

#include "library/FolderListing.h"

namespace mtv {

bool LibraryState::IsVideoFile(const QString &path)
{
    return IsVideoPath(path);
}

} // namespace mtv
