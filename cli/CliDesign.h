#pragma once
// What `create` builds a collage from when no project file gives it: the
// photos of folders or files, a shape by name or picture, and the page
// options by name. Each Resolve* function turns the text of one option into
// its value or into the one-line reason why it cannot (exit code 2).

#include "engine/ArtworkCollage.h"
#include "layout/ProjectFile.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace mtv::cli {

// "10x15", "13x18", "20x25", "30x40", "50x70", "A4", "A3", "A2", "A1": the rows of the paper table.
const QStringList &PaperNames();
// "none", "simple", "round", "retro".
const QStringList &FrameNames();
// "none", "black-and-white", "sepia", ... in the order of the effect list.
const QStringList &EffectNames();

// Index of text in names (case ignored), or -1.
int IndexOfName(const QStringList &names, const QString &text);

// The pictures of paths in order: a folder gives its pictures as Add folder
// reads it (flat, by name), a file itself; repeated paths count once. A file
// that is there but is no picture we can read, named or in a folder, is left
// out and named in skipped ("FILE was left out: why"), one line each.
struct PhotoChoice {
    QStringList files;
    QStringList skipped;
};
// False with *error when a path is not there at all (a wrong command line).
bool ResolvePhotos(const QStringList &paths, PhotoChoice *choice, QString *error);

// The shapes a name can pick: the user's saved shapes, then those shipped
// with the program (a user's shape hides a shipped one of the same name).
// Name (file name without extension) -> file.
struct ShapeChoice {
    QString name, file;
};
QList<ShapeChoice> ShapeChoices(const QString &userDataFolder, const QString &shippedDataFolder);

// A picture file as it is, or the file of a shape name. "" with *error.
QString ResolveShape(const QString &text, const QList<ShapeChoice> &choices, QString *error);

// A background: a picture file, or a colour "#RRGGBB".
struct BackgroundChoice {
    QString file;
    QColor colour; // valid for a plain colour
};
std::optional<BackgroundChoice> ResolveBackground(const QString &text, QString *error);

// Effect names the command line offers: the manual filter takes values of its
// own, which come from a project only.
QStringList OfferedEffectNames();

// The page a design without project starts from: options as its values, a
// background layer the size of the layout page for the options' paper and
// orientation, nothing else.
ProjectDocument BlankDesign(const TCollageOptions &options, const QString &backgroundFile);

// Puts the shape picture (black on white) into the shape layer of page the
// way a drop from the Shape gallery does: fitted to the page, its transparent
// border cut, centred. The layer is added when the page has none.
bool SetShapeLayer(LayoutSnapshot &page, const QImage &shape, QString *error);

} // namespace mtv::cli
