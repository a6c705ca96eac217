#pragma once
// The rules that fit a dropped picture to the layout page, GUI-free.
//
// Every size here is in layout pixels unless a parameter says otherwise; W x H
// is the page (LayoutWidth x LayoutHeight). Pictures come back in
// Format_ARGB32_Premultiplied.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace mtv {

struct Layer;

// Resampling kernels the layout uses. Qt offers nearest and a smooth filter;
// the smooth one stands in for the linear, triangle and bicubic kernels.
enum class LayoutFilter { Nearest, FastLinear, Triangle, Bicubic };
QImage ResamplePicture(const QImage &picture, QSize size, LayoutFilter filter);

// Reads a picture for a layer through the import policy (common/ImportPolicy.h):
// regular files only, EXIF orientation applied; a picture larger than maxSide
// on a side (0: no bound) is decoded scaled down to fit (the page never needs
// more). A null image and "path: reason" in error when it is refused, cannot be
// read or is damaged. fullSize, when given, receives the whole picture's size
// as shown (the pixels the file has, however small it was decoded).
inline constexpr int MaxLayerPictureSide = 4096;
QImage LoadLayerPicture(const QString &path, QString *error = nullptr, int maxSide = MaxLayerPictureSide,
                        QSize *fullSize = nullptr);

// Pictures drawn as vectors (.svg): the layout takes them at their own size,
// the collage draws them at the size of their box on the canvas, so they
// print sharp at any resolution. RenderVectorPicture draws at size (its own
// size when size is empty); a null image and "path: reason" in error when
// the file is not a drawing that can be read.
bool IsVectorPicture(const QString &path);
QSize VectorPictureSize(const QString &path);
QImage RenderVectorPicture(const QString &path, QSize size, QString *error = nullptr);
// Lets the galleries' thumbnail loader draw .svg files (once per process).
void InstallVectorThumbnails();

// Cover the page keeping the proportions (bicubic), then cut the centre out:
// FillPictureToPage gives W x H, FitShapeToPage 3 pixels less each way. Given
// the picture's faces (fractions of it), the Fill cuts around them instead
// (FillOrigin, layout/FaceCrop.h), as the collage's background does.
QSize CoverSize(QSize picture, int W, int H);
QImage FillPictureToPage(const QImage &picture, int W, int H, const QList<QRectF> &faces = {});
QImage FitShapeToPage(const QImage &picture, int W, int H);

// The picture repeated from the top-left corner over W x H, each copy
// resampled to TiledSize(picture size, scale). The page passes TileScale
// (PageState.h) and the collage CollageTileScale, so both show one pattern.
QImage TilePictureOnPage(const QImage &picture, int W, int H, double scale = 1.0);
// A tile's size at scale: each side Round(side x scale), one pixel at the least.
QSize TiledSize(QSize picture, double scale);

// True when the picture repeats without a visible seam: the step from its
// last column to its first (and last row to first) is of the size of the
// steps between its own neighbouring columns (rows). A whole picture (a sky,
// a painting) fails; a texture drawn to repeat passes. A picture too small
// to judge (under 4 pixels a side) counts as seamless.
bool TilesSeamlessly(const QImage &picture);

// A frame laid over a box of another shape keeps its proportions: its four
// corners (squares of a quarter of its shorter side) are scaled evenly by
// the box's fit, its bands are repeated along their length a whole number of
// times (each copy scaled a little to fill the length) instead of being
// stretched, and the open middle is stretched. Each slice is a part of the
// picture and the rectangle of the box it is drawn to; the parts cover the
// picture and the rectangles the box, without gaps. A picture of the box's
// proportions gives one slice, the whole picture to the whole box.
struct FrameSlice {
    QRect source;
    QRect target;
};
QList<FrameSlice> FrameSlices(QSize picture, QSize box);
// The frame drawn into a box of size with FrameSlices; each piece is scaled by
// resample (default: smooth bicubic, as the page shows it).
using SliceResampler = std::function<QImage(const QImage &piece, QSize size)>;
QImage FitFrameToBox(const QImage &frame, QSize size, const SliceResampler &resample = {});
// The drawing at path (.svg) drawn as a frame into box on painter's device,
// each of its FrameSlices drawn from the vectors at the scale it needs: a
// page-sized frame prints sharp with no picture of the page's size made.
// Flips mirror it inside its box. False, "path: reason" in error, when the
// drawing cannot be read.
bool DrawVectorFrame(QPainter &painter, const QString &path, QRect box, bool vflip, bool hflip,
                     QString *error = nullptr);

// A dropped photo spans three quarters of the page's shorter side.
QSize PhotoLayoutSize(QSize picture, int W, int H);
QImage ScalePhotoForLayout(const QImage &picture, int W, int H);

// Artwork clearly smaller than the page (both sides below the page's by a
// factor 1.5) lands at a tenth of the page from the top-left corner; true
// and the place in place when the rule applies.
bool ArtworkPlace(QSize picture, int W, int H, QPoint *place);

// Snaps a layer to a grid of step g: position and width down to multiples of
// g (toward zero), height from the width by the layer's proportions. The width
// keeps at least one step and the height one pixel. A step of 0 leaves the
// layer unchanged and returns false.
bool SnapLayerToGrid(Layer &layer, int g);

// The shape layer's picture from a Shape gallery picture (black on white):
// fitted into the page without filtering, centred on a white page, reduced to
// 8 colours with ordered dithering, then every pixel whose red, green and blue
// lie between 56 and 255 made transparent.
QImage ShapePictureFromImage(const QImage &picture, int W, int H);
// A picture drawn black on white with pure white made transparent.
QImage WhiteToTransparent(const QImage &picture);
// A picture drawn black on white (a glyph) as black ink: pure white becomes
// transparent and the grey of the smoothed edges partly transparent black, so
// the edge shows no white fringe on a dark page.
QImage InkOnWhiteToAlpha(const QImage &picture);

} // namespace mtv
