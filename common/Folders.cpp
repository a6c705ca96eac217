/*
 * Builds the program's folder paths from the platform's standard locations, each ending in "/".
 * ShippedDataFolder picks one of the two ShippedDataCandidates, and FromSystem derives the data
 * folders by appending to AppDataRoot, so they share its prefix.
 */
#include "common/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mtv {

QString WithSeparator(const QString &path)
{
    // Keeps an existing slash, so a path never ends in "//".
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString SharedDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString PicturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
QString DesktopLocation() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QStringList ShippedDataCandidates(const QString &programFolder)
{
    const QString exe = WithSeparator(programFolder);
    // cleanPath folds the "..": "/opt/app/bin/" becomes "/opt/app/share/montavigo/".
    return {exe, WithSeparator(QDir::cleanPath(exe + QStringLiteral("../share/montavigo")))};
}

QString ShippedDataFolder(const QString &programFolder)
{
    const QStringList places = ShippedDataCandidates(programFolder);
    // A Languages folder beside the executable selects it; otherwise the share path is returned
    // without checking it.
    if (QFileInfo(places[0] + QStringLiteral("Languages")).isDir())
        return places[0];
    return places[1];
}

Folders Folders::FromSystem(const QString &programFolder)
{
    Folders f;
    f.ProgramFolder = WithSeparator(programFolder);
    f.ShippedFolder = ShippedDataFolder(programFolder);
    // Plain concatenation: a failed query gives "/Orvel/Montavigo/".
    f.AppDataRoot = SharedDataFolder() + QStringLiteral("/Orvel/Montavigo/");
    f.PictureFolder = WithSeparator(PicturesFolder());
    f.DesktopFolder = WithSeparator(DesktopLocation());
    // These three come from AppDataRoot, so they follow whatever prefix it got.
    f.LibrariesFolder = f.AppDataRoot + QStringLiteral("Libraries/");
    f.DataFolder = f.AppDataRoot + QStringLiteral("Data/");
    f.ProjectsFolder = f.AppDataRoot + QStringLiteral("Projects/");
    f.TempFolder = WithSeparator(QDir::tempPath());
    return f;
}

} // namespace mtv
