#pragma once
// The project document: the collage options and the layer records of a
// design, as XML. GUI-free, so the command-line front end reads projects too.

#include "layout/LayerStack.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

namespace mtv {

// The options a project stores, in document order.
struct ProjectOptions {
    int size = 2;           // CBPaperSize item
    int frame = 0;          // FrameComboBox item
    int intensity = 10;     // ShadeColorBar
    int depth = 4;          // ShadeDepthBar
    int enlarge = 100;      // SizeBar
    int maxrot = 15;        // RotBar
    bool back = false;      // BackBox
    qint32 colour = 0xFFFFFF; // BackColShape: red in the low byte
    bool follow = true;     // CBFollowShape
    int resize = 3;         // ResizeSlider
    int rimthick = 3;       // RimThickSlider
    bool orientation = true; // RBLand (true = landscape)
    bool type = true;       // RBFollow (true = shape collage)
    bool tiles = true;      // RBTiles
    bool fill = false;      // RBFull
    bool stretch = false;   // RBStretch
    int effect = 0;         // ColorBox item
    int hue = 0, saturation = 0, blur = 0, sharpness = 0, contrast = 0;
    // The mosaic, after the options above: a project without them reads as no mosaic.
    bool mosaic = false;      // RBMosaic
    bool mosaicShape = false; // CBMosaicShape
    int mosaicGap = 5;        // GapBar
    int cropLimit = 10;       // CropBar
    // CBKeepFaces: after the positional options, as element "faces"; a project without it keeps
    // faces visible.
    bool faces = true;

    bool operator==(const ProjectOptions &) const = default;
};

// Element names of the options in document order (rows 2 to 23).
const QStringList &ProjectOptionNames();

// One child of <layers>.
struct ProjectLayer {
    bool isLayer = true; // false for a child that is not named "layer"
    LayerRecord record;
    int xpos = 0, ypos = 0, width = 0, height = 0;
};

struct ProjectDocument {
    QString name;
    ProjectOptions options;
    int optionsRead = 0;   // options 0 .. optionsRead-1 are valid, in document order
    QString optionError;   // why the option at optionsRead could not be read
    QList<ProjectLayer> layers; // every child of <layers>, in order
    int layersRead = 0;    // children 0 .. layersRead-1 are valid
    QString layerError;    // why child layersRead could not be read
    QStringList files;     // the file text of each <layer> child, "" when it has none
    // The page every position was saved on, from the header of the layered
    // image beside the document (edits cannot change it, unlike layer 0's
    // stored box); invalid when there was none to read.
    QSize savedPage;
    // Set when layer 0 did not describe that page and was put back on it: what
    // was wrong, for the user.
    QString pageNote;

    // The collage drawn over the design, kept as its plan (the text of the
    // <plan> element after <layers>; the engine reads it): empty when the
    // project keeps none. planError says why a plan element was not taken.
    QByteArray plan;
    QString planError;
};

// Colours as projects store them: red in the lowest byte, signed decimal.
qint32 ColourToProject(const QColor &c);
QColor ColourFromProject(qint32 value);

// Booleans: first character T/Y/1 true, F/N/0 false, anything else an error.
bool ParseProjectBool(const QString &text, bool *ok);

// Longest plan text a project keeps (a 500-photo plan is about 200 KB).
constexpr qsizetype MaxProjectPlanBytes = 8 * 1024 * 1024;

// The document for a design: options, and one layer element per layer of
// stack with the stack's records and the layers' boxes; with a plan (at most
// MaxProjectPlanBytes, else left out) a <plan> element after <layers> holds it.
QByteArray WriteProjectXmlBytes(const QString &name, const ProjectOptions &options, const LayerStack &stack,
                                const QByteArray &plan = {});
// Writes base + ".xml" through a save file.
bool WriteProjectXml(const QString &base, const ProjectOptions &options, const LayerStack &stack,
                     QString *error = nullptr);

// Parses a document. False when it is not readable XML, has a DTD, no root or
// no <layers>: then nothing may be loaded. Bad options and bad layer values do
// not fail the parse; they are reported in optionsRead/layersRead.
bool ParseProjectXml(const QByteArray &bytes, ProjectDocument *doc, QString *error = nullptr);
// Parses xmlPath and takes the page from the layered image of the same base
// name (".psd"): layer 0 is the page, so a layer 0 stored with another box, a
// turn or a mirror (or without its kind) is put back on that page and
// pageNote says so. Without a readable layered image layer 0's box stays the page.
bool ReadProjectFile(const QString &xmlPath, ProjectDocument *doc, QString *error = nullptr);
// What ReadProjectFile does with the page once the document is parsed.
void SetProjectPage(ProjectDocument *doc, QSize page);

// The layer files that are missing: every <layer> whose file is not exactly
// "1" and does not name an existing regular file.
QStringList MissingProjectArtwork(const ProjectDocument &doc);

// Most layers a project may hold; children beyond it are a layer error.
constexpr int MaxProjectLayers = LayerStack::MaxLayers;
// Longest side of the page a project may have been saved on (layout pixels:
// a page on a screen).
constexpr int MaxProjectPageSide = 10000;

} // namespace mtv
