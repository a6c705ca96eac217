#pragma once
// A shape collage as data: the page, the seed, what is drawn around the
// photos (by reference), and for every photo its picture, box, turn, place in
// the stack and treatment. Rendering a plan (RenderCollagePlan, ShapeCollage.h)
// reads nothing but the plan and the files it names, so a plan can be kept,
// edited and rendered again. The plan file holds one as JSON.

#include "effects/PhotoEffect.h"
#include "engine/PhotoTreatment.h"
#include "engine/Resampler.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace mtv {

// One photo of a plan, in collage pixels.
struct PlannedPhoto {
    QString file;             // the picture; empty: a frame of the collage's video
    double videoPosition = 0; // a video frame's place in the video, 0..1
    int x = 0, y = 0;         // top left of the photo's box; may lie outside the page
    int width = 0,
        height = 0;    // the box: the photo is fitted to it with its own proportions and centred on it
    int rotation = 0;  // degrees about the photo's centre, positive counter-clockwise
    int stack = 0;     // drawing order: 0 is drawn first, at the bottom; unique in a plan
    int frameType = 0; // 0 none, 1 simple, 2 round, 3 retro
    int frameWidth = 0;
    int effect = 0;                // 0..9
    EffectParameters effectParams; // hueDraw is the photo's own hue for a varied colour filter
    int shadeRadius = 0, shadeOffset = 0, shadeIntensity = 100;
    ResampleFilter filter = ResampleFilter::Triangle;
    bool pinned = false; // kept in place, with its picture, when the collage is drawn anew

    // The file as it was when the plan was made, so a plan kept for later (a project, a
    // plan file) notices a picture changed since: a different size or time. -1: not known.
    qint64 fileBytes = -1;
    qint64 fileModified = -1; // ms since the epoch, UTC (meaningful when fileBytes is known)
    bool favourite = false; // the user's favourite: a layout may give it more room
    // The part of the picture shown, as fractions of it; the photo then fills its box
    // exactly. Empty: the whole picture, fitted to the box with its own proportions.
    QRectF crop;
};

// The design drawn around the photos, by reference: the saved project (or a
// blank page) and the replacements made to it when the collage was made.
struct PlanDesign {
    QString project;    // the saved project whose background and layout layers are drawn; empty: a blank page
    QString shape;      // the shape picture that replaced the project's shape layer; empty: none
    QString background; // the background picture that replaced the project's; empty: none
    QColor colour;      // the plain background colour that replaced the project's; invalid: none
    int paper = 0;      // paper size 0..8 (a blank page's proportions)
    bool landscape = true;
};

// The faces found in one picture: boxes as fractions (0..1) of the picture as
// shown (EXIF orientation applied), and the size the picture has then.
struct PictureFaces {
    QSize picture;
    QList<QRectF> boxes;
    bool operator==(const PictureFaces &) const = default;
};

struct CollagePlan {
    int width = 0, height = 0; // the page, collage pixels
    int dpi = 0;               // print resolution; 0: no print check
    quint64 seed = 0;          // the seed the plan was drawn with (a record; rendering draws nothing)
    PlanDesign design;
    QList<PlannedPhoto> photos;

    // The video the frames (photos without a file) are taken from, and its length, so a
    // video collage can be drawn again; empty: none known (the caller supplies the frames).
    QString video;
    qint64 videoDurationUs = 0;
    // Faces of the plan's pictures, by file, when the collage kept faces visible; empty otherwise
    // (the plan file then has no "faces" field).
    QMap<QString, PictureFaces> faces;
};

// Records the size and time of every photo file of plan that exists now.
void RecordPlanFiles(CollagePlan *plan);
// The photo files of plan (each once, in list order) that exist but differ in
// size or time from what the plan recorded.
QStringList ChangedPlanFiles(const CollagePlan &plan);

// The treatment PreparePhoto and the frame, turn and shadow give one planned photo.
PhotoTreatment TreatmentOf(const PlannedPhoto &photo);

// The indices of plan's photos in drawing order (by stack, then list order).
QList<int> DrawingOrder(const CollagePlan &plan);

// The plan file: JSON, with "format" and "version" fields at the top.

inline constexpr int CollagePlanVersion = 1;
// Bounds a plan file is held to before anything is allocated for it: a
// photo's box to twice the page's longer side, its frame and shadow to its box.
inline constexpr int MaxPlanPageSide = 20000; // collage pixels
inline constexpr int MaxPlanPhotos = 100000;
inline constexpr qint64 MaxPlanFileBytes = 64 << 20;

// compact: one line, for a plan kept inside another document.
QByteArray WriteCollagePlan(const CollagePlan &plan, bool compact = false);

// Reads a plan file's text. False with *error naming the field (and the
// photo's index) when the plan cannot be used; *notes receives a line for
// every value that was normalised (a turn folded into -180..180, a stacking
// order renumbered, an unknown field ignored).
bool ReadCollagePlan(const QByteArray &text, CollagePlan *plan, QString *error, QStringList *notes = nullptr);

// The same for a file; the file's size is checked before it is read, and
// relative file names in the plan are taken from the plan file's folder.
bool ReadCollagePlanFile(const QString &path, CollagePlan *plan, QString *error,
                         QStringList *notes = nullptr);

} // namespace mtv
