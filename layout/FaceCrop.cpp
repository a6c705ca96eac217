#include "layout/FaceCrop.h"

#include "common/Functions.h"
#include "layout/LayerStack.h"
#include "layout/ShippedData.h"

#include <algorithm>
#include <cmath>

namespace mtv {

namespace {

// A crowd is judged by its largest faces: the search over window places grows with the cube of
// the faces it looks at.
constexpr int kMostFacesJudged = 48;
// Boxes within this share of their picture's proportions show the whole picture.
constexpr double kSameProportions = 0.01;
// A face lying on the window's edge still counts as inside it (rounding of pixel boxes).
constexpr double kEdgeSlack = 1e-6;
// Room kept around the faces where the window allows, as a share of the largest face's side: a
// head is more than its face.
constexpr double kMargin = 0.25;

// The faces a window of size window is placed to hold (in the picture's units): the largest
// group that fits it, or the largest face when none does; an empty box without faces. *largest:
// the longer side of the largest face held.
QRectF FaceGroup(QSizeF picture, QSizeF window, const QList<QRectF> &faces, double *largest)
{
    QList<QRectF> boxes;
    for (const QRectF &f : faces) {
        const QRectF box(f.x() * picture.width(), f.y() * picture.height(), f.width() * picture.width(),
                         f.height() * picture.height());
        if (box.width() > 0 && box.height() > 0)
            boxes.append(box);
    }
    if (boxes.isEmpty())
        return QRectF();
    std::stable_sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) {
        return a.width() * a.height() > b.width() * b.height();
    });
    if (int(boxes.size()) > kMostFacesJudged)
        boxes.resize(kMostFacesJudged);

    // Every group that fits the window has a face at its left and one at its top: a window placed
    // with its corner there holds it. Among those places, the one holding the most faces (then the
    // most face area) wins; the earlier, larger faces settle a tie.
    int bestCount = 0;
    double bestArea = 0;
    QRectF group;
    for (const QRectF &left : boxes)
        for (const QRectF &top : boxes) {
            const QRectF place(left.left(), top.top(), window.width(), window.height());
            const QRectF grown = place.adjusted(-kEdgeSlack, -kEdgeSlack, kEdgeSlack, kEdgeSlack);
            int count = 0;
            double area = 0;
            QRectF held;
            for (const QRectF &f : boxes)
                if (grown.contains(f)) {
                    ++count;
                    area += f.width() * f.height();
                    held = held.isNull() ? f : (held | f);
                }
            if (count > bestCount || (count == bestCount && count > 0 && area > bestArea)) {
                bestCount = count;
                bestArea = area;
                group = held;
            }
        }
    // No face fits the window by itself: the largest one is still the best place to look.
    if (bestCount == 0)
        group = boxes.first();
    *largest = 0;
    for (const QRectF &f : boxes)
        if (group.contains(f))
            *largest = std::max(*largest, std::max(f.width(), f.height()));
    return group;
}

// Where a window of length w starts along one side of length W: as near the middle as it can be
// while it holds [low, high] with the margin around it that fits.
double Place(double W, double w, double low, double high, double margin)
{
    const double fit = std::clamp((w - (high - low)) / 2, 0.0, margin);
    const double first = high + fit - w, last = low - fit;
    const double middle = (W - w) / 2;
    const double x = first <= last ? std::clamp(middle, first, last) : (low + high - w) / 2;
    return std::clamp(x, 0.0, std::max(0.0, W - w));
}

} // namespace

QPointF FaceCropPlace(QSizeF picture, QSizeF window, const QList<QRectF> &faces)
{
    double largest = 0;
    const QRectF group = FaceGroup(picture, window, faces, &largest);
    const double W = picture.width(), H = picture.height(), w = window.width(), h = window.height();
    if (group.isNull())
        return QPointF(std::max(0.0, (W - w) / 2), std::max(0.0, (H - h) / 2));
    const double margin = kMargin * largest;
    return QPointF(Place(W, w, group.left(), group.right(), margin),
                   Place(H, h, group.top(), group.bottom(), margin));
}

QRectF FaceCropWindow(QSizeF picture, QSizeF box, const QList<QRectF> &faces)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRectF(0, 0, 1, 1);
    const double W = picture.width(), H = picture.height();
    const double aspect = box.width() / box.height();
    double w = W, h = W / aspect;
    if (h > H) {
        h = H;
        w = H * aspect;
    }
    return WindowOnFaces(QRectF(0, 0, w / W, h / H), picture, faces);
}

QRectF WindowOnFaces(const QRectF &window, QSizeF picture, const QList<QRectF> &faces)
{
    if (picture.isEmpty())
        return window;
    const double W = picture.width(), H = picture.height();
    const QPointF place = FaceCropPlace(picture, QSizeF(window.width() * W, window.height() * H), faces);
    return QRectF(place.x() / W, place.y() / H, window.width(), window.height());
}

QRect FaceCentredCrop(QSize picture, QSizeF box, const QList<QRectF> &faces)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), picture);
    const QRectF window = FaceCropWindow(QSizeF(picture), box, faces);
    const int w = std::clamp(int(std::lround(window.width() * picture.width())), 1, picture.width());
    const int h = std::clamp(int(std::lround(window.height() * picture.height())), 1, picture.height());
    const QPointF place = FaceCropPlace(QSizeF(picture), QSizeF(w, h), faces);
    const int x = std::clamp(int(std::lround(place.x())), 0, picture.width() - w);
    const int y = std::clamp(int(std::lround(place.y())), 0, picture.height() - h);
    return QRect(x, y, w, h);
}

QPoint FillOrigin(QSize cover, int W, int H, const QList<QRectF> &faces)
{
    // Without faces this is exactly the centred cut the page has always had.
    if (faces.isEmpty())
        return QPoint(Round((cover.width() - W) / 2.0), Round((cover.height() - H) / 2.0));
    const QPointF place = FaceCropPlace(QSizeF(cover), QSizeF(W, H), faces);
    return QPoint(std::clamp(Round(place.x()), 0, std::max(0, cover.width() - W)),
                  std::clamp(Round(place.y()), 0, std::max(0, cover.height() - H)));
}

QPoint FillCutOrigin(QSize cover, int W, int H, const QRectF &window)
{
    return QPoint(std::clamp(Round(window.x() * cover.width()), 0, std::max(0, cover.width() - W)),
                  std::clamp(Round(window.y() * cover.height()), 0, std::max(0, cover.height() - H)));
}

QRect WindowPixels(const QRectF &window, QSize picture)
{
    const int x = std::clamp(int(std::lround(window.x() * picture.width())), 0, picture.width());
    const int y = std::clamp(int(std::lround(window.y() * picture.height())), 0, picture.height());
    const int w =
        std::clamp(int(std::lround(window.width() * picture.width())), 1, std::max(1, picture.width() - x));
    const int h = std::clamp(int(std::lround(window.height() * picture.height())), 1,
                             std::max(1, picture.height() - y));
    return QRect(x, y, w, h);
}

QList<QRectF> MirroredFaces(const QList<QRectF> &faces, bool horizontal, bool vertical)
{
    QList<QRectF> out;
    out.reserve(faces.size());
    for (const QRectF &f : faces)
        out.append(QRectF(horizontal ? 1 - f.right() : f.x(), vertical ? 1 - f.bottom() : f.y(), f.width(),
                          f.height()));
    return out;
}

QRectF PhotoLayerCrop(const LayerStack &stack, int i, const QList<QRectF> &faces, QSize picture)
{
    if (i <= 0 || !stack.isValid(i))
        return QRectF();
    const Layer &l = stack.layer(i);
    const LayerRecord r = stack.records.record(i);
    if (!l.picture.isNull())
        picture = l.picture.size();
    if (r.picture != 1 || r.file.isEmpty() || r.rotation % 360 != 0 || l.Rotation != 0 || picture.isEmpty() ||
        l.Width <= 0 || l.Height <= 0)
        return QRectF();
    const double pictureAspect = double(picture.width()) / picture.height();
    const double boxAspect = double(l.Width) / l.Height;
    if (std::abs(boxAspect / pictureAspect - 1) <= kSameProportions)
        return QRectF();
    return FaceCropWindow(QSizeF(picture), QSizeF(l.Width, l.Height), MirroredFaces(faces, r.hflip, r.vflip));
}

FaceCropChange SetFaceCrops(LayerStack &stack, QSize page, bool keepFaces, bool fill, QSize backgroundPicture,
                            const std::function<QList<QRectF>(const QString &)> &faces,
                            const std::function<QSize(const QString &)> &pictureSize)
{
    FaceCropChange change;
    if (stack.isEmpty())
        return change;
    for (int i = 2; i < stack.count(); ++i) {
        const QString file = stack.records.record(i).file;
        const QSize picture = pictureSize && stack.layer(i).picture.isNull() ? pictureSize(file) : QSize();
        const QRectF crop = keepFaces ? PhotoLayerCrop(stack, i, faces(file), picture) : QRectF();
        if (stack.layer(i).crop != crop) {
            stack.layer(i).crop = crop;
            change.layers = true;
        }
    }
    const QString background = stack.records.record(0).file;
    const QList<QRectF> found =
        keepFaces && fill && !background.isEmpty() ? faces(ShippedPictureFile(background)) : QList<QRectF>();
    const QRectF cut = found.isEmpty() || backgroundPicture.isEmpty() || page.isEmpty()
                           ? QRectF()
                           : FaceCropWindow(QSizeF(backgroundPicture), QSizeF(page), found);
    if (stack.layer(0).crop != cut) {
        stack.layer(0).crop = cut;
        change.background = true;
    }
    return change;
}

} // namespace mtv
