#include "layout/Placement.h"

#include "common/Functions.h"
#include "common/ImportPolicy.h"
#include "common/ThumbnailLoader.h"
#include "layout/FaceCrop.h"
#include "layout/LayerStack.h"
#include "layout/ShippedData.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace mtv {

namespace {

QImage Argb(const QImage &img)
{
    if (img.isNull() || img.format() == QImage::Format_ARGB32_Premultiplied)
        return img;
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The same for a picture nobody else holds: converted where it lies (an opaque
// 32-bit picture only changes its format), without a second full-size buffer.
QImage Argb(QImage &&img)
{
    if (img.isNull() || img.format() == QImage::Format_ARGB32_Premultiplied)
        return std::move(img);
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
    return std::move(img);
}

} // namespace

QImage ResamplePicture(const QImage &picture, QSize size, LayoutFilter filter)
{
    if (picture.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    if (picture.size() == size)
        return Argb(picture);
    const Qt::TransformationMode mode =
        filter == LayoutFilter::Nearest ? Qt::FastTransformation : Qt::SmoothTransformation;
    return Argb(Argb(picture).scaled(size, Qt::IgnoreAspectRatio, mode));
}

bool IsVectorPicture(const QString &path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

namespace {

// Our drawings are a few hundred kilobytes; anything far larger is not one.
constexpr qint64 MaxVectorBytes = 16 * 1024 * 1024;

bool OpenVector(const QString &path, QSvgRenderer &renderer, QString *error)
{
    QFile file(path);
    const QFileInfo info(path);
    QString why;
    if (!info.isFile())
        why = QStringLiteral("the file does not exist");
    else if (info.size() > MaxVectorBytes)
        why = QStringLiteral("the drawing is larger than %1 MB").arg(MaxVectorBytes / (1024 * 1024));
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (!renderer.load(file.readAll()) || !renderer.isValid() || renderer.defaultSize().isEmpty())
        why = QStringLiteral("not a drawing that can be read");
    if (!why.isEmpty() && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return why.isEmpty();
}

} // namespace

QSize VectorPictureSize(const QString &path)
{
    QSvgRenderer renderer;
    return OpenVector(ShippedPictureFile(path), renderer, nullptr) ? renderer.defaultSize() : QSize();
}

QImage RenderVectorPicture(const QString &path, QSize size, QString *error)
{
    QSvgRenderer renderer;
    const QString file = ShippedPictureFile(path);
    if (!OpenVector(file, renderer, error))
        return QImage();
    if (size.isEmpty())
        size = renderer.defaultSize();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        if (error)
            *error = QStringLiteral("%1: %2 x %3 pixels do not fit in memory")
                         .arg(file)
                         .arg(size.width())
                         .arg(size.height());
        return out;
    }
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return out;
}

void InstallVectorThumbnails()
{
    static const bool installed = [] {
        ThumbnailLoader::ExternalDecoder before = ThumbnailLoader::externalDecoder();
        ThumbnailLoader::setExternalDecoder(
            [before](const QString &path, int side, QImage *thumb, QSize *original) {
                if (!IsVectorPicture(path))
                    return before && before(path, side, thumb, original);
                QSize size = VectorPictureSize(path);
                if (size.isEmpty())
                    return false;
                *original = size;
                size.scale(std::max(1, side), std::max(1, side), Qt::KeepAspectRatio);
                *thumb = RenderVectorPicture(path, size);
                return !thumb->isNull();
            });
        return true;
    }();
    Q_UNUSED(installed);
}

QImage LoadLayerPicture(const QString &named, QString *error, int maxSide, QSize *fullSize)
{
    const QString path = ShippedPictureFile(named);
    if (IsVectorPicture(path)) {
        // A drawing has no pixels of its own: the page takes it at its own size.
        QSize size = VectorPictureSize(path);
        if (maxSide > 0 && size.isValid() && std::max(size.width(), size.height()) > maxSide)
            size.scale(maxSide, maxSide, Qt::KeepAspectRatio);
        QImage picture = RenderVectorPicture(path, size, error);
        if (fullSize)
            *fullSize = QSize(); // any size prints sharp
        return picture;
    }
    // The page never needs more than maxSide a side: larger pictures are decoded fitted to it.
    const QSize box = maxSide > 0 ? QSize(maxSide, maxSide) : QSize();
    LoadedPicture picture = ReadPicture(path, box, {PictureScaling::Fit});
    // A damaged picture would show its grey or garbled part on the page: refused like a bad one.
    if (picture.image.isNull() || picture.damaged) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, picture.error);
        return QImage();
    }
    if (fullSize)
        *fullSize = picture.fullSize.isValid() ? picture.fullSize : picture.image.size();
    return Argb(std::move(picture.image));
}

QSize CoverSize(QSize picture, int W, int H)
{
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QSize();
    if (w / h > double(W) / H)
        return QSize(Round(w / h * H), H);
    return QSize(W, Round(h / w * W));
}

namespace {

// Scales to cover W x H and cuts size out of it, from the page's place in the
// scaled picture (the middle, or around the faces); whatever falls outside the
// scaled picture stays transparent.
QImage CoverAndCut(const QImage &picture, int W, int H, QSize size, const QList<QRectF> &faces = {})
{
    const QSize cover = CoverSize(picture.size(), W, H);
    if (!cover.isValid() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    const QImage scaled = ResamplePicture(picture, cover, LayoutFilter::Bicubic);
    const QPoint origin = FillOrigin(cover, W, H, faces);
    return Argb(scaled.copy(origin.x(), origin.y(), size.width(), size.height()));
}

} // namespace

QImage FillPictureToPage(const QImage &picture, int W, int H, const QList<QRectF> &faces)
{
    return CoverAndCut(picture, W, H, QSize(W, H), faces);
}

QImage FitShapeToPage(const QImage &picture, int W, int H)
{
    return CoverAndCut(picture, W, H, QSize(W - 3, H - 3));
}

QSize TiledSize(QSize picture, double scale)
{
    if (picture.isEmpty() || !(scale > 0))
        return picture;
    return QSize(std::max(1, Round(picture.width() * scale)), std::max(1, Round(picture.height() * scale)));
}

QImage TilePictureOnPage(const QImage &picture, int W, int H, double scale)
{
    if (picture.isNull() || W <= 0 || H <= 0)
        return QImage();
    // Each tile is the picture resampled to its size on this page, never a
    // page-sized tiling scaled afterwards: the pattern keeps its own detail.
    const QSize tile = TiledSize(picture.size(), scale);
    const QImage texture =
        tile == picture.size() ? Argb(picture) : ResamplePicture(picture, tile, LayoutFilter::Triangle);
    QImage page(W, H, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter p(&page);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // One tiled fill draws the same copies as placing the picture at every
    // (i w, j h) from the corner, without a loop of a million draws for a 1 x 1 tile.
    p.fillRect(QRect(0, 0, W, H), QBrush(texture));
    p.end();
    return page;
}

namespace {

// Mean difference of red, green and blue between column (row) a and b, over
// every step-th row (column) of the picture; 0..255.
double LineStep(const QImage &img, bool columns, int a, int b, int step)
{
    const int n = columns ? img.height() : img.width();
    qint64 sum = 0;
    int count = 0;
    for (int k = 0; k < n; k += step, ++count) {
        const QRgb p = columns ? img.pixel(a, k) : img.pixel(k, a);
        const QRgb q = columns ? img.pixel(b, k) : img.pixel(k, b);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return double(sum) / (3.0 * count);
}

// The wrap step against the picture's own steps between neighbouring lines.
// A pattern's own edges (checks, stripes) make a few large steps inside the
// picture too, so the wrap is held against the 98th percentile of them, not
// their mean: a sky or a painting has no step inside as large as the jump
// from one of its sides to the other.
double WrapRatio(const QImage &img, bool columns)
{
    const int side = columns ? img.width() : img.height();
    const int across = columns ? img.height() : img.width();
    const int step = std::max(1, across / 256); // a few hundred lines judge a step well enough
    std::vector<double> steps;
    steps.reserve(size_t(side));
    for (int a = 0; a + 1 < side; ++a)
        steps.push_back(LineStep(img, columns, a, a + 1, step));
    const size_t high = steps.size() * 98 / 100;
    std::nth_element(steps.begin(), steps.begin() + high, steps.end());
    const double typical = steps[high];
    const double wrap = LineStep(img, columns, side - 1, 0, step);
    return (wrap - 2.0) / std::max(typical, 0.5);
}

bool WrapsSeamlessly(const QImage &img, bool columns)
{
    // A couple of levels of difference are invisible whatever the picture.
    return WrapRatio(img, columns) <= 1.5;
}

} // namespace

bool TilesSeamlessly(const QImage &picture)
{
    if (picture.width() < 4 || picture.height() < 4)
        return true;
    return WrapsSeamlessly(picture, true) && WrapsSeamlessly(picture, false);
}

namespace {

// Cuts a length of n source pixels into begin | middle | end and lays it over
// N target pixels: the ends scaled by s, the middle repeated a whole number of
// times (or stretched when repeat is false). Each piece: source start,
// source length, target start, target length.
struct Piece {
    int from, length, to, size;
};
QList<Piece> Pieces(int n, int N, int corner, double s, bool repeat)
{
    const int end = std::min(Round(corner * s), N / 2);
    const int middleSource = n - 2 * corner;
    const int middleTarget = N - 2 * end;
    QList<Piece> pieces{{0, corner, 0, end}};
    if (middleSource > 0 && middleTarget > 0) {
        const int copies = repeat ? std::max(1, Round(middleTarget / (middleSource * s))) : 1;
        for (int k = 0; k < copies; ++k) {
            const int a = end + Round(double(k) * middleTarget / copies);
            const int b = end + Round(double(k + 1) * middleTarget / copies);
            pieces.append({corner, middleSource, a, b - a});
        }
    }
    pieces.append({n - corner, corner, N - end, end});
    return pieces;
}

} // namespace

QList<FrameSlice> FrameSlices(QSize picture, QSize box)
{
    const int w = picture.width(), h = picture.height(), W = box.width(), H = box.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    // The same proportions (within a pixel): one even scale, nothing repeated.
    if (std::abs(double(w) * H - double(h) * W) <= std::max(W, H))
        return {{QRect(0, 0, w, h), QRect(0, 0, W, H)}};
    const double s = std::min(double(W) / w, double(H) / h);
    const int corner = std::max(1, std::min(w, h) / 4);
    // The bands repeat along their length; the open middle is only stretched.
    const QList<Piece> columns = Pieces(w, W, corner, s, true);
    const QList<Piece> rows = Pieces(h, H, corner, s, true);
    QList<FrameSlice> slices;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const Piece &x = columns[c], &y = rows[r];
            if (x.size <= 0 || y.size <= 0 || x.length <= 0 || y.length <= 0)
                continue;
            const bool inside = c > 0 && c < columns.size() - 1 && r > 0 && r < rows.size() - 1;
            // The middle is one piece, stretched over every inner copy's place.
            if (inside && (c > 1 || r > 1))
                continue;
            QRect target(x.to, y.to, x.size, y.size);
            if (inside)
                target = QRect(QPoint(x.to, y.to),
                               QPoint(columns[columns.size() - 2].to + columns[columns.size() - 2].size - 1,
                                      rows[rows.size() - 2].to + rows[rows.size() - 2].size - 1));
            slices.append({QRect(x.from, y.from, x.length, y.length), target});
        }
    return slices;
}

QImage FitFrameToBox(const QImage &frame, QSize size, const SliceResampler &resample)
{
    if (frame.isNull() || size.isEmpty())
        return QImage();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const FrameSlice &slice : FrameSlices(frame.size(), size))
        p.drawImage(slice.target.topLeft(),
                    resample ? resample(frame.copy(slice.source), slice.target.size())
                             : ResamplePicture(frame.copy(slice.source), slice.target.size(), LayoutFilter::Bicubic));
    p.end();
    return out;
}

bool DrawVectorFrame(QPainter &painter, const QString &path, QRect box, bool vflip, bool hflip,
                     QString *error)
{
    QSvgRenderer renderer;
    if (!OpenVector(ShippedPictureFile(path), renderer, error))
        return false;
    const QSize picture = renderer.defaultSize();
    const QRectF whole(QPointF(0, 0), QSizeF(picture));
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(box.topLeft());
    if (hflip) {
        painter.translate(box.width(), 0);
        painter.scale(-1, 1);
    }
    if (vflip) {
        painter.translate(0, box.height());
        painter.scale(1, -1);
    }
    // The whole drawing is drawn once per slice, clipped to the slice's place.
    for (const FrameSlice &slice : FrameSlices(picture, box.size())) {
        painter.save();
        painter.setClipRect(slice.target);
        const double sx = double(slice.target.width()) / slice.source.width();
        const double sy = double(slice.target.height()) / slice.source.height();
        painter.translate(slice.target.x() - slice.source.x() * sx, slice.target.y() - slice.source.y() * sy);
        painter.scale(sx, sy);
        renderer.render(&painter, whole);
        painter.restore();
    }
    painter.restore();
    return true;
}

QSize PhotoLayoutSize(QSize picture, int W, int H)
{
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QSize();
    int width = 0, height = 0;
    if (double(W) / H < 1) {
        width = Round(W * 0.75);
        height = Round(h / w * width);
    } else {
        height = Round(H * 0.75);
        width = Round(w / h * height);
    }
    return QSize(qMax(1, width), qMax(1, height));
}

QImage ScalePhotoForLayout(const QImage &picture, int W, int H)
{
    return ResamplePicture(picture, PhotoLayoutSize(picture.size(), W, H), LayoutFilter::Triangle);
}

bool ArtworkPlace(QSize picture, int W, int H, QPoint *place)
{
    if (W / 1.5 > picture.width() && H / 1.5 > picture.height()) {
        if (place)
            *place = QPoint(W / 10, H / 10);
        return true;
    }
    return false;
}

bool SnapLayerToGrid(Layer &layer, int grid)
{
    const int g = quint8(grid); // the grid size is kept in 8 bits
    if (g == 0 || layer.Width == 0)
        return false;
    const float r = float(layer.Height) / float(layer.Width);
    layer.PosX = (layer.PosX / g) * g;
    layer.PosY = (layer.PosY / g) * g;
    // A layer narrower than one step keeps one step, so it stays on the page to be picked.
    layer.Width = qMax(g, (layer.Width / g) * g);
    layer.Height = qMax(1, Round(double(r * float(layer.Width))));
    return true;
}

namespace {

// 8 colours (each channel full or off) by a 4 x 4 Bayer threshold matrix.
void OrderedDither8(QImage &img)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // A channel is on when its level passes the cell's threshold (2 t + 1) / 32.
            const int t = bayer[y & 3][x & 3] * 2 + 1;
            auto level = [t](int v) { return v * 32 > t * 255 ? 255 : 0; };
            const QRgb c = line[x];
            line[x] = qRgb(level(qRed(c)), level(qGreen(c)), level(qBlue(c)));
        }
    }
}

} // namespace

QImage ShapePictureFromImage(const QImage &picture, int W, int H)
{
    if (picture.isNull() || W <= 0 || H <= 0)
        return QImage();
    const double w = picture.width(), h = picture.height();
    QSize fit;
    if (w / h > double(W) / H)
        fit = QSize(W, Round(h / w * W));
    else
        fit = QSize(Round(w / h * H), H);
    fit = fit.expandedTo(QSize(1, 1));
    // Transparent parts of the source count as the white paper they stand for.
    QImage page(W, H, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(QPoint((W - fit.width()) / 2, (H - fit.height()) / 2),
                ResamplePicture(picture, fit, LayoutFilter::Nearest));
    p.end();
    OrderedDither8(page);
    QImage out = page.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            if (qRed(c) >= 56 && qGreen(c) >= 56 && qBlue(c) >= 56)
                line[x] = 0;
        }
    }
    return Argb(std::move(out));
}

QImage WhiteToTransparent(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00ffffffu) == 0x00ffffffu)
                line[x] = 0;
    }
    return Argb(std::move(out));
}

QImage InkOnWhiteToAlpha(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // The darkest channel sets the coverage, so coloured ink stays opaque.
            const int ink = 255 - qMin(qRed(c), qMin(qGreen(c), qBlue(c)));
            line[x] = ink == 255 ? qRgba(qRed(c), qGreen(c), qBlue(c), 255) : qRgba(0, 0, 0, ink);
        }
    }
    return Argb(std::move(out));
}

} // namespace mtv
