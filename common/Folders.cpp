#include "common/Folders.h"

#include <QDir>
#include <QStandardPaths>

namespace mtv {

QString WithSeparator(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString SharedDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString PicturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
QString DesktopLocation() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

Folders Folders::FromSystem(const QString &programFolder)
{
    Folders f;
    f.ProgramFolder = WithSeparator(programFolder);
    // Plain concatenation: a failed query gives "/Orvel/Montavigo/".
    f.AppDataRoot = SharedDataFolder() + QStringLiteral("/Orvel/Montavigo/");
    f.PictureFolder = WithSeparator(PicturesFolder());
    f.DesktopFolder = WithSeparator(DesktopLocation());
    f.LibrariesFolder = f.AppDataRoot + QStringLiteral("Libraries/");
    f.DataFolder = f.AppDataRoot + QStringLiteral("Data/");
    f.ProjectsFolder = f.AppDataRoot + QStringLiteral("Projects/");
    f.TempFolder = WithSeparator(QDir::tempPath());
    return f;
}

} // namespace mtv
