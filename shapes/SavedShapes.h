#pragma once
// Named shapes saved by the user: JPEG files in the Shapes folder of the data
// folder, shown after the system shapes in the shape gallery.

#include <QImage>
#include <QString>
#include <QStringList>

namespace mtv {

// DataFolder + "Shapes/".
QString ShapesFolder(const QString &dataFolder);
// DataFolder + "Shapes/" + name + ".jpg".
QString SavedShapePath(const QString &dataFolder, const QString &name);

// A name the file system takes as one file name: not empty, not "." or "..",
// without "/" or NUL. `why` receives the reason when it is not.
bool IsValidShapeName(const QString &name, QString *why = nullptr);

// Writes the drawing as JPEG (default quality) through a temporary file, so a
// failed write leaves an existing shape intact; creates the Shapes folder.
bool WriteShapeFile(const QImage &drawing, const QString &path, QString *error);

// The picture files of the Shapes folder (ExplorerFileMask) of the user's
// data folder and of the shipped one (GalleryFiles: the user's file wins on
// the same name), sorted by name as the file list shows them; full paths.
// Empty when both folders are missing.
QStringList SavedShapeFiles(const QString &dataFolder, const QString &shippedDataFolder = QString());

} // namespace mtv
