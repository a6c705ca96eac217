#include "layout/FaceCrop.h"

#include "common/Functions.h"
#include "layout/LayerStack.h"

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

} // namespace

QPointF FaceCropCentre(QSizeF picture, QSizeF window, const QList<QRectF> &faces)
{
    const QPointF middle(picture.width() / 2, picture.height() / 2);
    QList<QRectF> boxes;
    for (const QRectF &f : faces) {
        const QRectF box(f.x() * picture.width(), f.y() * picture.height(), f.width() * picture.width(),
                         f.height() * picture.height());
        if (box.width() > 0 && box.height() > 0)
            boxes.append(box);
    }
    if (boxes.isEmpty())
        return middle;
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
    return bestCount > 0 ? group.center() : boxes.first().center();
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
    const double w = window.width() * W, h = window.height() * H;
    const QPointF centre = FaceCropCentre(picture, QSizeF(w, h), faces);
    const double x = std::clamp(centre.x() - w / 2, 0.0, std::max(0.0, W - w));
    const double y = std::clamp(centre.y() - h / 2, 0.0, std::max(0.0, H - h));
    return QRectF(x / W, y / H, window.width(), window.height());
}

QRect FaceCentredCrop(QSize picture, QSizeF box, const QList<QRectF> &faces)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), picture);
    const QRectF window = FaceCropWindow(QSizeF(picture), box, faces);
    const int w = std::clamp(int(std::lround(window.width() * picture.width())), 1, picture.width());
    const int h = std::clamp(int(std::lround(window.height() * picture.height())), 1, picture.height());
    const QPointF centre = FaceCropCentre(QSizeF(picture), QSizeF(w, h), faces);
    const int x = std::clamp(int(std::lround(centre.x() - w / 2.0)), 0, picture.width() - w);
    const int y = std::clamp(int(std::lround(centre.y() - h / 2.0)), 0, picture.height() - h);
    return QRect(x, y, w, h);
}

QPoint FillOrigin(QSize cover, int W, int H, const QList<QRectF> &faces)
{
    // Without faces this is exactly the centred cut the page has always had.
    if (faces.isEmpty())
        return QPoint(Round((cover.width() - W) / 2.0), Round((cover.height() - H) / 2.0));
    const QPointF centre = FaceCropCentre(QSizeF(cover), QSizeF(W, H), faces);
    return QPoint(std::clamp(Round(centre.x() - W / 2.0), 0, std::max(0, cover.width() - W)),
                  std::clamp(Round(centre.y() - H / 2.0), 0, std::max(0, cover.height() - H)));
}

QPoint FillCutOrigin(QSize cover, int W, int H, const QRectF &window)
{
    const QPointF centre = window.center();
    return QPoint(
        std::clamp(Round(centre.x() * cover.width() - W / 2.0), 0, std::max(0, cover.width() - W)),
        std::clamp(Round(centre.y() * cover.height() - H / 2.0), 0, std::max(0, cover.height() - H)));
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

QRectF PhotoLayerCrop(const LayerStack &stack, int i, const QList<QRectF> &faces)
{
    if (i <= 0 || !stack.isValid(i))
        return QRectF();
    const Layer &l = stack.layer(i);
    const LayerRecord r = stack.records.record(i);
    if (r.picture != 1 || r.file.isEmpty() || r.rotation % 360 != 0 || l.Rotation != 0 ||
        l.picture.isNull() || l.Width <= 0 || l.Height <= 0)
        return QRectF();
    const double pictureAspect = double(l.picture.width()) / l.picture.height();
    const double boxAspect = double(l.Width) / l.Height;
    if (std::abs(boxAspect / pictureAspect - 1) <= kSameProportions)
        return QRectF();
    return FaceCropWindow(QSizeF(l.picture.size()), QSizeF(l.Width, l.Height),
                          MirroredFaces(faces, r.hflip, r.vflip));
}

} // namespace mtv
