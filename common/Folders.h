#pragma once
// The folders every file of the program lives in. Each path ends with "/".

#include <QString>
#include <QStringList>

namespace mtv {

struct Folders {
    QString ProgramFolder;   // folder of the running executable
    QString ShippedFolder;   // what comes with the program: Languages/, help/, Data/ (see ShippedDataFolder)
    QString AppDataRoot;     // <shared data>/Orvel/Montavigo/ : Montavigo.ini
    QString LibrariesFolder; // AppDataRoot + "Libraries/"
    QString DataFolder;      // AppDataRoot + "Data/"
    QString ProjectsFolder;  // AppDataRoot + "Projects/"
    QString TempFolder;      // temp folder + "/"
    QString PictureFolder;   // the user's Pictures folder; changes while running
    QString DesktopFolder;   // the user's Desktop folder

    // Computes every folder from the system's standard locations. An empty
    // answer from the system keeps the rule: the derived path then starts
    // with the separator.
    static Folders FromSystem(const QString &programFolder);
};

// Where the program's own files are: beside the executable in the build tree
// (programFolder + "Languages/" exists), else the install's share folder
// programFolder + "../share/montavigo/". With neither, the share folder is
// returned all the same, so the message about missing files names the place
// an install puts them.
QString ShippedDataFolder(const QString &programFolder);

// The places ShippedDataFolder looks, in that order, for messages.
QStringList ShippedDataCandidates(const QString &programFolder);

// Appends "/" unless the path already ends with one.
QString WithSeparator(const QString &path);

// The system folders as the platform gives them ("" when it cannot).
QString SharedDataFolder();
QString PicturesFolder();
QString DesktopLocation();

// The settings file path.
inline QString SettingsFilePath(const Folders &f) { return f.AppDataRoot + QStringLiteral("Montavigo.ini"); }

} // namespace mtv
