/*
 * Keeps saved shapes as JPEG files in the Shapes subfolder of a data folder, checks shape names,
 * writes a drawing there, and lists the shape files of the shipped and user folders together. The
 * path helpers join strings by plain concatenation, so dataFolder must end with a separator.
 */
#include "shapes/SavedShapes.h"

#include "common/Functions.h"
#include "common/TextFile.h"
#include "layout/GalleryFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mtv {

QString ShapesFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("Shapes/");
}

QString SavedShapePath(const QString &dataFolder, const QString &name)
{
    return ShapesFolder(dataFolder) + name + QStringLiteral(".jpg");
}

bool IsValidShapeName(const QString &name, QString *why)
{
    QString reason;
    // Only an empty name, "." and "..", and names containing "/" or NUL are refused; all other
    // characters pass. On success, why receives an empty string.
    if (name.isEmpty())
        reason = QStringLiteral("the name is empty");
    else if (name == QLatin1String(".") || name == QLatin1String(".."))
        reason = QStringLiteral("\"%1\" is not a file name").arg(name);
    else if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        reason = QStringLiteral("a file name cannot contain \"/\"");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool WriteShapeFile(const QImage &drawing, const QString &path, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    // Encoded in memory first, so a failing disk reports its own reason
    // instead of the picture writer's "Unknown error".
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // If encoding fails, nothing has been written to disk.
    if (!drawing.save(&encoded, "JPG")) {
        *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return WriteTextBytes(path, encoded.data(), error);
}

QStringList SavedShapeFiles(const QString &dataFolder, const QString &shippedDataFolder)
{
    GalleryWalkLimits topOnly;
    topOnly.maxDepth = 0;
    // A maxDepth of 0 keeps the search to the top of each Shapes folder, with no subfolders.
    QStringList paths = GalleryFiles(GalleryPlacesOf(shippedDataFolder, dataFolder, QStringLiteral("Shapes")),
                                     ExplorerFilePatterns(), topOnly);
    // Files are sorted by file name alone, ignoring case and folder. stable_sort keeps the order
    // GalleryFiles gave for equal names, so a shipped shape and a user shape with the same name
    // both stay in the list.
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
    });
    return paths;
}

} // namespace mtv
