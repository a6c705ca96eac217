#include "library/LibraryState.h"

#include "common/Functions.h"

#include <QFileInfo>

namespace mtv {

bool LibraryState::IsVideoFile(const QString &path)
{
    const QString pattern = QStringLiteral("*.") + QFileInfo(path).suffix().toLower();
    const QStringList patterns = ExplorerFilePatterns();
    const qsizetype at = patterns.indexOf(pattern);
    return at >= 0 && at >= patterns.size() - 3;
}

} // namespace mtv
