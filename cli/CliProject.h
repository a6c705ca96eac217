#pragma once
// Turns a saved project into the layout snapshot a collage creation takes,
// the way the window rebuilds a project's layers when it opens one.

#include "engine/ArtworkCollage.h"
#include "layout/ProjectFile.h"

#include <QString>

namespace mtv {

struct CliSettings {
    TCollageOptions options; // values of the settings file, or their defaults
    int quality = 3;         // print quality 1..5
};

// The settings file's collage values (a missing file gives the defaults).
CliSettings ReadCliSettings(const QString &settingsFile);

// The project's options (those it could read, in document order) over base.
TCollageOptions ProjectCollageOptions(const ProjectDocument &doc, const TCollageOptions &base);

// The layers of doc at the page of its background layer's box: records,
// boxes, and the pictures the engine cannot rebuild from a file (the shape
// layer: a Shape gallery item or the drawing kept in the project's .psd).
// False with *error when the project has no usable page or shape.
bool BuildProjectSnapshot(const ProjectDocument &doc, const QString &xmlPath, const QString &dataFolder,
                          LayoutSnapshot *page, QString *error);

} // namespace mtv
