#pragma once
// Turns a saved project into the layout snapshot a collage creation takes,
// the way the window rebuilds a project's layers when it opens one.

#include "engine/ArtworkCollage.h"
#include "layout/ProjectFile.h"

#include <QString>

namespace mtv {

struct CliSettings {
    TCollageOptions options; // values of the settings file, or of the base
    int quality = 3;         // print quality 1..5
};

// What a collage is made with when nothing else is said: the values of a new
// design in a fresh profile. The command line never reads the window's
// settings unless asked to, so a command gives the same file on any account.
TCollageOptions DefaultCliOptions();
int DefaultCliQuality();

// The settings file's collage values over base (a key the file lacks keeps
// base's value; a missing file is all base). False with *error when the file
// cannot be read.
bool ReadCliSettings(const QString &settingsFile, const CliSettings &base, CliSettings *out, QString *error);

// The project options that give o (the inverse of ProjectCollageOptions for a
// document holding every option).
ProjectOptions ProjectOptionsFor(const TCollageOptions &o);

// The project's options (those it could read, in document order) over base.
TCollageOptions ProjectCollageOptions(const ProjectDocument &doc, const TCollageOptions &base);

// The layers of doc at the page of its background layer's box: records,
// boxes, and the pictures the engine cannot rebuild from a file (the shape
// layer: a Shape gallery item or the drawing kept in the project's .psd).
// Saved shapes are read from the user's and the shipped data folders.
// False with *error when the project has no usable page or shape.
bool BuildProjectSnapshot(const ProjectDocument &doc, const QString &xmlPath, const QString &dataFolder,
                          const QString &shippedDataFolder, LayoutSnapshot *page, QString *error);

} // namespace mtv
