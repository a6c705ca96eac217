/*
 * Keeps the page's layers (a picture, a box on the page, an interactive rotation, visibility and
 * crop) together with LayerRecords, six parallel arrays indexed like the layers that record each
 * layer's type, file, rotation, picture and mirrors. resize and setRecord keep those arrays
 * equally long, and ReorderLayerRecords moves them in step with the layer moves. pictureToPage
 * maps picture pixels onto the page; outline, layerAt and paintLayer all rely on it, and flatten
 * paints the visible layers in index order. foldRotation adds interactive turns to the record;
 * fixRotation and fixBorders write the turn and the trimmed transparent margins into the picture
 * itself.
 */
#include "layout/LayerStack.h"

#include "common/Functions.h"
#include "layout/FaceCrop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mtv {

// ---- records ----

void LayerRecords::resize(int n)
{
    // A negative count is treated as zero. file is a string list without resize, so it is trimmed
    // or padded one entry at a time.
    n = qMax(0, n);
    type.resize(n);
    rotation.resize(n);
    picture.resize(n);
    hflip.resize(n);
    vflip.resize(n);
    while (file.size() > n)
        file.removeLast();
    while (file.size() < n)
        file.append(QString());
}

LayerRecord LayerRecords::record(int i) const
{
    // Any field whose array is too short keeps LayerRecord's default, so reading past the end is
    // allowed.
    LayerRecord r;
    if (i < 0)
        return r;
    if (i < type.size())
        r.type = type.at(i);
    if (i < file.size())
        r.file = file.at(i);
    if (i < rotation.size())
        r.rotation = rotation.at(i);
    if (i < picture.size())
        r.picture = picture.at(i);
    if (i < hflip.size())
        r.hflip = hflip.at(i) != 0;
    if (i < vflip.size())
        r.vflip = vflip.at(i) != 0;
    return r;
}

void LayerRecords::setRecord(int i, const LayerRecord &r)
{
    if (i < 0)
        return;
    // Writing past the end first grows all six arrays to i + 1.
    if (i >= size())
        resize(i + 1);
    type[i] = r.type;
    file[i] = r.file;
    rotation[i] = r.rotation;
    picture[i] = r.picture;
    hflip[i] = r.hflip ? 1 : 0;
    vflip[i] = r.vflip ? 1 : 0;
}

void LayerRecords::setLayerFile(int layer, const QString &path)
{
    if (layer < 0)
        return;
    // All six arrays grow together, so they stay equally long.
    if (layer >= size())
        resize(layer + 1);
    file[layer] = path;
}

void ReorderLayerRecords(LayerRecords &r, int p, RecordMove move)
{
    const int n = r.size();
    auto exchange = [&r](int a, int b) {
        r.type.swapItemsAt(a, b);
        r.file.swapItemsAt(a, b);
        r.rotation.swapItemsAt(a, b);
        r.picture.swapItemsAt(a, b);
        r.hflip.swapItemsAt(a, b);
        r.vflip.swapItemsAt(a, b);
    };
    switch (move) {
    case RecordMove::Up:
        if (p >= 0 && p + 1 < n)
            exchange(p, p + 1);
        break;
    case RecordMove::Down:
        if (p >= 1 && p < n)
            exchange(p, p - 1);
        break;
    case RecordMove::Delete:
        if (p < 0)
            return;
        // Each record takes the one after it, from p to n - 2, and the array length stays n. With
        // n 5 and p 2, records 3 and 4 move to 2 and 3, and slot 4 keeps its old record. A p at or
        // beyond n changes nothing.
        for (int q = p; q <= n - 2; ++q)
            r.setRecord(q, r.record(q + 1));
        break;
    }
}

QTransform TurnTransform(double angle)
{
    // Counter-clockwise on screen is clockwise for Qt (y points down). Qt makes
    // exact matrices only for some spellings of the quarter turns (90, 180,
    // 270), so the angle is brought into [0, 360) first.
    double clockwise = std::fmod(-angle, 360.0);
    // For example, angle 90 gives fmod(-90, 360) = -90 and then 270; angle -450 gives 90; angle 0
    // leaves the transform as the identity.
    if (clockwise < 0)
        clockwise += 360.0;
    QTransform t;
    if (clockwise != 0)
        t.rotate(clockwise);
    return t;
}

QTransform RecordTransform(const LayerRecord &r)
{
    QTransform t;
    if (r.hflip || r.vflip)
        t.scale(r.hflip ? -1 : 1, r.vflip ? -1 : 1);
    // In Qt's product, the left factor acts on a point first, so the point is turned first and
    // then mirrored.
    return TurnTransform(r.rotation) * t;
}

// The result is the highest index among the first min(layerCount, MaxLayers) records whose type is
// KindShape. When there is none, the result is 1.
quint8 ShapeLayerIndex(const LayerRecords &records, int layerCount)
{
    quint8 result = 1;
    const int n = qMin(layerCount, int(LayerStack::MaxLayers));
    for (int i = 0; i < n; ++i)
        if (i < records.size() && records.type.at(i) == KindShape)
            result = quint8(i);
    return result;
}

// ---- layers ----

namespace {

QImage Premultiplied(const QImage &picture)
{
    // A null picture, or one already premultiplied, is returned as it is, without conversion.
    if (picture.isNull() || picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Bounding rectangle of the pixels that are not fully transparent.
QRect OpaqueRect(const QImage &img)
{
    // A picture with no alpha channel is opaque everywhere, so its whole rectangle is returned.
    if (!img.hasAlphaChannel())
        return img.rect();
    const QImage a = Premultiplied(img);
    int top = -1, bottom = -1, left = a.width(), right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        // The scan from the right stops at first, so a row with a single opaque pixel gets first
        // equal to last.
        for (int x = a.width() - 1; x >= first; --x)
            if (qAlpha(line[x]) != 0) {
                last = x;
                break;
            }
        if (top < 0)
            top = y;
        bottom = y;
        left = qMin(left, first);
        right = qMax(right, last);
    }
    // A fully transparent picture gives an empty rectangle, and fixBorders then leaves the picture
    // alone.
    if (top < 0)
        return QRect();
    // The two-point constructor includes both corners: a single opaque pixel at (3, 4) gives a 1 x
    // 1 rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QPoint LayerStack::defaultPlace() const
{
    // Layers 0 and 1 are page-wide; the cascade starts with the first layer above them.
    const int step = 14;
    // count() is taken before the new layer is added. With 2 layers the place is (0, 0), with 3 it
    // is (14, 14), and with 8 it is back to (0, 0), because the offset repeats every six layers.
    const int k = qMax(0, count() - 2) % 6;
    return QPoint(k * step, k * step);
}

int LayerStack::addLayer(const QImage &picture)
{
    return addLayer(picture, defaultPlace());
}

int LayerStack::addLayer(const QImage &picture, QPoint place)
{
    // A full stack adds nothing and returns -1.
    if (count() >= MaxLayers)
        return -1;
    Layer l;
    l.picture = Premultiplied(picture);
    l.PosX = place.x();
    l.PosY = place.y();
    // The box starts at the picture's own size, one page unit for each picture pixel.
    l.Width = l.picture.width();
    l.Height = l.picture.height();
    layers_.append(l);
    return count() - 1;
}

void LayerStack::removeLayer(int i)
{
    if (isValid(i))
        layers_.removeAt(i);
}

void LayerStack::moveLayer(int from, int to)
{
    if (isValid(from) && isValid(to) && from != to)
        layers_.move(from, to);
}

void LayerStack::setPicture(int i, const QImage &picture)
{
    if (!isValid(i))
        return;
    Layer &l = layers_[i];
    l.picture = Premultiplied(picture);
    l.Width = l.picture.width();
    l.Height = l.picture.height();
}

void LayerStack::replacePicture(int i, const QImage &picture)
{
    // Unlike setPicture, the box is kept, so the new picture is stretched to the old box.
    if (isValid(i))
        layers_[i].picture = Premultiplied(picture);
}

QTransform LayerStack::pictureToPage(int i) const
{
    const Layer &l = layers_.at(i);
    // With no picture, the box's size (at least 1, so the scale never divides by zero) stands in
    // for it, giving scale 1.
    const double pw = l.picture.isNull() ? qMax(1, l.Width) : l.picture.width();
    const double ph = l.picture.isNull() ? qMax(1, l.Height) : l.picture.height();
    QTransform t;
    if (l.Rotation == 0) {
        t.translate(l.PosX, l.PosY);
        t.scale(l.Width / pw, l.Height / ph);
        return t;
    }
    const double rad = l.Rotation * M_PI / 180.0;
    // A w x h picture turned by an angle has a bounding box of w·c + h·s by w·s + h·c. A 100 x 50
    // picture at 90° in a 50 x 100 box gives kx = ky = 1.
    const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    // Scale so the turned picture's bounding box is the layer's box; exact
    // when the layer keeps the picture's proportions.
    const double kx = l.Width / qMax(1e-9, pw * c + ph * s);
    const double ky = l.Height / qMax(1e-9, pw * s + ph * c);
    // Read from the last call upwards for a point: the picture's centre is moved to the origin,
    // scaled, turned, and then placed at the box's centre.
    t.translate(l.PosX + l.Width / 2.0, l.PosY + l.Height / 2.0);
    t.rotate(-l.Rotation); // y points down: a negative Qt angle turns counter-clockwise
    t.scale(kx, ky);
    t.translate(-pw / 2.0, -ph / 2.0);
    return t;
}

QPolygonF LayerStack::outline(int i) const
{
    const Layer &l = layers_.at(i);
    const double pw = l.picture.isNull() ? qMax(1, l.Width) : l.picture.width();
    const double ph = l.picture.isNull() ? qMax(1, l.Height) : l.picture.height();
    return pictureToPage(i).map(QPolygonF(QRectF(0, 0, pw, ph)));
}

int LayerStack::layerAt(QPointF p) const
{
    // A layer is hit where it shows something, so a photo under the window of
    // a frame can still be picked; failing that, where its outline is.
    for (int i = count() - 1; i >= 0; --i) {
        const Layer &l = layers_.at(i);
        if (!l.Visible || l.picture.isNull())
            continue;
        bool ok = false;
        // A box of zero width or height gives a matrix that cannot be inverted, so that layer is
        // skipped.
        const QPointF q = pictureToPage(i).inverted(&ok).map(p);
        if (!ok)
            continue;
        const int x = int(std::floor(q.x())), y = int(std::floor(q.y()));
        // Alpha 16 or less counts as not shown, so a faint fringe does not catch the click.
        if (x >= 0 && y >= 0 && x < l.picture.width() && y < l.picture.height() &&
            qAlpha(l.picture.pixel(x, y)) > 16)
            return i;
    }
    // The second pass tests outlines even where a picture is transparent, and it also includes
    // visible layers that have no picture.
    for (int i = count() - 1; i >= 0; --i)
        if (layers_.at(i).Visible && outline(i).containsPoint(p, Qt::OddEvenFill))
            return i;
    return -1;
}

void LayerStack::foldRotation(int i)
{
    if (!isValid(i))
        return;
    Layer &l = layers_[i];
    const int angle = Round(l.Rotation);
    // FoldedRotation is the part of the angle already in the record, so only the difference is
    // added. Folded 30 and rotation 90 add 60, and a repeated call adds nothing.
    if (angle == l.FoldedRotation)
        return;
    LayerRecord r = records.record(i);
    r.rotation += RecordTurn(r, angle - l.FoldedRotation);
    records.setRecord(i, r);
    l.FoldedRotation = angle;
}

void LayerStack::fixRotation(int i)
{
    if (!isValid(i))
        return;
    Layer &l = layers_[i];
    if (l.Rotation == 0)
        return;
    foldRotation(i);
    // Once the turn is in the picture, the interactive angle is zero, so nothing of it remains
    // folded.
    l.FoldedRotation = 0;
    if (!l.picture.isNull()) {
        // transformed enlarges the picture to its turned bounding box, and the box is kept, so
        // that larger picture is drawn into the same box.
        QImage turned = Premultiplied(l.picture).transformed(TurnTransform(l.Rotation), Qt::SmoothTransformation);
        l.picture = Premultiplied(turned);
    }
    l.Rotation = 0;
}

void LayerStack::fixBorders(int i)
{
    if (!isValid(i))
        return;
    // The turn is written into the picture first, so the opaque rectangle is measured in the
    // upright picture that the box maps.
    fixRotation(i);
    Layer &l = layers_[i];
    if (l.picture.isNull())
        return;
    const QRect r = OpaqueRect(l.picture);
    if (r.isEmpty() || r == l.picture.rect())
        return;
    // These are page units per picture pixel. With a 200 px wide picture in a 100 wide box, sx is
    // 0.5, so an opaque rectangle starting at x 40 moves PosX by 20.
    const double sx = double(l.Width) / l.picture.width();
    const double sy = double(l.Height) / l.picture.height();
    l.picture = l.picture.copy(r);
    l.PosX += Round(r.x() * sx);
    l.PosY += Round(r.y() * sy);
    l.Width = qMax(1, Round(r.width() * sx));
    l.Height = qMax(1, Round(r.height() * sy));
}

QImage LayerStack::shownPicture(int i) const
{
    const Layer &l = layers_.at(i);
    // The crop is ignored for layer 0, for turned layers and for an empty crop, and the whole
    // picture is returned.
    if (i == 0 || l.crop.isEmpty() || l.Rotation != 0 || l.picture.isNull())
        return l.picture;
    return l.picture.copy(WindowPixels(l.crop, l.picture.size()));
}

void LayerStack::paintLayer(QPainter &painter, int i) const
{
    const Layer &l = layers_.at(i);
    if (l.picture.isNull() || l.Width <= 0 || l.Height <= 0)
        return;
    QTransform toPage = pictureToPage(i);
    QImage picture = shownPicture(i);
    // The sizes differ only when shownPicture returned a cut.
    if (picture.size() != l.picture.size()) {
        // A cut picture fills the box in place of the whole one.
        toPage = QTransform::fromTranslate(l.PosX, l.PosY);
        toPage.scale(double(l.Width) / picture.width(), double(l.Height) / picture.height());
    }
    // Device pixels per picture pixel along each of the picture's axes.
    const QTransform toDevice = toPage * painter.combinedTransform();
    // The lengths of the matrix's columns give the device scale along the picture's x and y axes,
    // whatever the turn.
    const double sx = std::hypot(toDevice.m11(), toDevice.m12());
    const double sy = std::hypot(toDevice.m21(), toDevice.m22());
    if (sx < 1.0 || sy < 1.0) {
        // Shrinking: each device pixel averages the picture pixels it covers,
        // as the screen shows it; bilinear sampling would drop thin lines and
        // break up text.
        const QSize shrunk(qMax(1, qRound(picture.width() * qMin(1.0, sx))),
                           qMax(1, qRound(picture.height() * qMin(1.0, sy))));
        // The extra scale keeps the shrunk picture on the same area. A 1000 px wide picture drawn
        // at sx 0.25 becomes 250 px, and each of its pixels then counts as 4.
        toPage = QTransform::fromScale(double(picture.width()) / shrunk.width(),
                                       double(picture.height()) / shrunk.height()) *
                 toPage;
        picture = picture.scaled(shrunk, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Antialiasing is turned on only for turned layers, whose edges are not aligned with the pixel
    // grid.
    painter.setRenderHint(QPainter::Antialiasing, l.Rotation != 0);
    painter.setTransform(toPage, true);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

QImage LayerStack::flatten(QSize page, const QColor &ground) const
{
    // expandedTo keeps an empty page size from producing a null image to paint on.
    QImage out(page.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.fill(ground);
    QPainter p(&out);
    for (int i = 0; i < count(); ++i)
        if (layers_.at(i).Visible)
            paintLayer(p, i);
    p.end();
    return out;
}

bool PictureShowsRecord(const LayerStack &stack, int i)
{
    if (!stack.isValid(i) || stack.layer(i).picture.isNull())
        return false;
    const QString file = stack.records.record(i).file;
    // A file made only of digits is how a layer names its own index, so the picture already shows
    // what its record describes.
    return std::all_of(file.begin(), file.end(), [](QChar c) { return c.isDigit(); });
}

LayerRecord TurnStillToApply(const LayerStack &stack, int i, bool mirrorsFirst)
{
    LayerRecord r = stack.records.record(i);
    if (PictureShowsRecord(stack, i)) {
        // Only an interactive angle not yet fixed into the picture is left.
        r.rotation = Round(stack.layer(i).Rotation);
        r.hflip = r.vflip = false;
    } else if (mirrorsFirst) {
        r.rotation = RotationAfterMirrors(r);
    }
    return r;
}

void ScaleLayers(LayerStack &stack, double sx, double sy)
{
    for (int i = 0; i < stack.count(); ++i) {
        Layer &l = stack.layer(i);
        const int keep = l.picture.isNull() ? 0 : 1; // a picture never shrinks to nothing
        // The right and bottom edges are scaled, and the size is derived from them, so layers that
        // touch stay touching after rounding. PosX 10, Width 20 and sx 1.3 give right 39, PosX 13
        // and Width 26.
        const int right = Round(double(l.PosX + l.Width) * sx), bottom = Round(double(l.PosY + l.Height) * sy);
        l.PosX = Round(double(l.PosX) * sx);
        l.PosY = Round(double(l.PosY) * sy);
        l.Width = qMax(keep, right - l.PosX);
        l.Height = qMax(keep, bottom - l.PosY);
    }
}

void ScaleLayersAboutCentres(LayerStack &stack, double s, double fx, double fy)
{
    for (int i = 0; i < stack.count(); ++i) {
        Layer &l = stack.layer(i);
        const int keep = l.picture.isNull() ? 0 : 1; // a picture never shrinks to nothing
        // The centre moves by fx and fy, while the size scales by s, so each layer grows or
        // shrinks about its own centre.
        const double cx = (l.PosX + l.Width / 2.0) * fx, cy = (l.PosY + l.Height / 2.0) * fy;
        l.Width = qMax(keep, Round(l.Width * s));
        l.Height = qMax(keep, Round(l.Height * s));
        l.PosX = Round(cx - l.Width / 2.0);
        l.PosY = Round(cy - l.Height / 2.0);
    }
}

int PutDrawnShape(LayerStack &stack, const QImage &drawing, int index)
{
    if (stack.isEmpty())
        return -1;
    // A stack holding only the page gets an empty layer 1, so index 1 always exists for the shape.
    if (stack.count() == 1)
        stack.addLayer(QImage(), QPoint(0, 0));
    // An invalid index, or the page, falls back to layer 1.
    if (!stack.isValid(index) || index == 0)
        index = 1;
    if (stack.records.size() <= index)
        stack.records.resize(index + 1);
    stack.records.type[index] = KindDrawnShape;
    // Like a gallery shape it names its own index, so opening the project
    // does not look for a file.
    stack.records.file[index] = QString::number(index);

    QImage shape = drawing.convertToFormat(QImage::Format_ARGB32);
    // Pure white pixels, of any alpha, become fully transparent, so the drawing's white ground
    // drops out, and fixBorders then trims to the strokes.
    for (int y = 0; y < shape.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            if ((line[x] & 0x00ffffffu) == 0x00ffffffu)
                line[x] = 0;
    }
    Layer &l = stack.layer(index);
    l.Visible = true;
    l.Rotation = 0;
    l.PosX = 0;
    l.PosY = 0;
    // setPicture gives the box the drawing's size at (0, 0) before fixBorders moves and shrinks it
    // to the opaque part.
    stack.setPicture(index, shape);
    stack.fixBorders(index);
    return index;
}

} // namespace mtv
