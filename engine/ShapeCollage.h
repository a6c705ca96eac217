#pragma once
// The shape collage: placement, the choice of a library photo per position,
// the cropping check, and the photo loop that prepares photos on a thread
// pool and merges them onto the canvas strictly in drawing order. Given the
// same seed the result is the same image for any number of threads.
//
// The window asks the cropping question on its own thread between planning
// (cheap, layout resolution) and rendering (the heavy part, off that thread):
//   plan = PlanShapeCollage(...); if (!plan.fits && !AskCroppingQuestion()) stop;
//   RenderShapeCollage(plan, ...)
// CreateShapeCollage does all three with a callback for the question.

#include "engine/CollageControl.h"
#include "engine/CollageOptions.h"
#include "engine/CollagePlan.h"
#include "engine/CollageTexts.h"
#include "engine/FaceFinder.h"
#include "engine/FaceLayout.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoSource.h"
#include "engine/PhotoTreatment.h"
#include "engine/PlanEdit.h"
#include "engine/ShapePlacement.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>

namespace mtv {

// A snapshot of everything a shape collage reads, taken when it starts.
struct ShapeCollageInput {
    TCollageOptions options;
    int collageWidth = 0, collageHeight = 0; // collage pixels, already exchanged for portrait
    int layoutWidth = 0, layoutHeight = 0;   // layout pixels
    QImage shapePicture;                     // the shape layer's picture
    QPoint shapePosition;                    // its top left on the layout page
    QSize shapeDisplaySize;                  // its size as the layout shows it
    QStringList libraryFiles;                // LibraryFileList, in library order
    quint64 seed = 0;                        // all random choices of the collage follow from it
    int dpi = 0;                             // print resolution of the collage; 0: no print check
    // Where faces are looked up when options.keepFaces is on; null: no faces are looked for.
    std::shared_ptr<FaceFinder> faceFinder;
};

// Photos printed with fewer of their own pixels per inch than this look soft.
inline constexpr int LowDpiLimit = 150;
// Whether a picture of sourceWidth pixels drawn drawnWidth collage pixels wide
// prints below LowDpiLimit at dpi (false when dpi or a width is not positive).
bool PrintsBelowLimit(int sourceWidth, int drawnWidth, int dpi);

// Library picture numbers (1-based) in the order they are used: 1..count, or
// sorted by a Random(1000) key each when randomize is on.
QList<int> ShuffleSelection(int count, bool randomize, RandomSource &rng);

// The library picture number of each drawn photo k = 1..positions: selection[k]
// for k <= used, else a repeat 1 + Random(used - 1) (1 when used is 1).
QList<int> PhotoNumbers(const QList<int> &selection, int used, int positions, RandomSource &rng);

// Whether the framed and shaded photos stay inside the collage (an estimate
// with its own constants: margin ShadeColorBar div 10 + 5 + ShadeDepthBar,
// frame width with thickness / 3). pictureSizes[i] is the size of library
// picture i, measured for position i; positions without a picture, with an
// invalid size or an extreme aspect ratio are skipped.
bool CheckPlacementFits(const ShapePlacement &placement, const TCollageOptions &options,
                        const QList<QSize> &pictureSizes, int collageWidth, int collageHeight);

// The question asked when CheckPlacementFits fails (iact 128 and 129, Yes and
// No) through the dialog service; true to go on.
bool AskCroppingQuestion();

struct ShapeCollagePlan {
    bool ok = false; // false: the shape cannot hold the photos (logged), nothing to draw
    ShapeMaskImages shape;
    ShapePlacement placement;
    QList<int> selection; // library picture numbers, 1-based
    int used = 0;         // U = min(positions, library pictures)
    PhotoTreatment treatment;
    bool fits = true;    // CheckPlacementFits
    RandomSource rng;    // the random sequence continues into the photos' plan
    CollagePlan collage; // the plan RenderShapeCollage drew: the collage as data
    FaceCheck faceCheck; // the faces of that plan, after KeepFacesVisible
};

// Mask, placement, selection, treatment and the cropping check. Reads only the
// headers of the first pictures (for the check).
ShapeCollagePlan PlanShapeCollage(const ShapeCollageInput &input, PhotoSource &photos, const LogFn &log = {});

enum class CollageOutcome {
    Completed,   // every position handled
    Cancelled,   // stopped by the cancel flag; image holds what was drawn (null when no photo was)
    Declined,    // the cropping question was answered No; no image
    NoPlacement, // the shape could not hold the photos; no image
    Failed,      // an error stopped the photo loop (logged); image holds what was drawn
};

struct CollageResult {
    CollageOutcome outcome = CollageOutcome::Completed;
    QImage image;       // CollageWidth x CollageHeight, opaque RGB32
    int positions = 0;  // N, the positions of the placement
    int placed = 0;     // photos merged (artwork collage: layers merged)
    int photos = 0;     // photos drawn: placed, or the artwork collage's photo layers
    int missing = 0;    // positions left empty: file gone, or a video file
    int unreadable = 0; // positions left empty: the picture was refused, undecodable or damaged
    QStringList loaded; // file of each photo merged, in drawing order (video mode: empty)
    // Library files left out because they had gone or could not be read, each once, in drawing
    // order. One log line names them (the first 50) with the reason for the first: leftOutLine.
    QStringList badFiles;
    QString leftOutLine;
    // Photos drawn whose own pixels were enlarged below LowDpiLimit at the collage's dpi
    // (file names, each once, in drawing order). Filled when the input gives the dpi.
    QStringList lowDpiFiles;
    // Photo files of a plan drawn again that have changed since the plan was made (drawn as they
    // are now, each once): one log line names them, changedLine.
    QStringList changedFiles;
    QString changedLine;
    // Faces hidden under later photos or cut by the page edge although the collage kept faces
    // visible, and their pictures (each once).
    int hiddenFaces = 0;
    QStringList hiddenFaceFiles;
};

// A frame of the selected video at relativePosition (0..1) of its length;
// a null image when it fails (the previous frame is then used again).
using VideoFrameGrabber = std::function<QImage(double relativePosition)>;

// The plan of every photo in drawing order: its picture (a library file, a
// repeat drawn at random once the library is used up, or with videoMode a
// video frame at k / (N + 1) for the k-th photo), its box, turn and treatment.
// Continues plan.rng for the repeats and the varied hues (a video frame's hue
// is drawn by RenderShapeCollage as the frame is taken, and recorded in the
// plan then). Records each photo file's size and time (RecordPlanFiles).
CollagePlan PlanCollagePhotos(ShapeCollagePlan &plan, const ShapeCollageInput &input, bool videoMode);

// Photos as the photo loop prepared them (resampled, treated, framed, turned
// and shaded), so that drawing a region again after an edit prepares only the
// photos the edit changed; a moved photo is not prepared again at all. Kept
// by picture (file name, size and time), box size, turn and treatment; the
// least recently used go first beyond maxBytes. Video frames and pictures
// that could not be read are not kept. Safe to use from several threads.
class PreparedPhotoCache {
public:
    explicit PreparedPhotoCache(qint64 maxBytes = qint64(128) << 20);
    ~PreparedPhotoCache();
    PreparedPhotoCache(const PreparedPhotoCache &) = delete;
    PreparedPhotoCache &operator=(const PreparedPhotoCache &) = delete;

    void clear();
    qint64 bytes() const;
    int hits() const;

    struct Entry; // a prepared photo, as the photo loop keeps it
    std::shared_ptr<const Entry> find(const QString &key);
    void insert(const QString &key, std::shared_ptr<const Entry> entry, qint64 bytes);

private:
    struct Slot {
        QString key;
        std::shared_ptr<const Entry> entry;
        qint64 bytes = 0;
    };
    mutable QMutex mutex_;
    std::list<Slot> slots_; // most recently used first
    qint64 maxBytes_, bytes_ = 0;
    int hits_ = 0;
};

// The photo loop over the plan's photos in stacking order and the layers
// around them. The same plan gives the same image for any number of threads.
// A photo whose file has gone or cannot be read is left out and named
// (badFiles, leftOutLine); one changed since the plan recorded it is drawn and
// named (changedFiles, changedLine); a video frame needs the grabber. With
// prepared, photos prepared before are taken from it and those prepared now are kept.
CollageResult RenderCollagePlan(const CollagePlan &plan, LayerCompositor &layers, PhotoSource &photos,
                                CollageControl &control, const VideoFrameGrabber &video = {},
                                PreparedPhotoCache *prepared = nullptr);

// Draws region (collage pixels) of image, a result of plan at full size, again
// from the plan: the layers under the photos, the photos whose extent
// (PhotoExtent) meets the region in drawing order, the layers above, each
// clipped to the region. Afterwards image is what RenderCollagePlan gives for
// plan, pixel for pixel, when it was before for a plan that differed only
// within region. Photos come through photos (its decoded-photo cache);
// sizes gives the pictures' sizes for their extents (empty: read from the
// files' headers); prepared keeps prepared photos between calls (the whole
// render that made image fills it best). The region is laid into image only
// when it is complete; a cancelled or failed run leaves image as it was.
// image must be plan.width x plan.height, RGB32 or ARGB32_Premultiplied (else
// Failed); an image that shares its pixels with another QImage is copied
// whole by the first write.
CollageResult RenderCollagePlanRegion(const CollagePlan &plan, QRect region, QImage &image,
                                      LayerCompositor &layers, PhotoSource &photos, CollageControl &control,
                                      const VideoFrameGrabber &video = {}, const PictureSizeFn &sizes = {},
                                      PreparedPhotoCache *prepared = nullptr);

// With input.options.keepFaces and a face finder: the faces of the plan's pictures into
// collage.faces and the plan adjusted by KeepFacesVisible (photos of a video are left as they are).
// Given the plan it was made from, photos move at most a quarter of a cell side and stay on the shape.
FaceCheck KeepPlannedFacesVisible(CollagePlan &collage, const ShapeCollageInput &input,
                                  const ShapeCollagePlan *planned = nullptr);

// PlanCollagePhotos into plan.collage, then KeepPlannedFacesVisible and RenderCollagePlan. With a video
// grabber every position takes a frame of the video instead of a library picture.
CollageResult RenderShapeCollage(ShapeCollagePlan &plan, const ShapeCollageInput &input,
                                 LayerCompositor &layers, PhotoSource &photos, CollageControl &control,
                                 const VideoFrameGrabber &video = {});

// Plan, the cropping question through confirmCropping (empty: go on), render.
CollageResult CreateShapeCollage(const ShapeCollageInput &input, LayerCompositor &layers, PhotoSource &photos,
                                 CollageControl &control, const std::function<bool()> &confirmCropping = {},
                                 const VideoFrameGrabber &video = {});

} // namespace mtv
