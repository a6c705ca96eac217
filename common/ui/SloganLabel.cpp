/*
 * Draws a label's text over a blurred copy of itself, so the glyphs get a soft halo. paintEvent
 * renders the glyphs in the glow colour into a layer padded by the radius and blurs it with
 * SoftBlur. The result is kept in glowCache_ under a key built from the text, font, colour, radius
 * and pixel ratio, so repaints reuse it until one of those changes. sizeHint and the paint area
 * both reserve radius_ pixels on every side, so the halo is not clipped. SoftBlur approximates a
 * Gaussian with three box-filter passes over the rows and then the columns.
 */
#include "common/ui/SloganLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace mtv {

namespace {

// One box pass along a line of n pixels, `step` pixels apart; outside counts as 0.
void BoxLine(QRgb *line, int n, int step, int r, std::vector<QRgb> &scratch)
{
    // The line is copied first because it is overwritten in place while the sliding window still
    // needs the original values.
    scratch.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        scratch[size_t(i)] = line[i * step];
    const int window = 2 * r + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
        if (i < 0 || i >= n)
            return;
        const QRgb c = scratch[size_t(i)];
        sum[0] += sign * qAlpha(c);
        sum[1] += sign * qRed(c);
        sum[2] += sign * qGreen(c);
        sum[3] += sign * qBlue(c);
    };
    // The sum starts with the window's left part, from -r to r-1. Indices below zero add nothing,
    // which makes the outside transparent.
    for (int i = -r; i < r; ++i)
        add(i, 1);
    // Each step adds the pixel entering on the right, writes the average and drops the pixel
    // leaving on the left. The divisor is always the full window, so edges fade: with r=1 (window
    // 3), pixel 0 becomes (p0+p1)/3.
    for (int i = 0; i < n; ++i) {
        add(i + r, 1);
        // sum[0] holds alpha and goes last in qRgba. Every channel is averaged alike, so
        // premultiplied pixels stay premultiplied.
        line[i * step] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        add(i - r, -1);
    }
}

} // namespace

void SoftBlur(QImage &image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    // BoxLine reads and writes raw 32-bit QRgb words, so every other format is converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three passes of a box a third of the radius wide give a bell-shaped falloff.
    const int r = std::max(1, radius / 3);
    const int w = image.width();
    const int h = image.height();
    // Rows may be padded past width*4 bytes, so rows are addressed by stride in pixels and not by
    // width.
    const int stride = int(image.bytesPerLine() / 4);
    QRgb *bits = reinterpret_cast<QRgb *>(image.bits());
    std::vector<QRgb> scratch;
    // Each pass blurs every row and then every column; a column walks its pixels stride apart.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BoxLine(bits + y * stride, w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            BoxLine(bits + x, h, stride, r, scratch);
    }
}

SloganLabel::SloganLabel(QWidget *parent) : SloganLabel(QString(), parent) {}

SloganLabel::SloganLabel(const QString &text, QWidget *parent) : ColourLabel(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SloganLabel::setGlowColour(const QColor &c)
{
    glow_ = c;
    update();
}

QColor SloganLabel::glowColour() const
{
    // With no colour set, the palette's Dark role is used.
    return glow_.isValid() ? glow_ : palette().color(QPalette::Dark);
}

void SloganLabel::setGlowRadius(int radius)
{
    // A negative radius is clamped to 0, which skips the glow in paintEvent. updateGeometry is
    // needed because sizeHint includes the radius.
    radius_ = std::max(0, radius);
    updateGeometry();
    update();
}

QSize SloganLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins m = contentsMargins();
    // Without text there is nothing to draw or to glow.
    if (text().isEmpty())
        return {m.left() + m.right(), m.top() + m.bottom()};
    return {fm.horizontalAdvance(text()) + 2 * radius_ + m.left() + m.right(),
            fm.height() + 2 * radius_ + m.top() + m.bottom()};
}

void SloganLabel::changeEvent(QEvent *event)
{
    // A new font changes the text metrics that sizeHint uses, so the layout is told.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QLabel::changeEvent(event);
}

void SloganLabel::paintEvent(QPaintEvent *)
{
    const QString t = text();
    if (t.isEmpty())
        return;
    const QFontMetrics fm = fontMetrics();
    // The contents are shrunk by the radius on each side, so the text is aligned inside room left
    // for the halo.
    const QRect area = contentsRect().adjusted(radius_, radius_, -radius_, -radius_);
    const QRect textRect = QStyle::alignedRect(layoutDirection(), alignment(),
                                               QSize(fm.horizontalAdvance(t), fm.height()), area);
    const QPoint baseline(textRect.left(), textRect.top() + fm.ascent());

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (radius_ > 0) {
        const qreal dpr = devicePixelRatioF();
        const QColor glow = glowColour();
        // A change in any of these fields forces a new blur; the separator keeps neighbouring
        // fields apart.
        const QString key = t + QLatin1Char('\x1f') + font().toString() + QLatin1Char('\x1f') +
                            QString::number(glow.rgba()) + QLatin1Char('\x1f') + QString::number(radius_) +
                            QLatin1Char('\x1f') + QString::number(dpr);
        if (key != cacheKey_ || glowCache_.isNull()) {
            // The layer is the text box grown by the radius on every side, so the blurred glyphs
            // can spread without being cut off.
            const QSize logical(textRect.width() + 2 * radius_, textRect.height() + 2 * radius_);
            QImage img = transparentLayer(logical);
            {
                QPainter gp(&img);
                gp.setRenderHint(QPainter::TextAntialiasing);
                gp.setFont(font());
                gp.setPen(glow);
                gp.drawText(QPoint(radius_, radius_ + fm.ascent()), t);
            }
            // The blur works on device pixels, so the radius is scaled by the pixel ratio: a
            // radius of 6 at ratio 2 blurs by 12.
            SoftBlur(img, qRound(radius_ * dpr));
            glowCache_ = img;
            cacheKey_ = key;
        }
        // The blur spreads the glyphs thinly; two layers make the halo visible.
        const QPoint origin = textRect.topLeft() - QPoint(radius_, radius_);
        p.drawImage(origin, glowCache_);
        p.drawImage(origin, glowCache_);
    }
    // The text is drawn last, so it sits on top of the halo.
    p.setFont(font());
    p.setPen(textColour());
    p.drawText(baseline, t);
}

} // namespace mtv
