#include "common/ui/PageTitle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace mtv {

namespace {
// Gap in pixels between the baseline and the top of the mirror image.
constexpr int ReflectionGap = 2;
// Opacity (0..255) of the mirror image right below the baseline.
constexpr int ReflectionAlpha = 90;
} // namespace

PageTitle::PageTitle(QWidget *parent) : PageTitle(QString(), parent) {}

PageTitle::PageTitle(const QString &text, QWidget *parent) : ColourLabel(text, parent)
{
    QFont f = font();
    f.setPointSizeF(16);
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int PageTitle::reflectionHeight() const
{
    // The whole glyph height, mirrored and squeezed to half: letters stay recognisable.
    return (fontMetrics().ascent() + 1) / 2;
}

QSize PageTitle::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int textHeight = std::max(fm.height(), fm.ascent() + ReflectionGap + reflectionHeight());
    const QMargins m = contentsMargins();
    // Half a character of room on the right for the overhang of bold glyphs.
    return {fm.horizontalAdvance(text()) + fm.averageCharWidth() / 2 + m.left() + m.right(),
            textHeight + m.top() + m.bottom()};
}

void PageTitle::paintEvent(QPaintEvent *)
{
    const QString t = text();
    if (t.isEmpty())
        return;
    const QRect area = contentsRect();
    const QFontMetrics fm = fontMetrics();
    const int textWidth = fm.horizontalAdvance(t);
    int x = area.left();
    const Qt::Alignment h =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        x += (area.width() - textWidth) / 2;
    else if (h & Qt::AlignRight)
        x += area.width() - textWidth;
    const int baseline = area.top() + fm.ascent();
    const QColor colour = textColour();

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The mirror image is drawn into its own layer so it can fade out downwards.
    const int reflectionTop = baseline + ReflectionGap;
    const int reflectionHeightPx = std::min(reflectionHeight(), height() - reflectionTop);
    if (reflectionHeightPx > 0) {
        QImage layer = transparentLayer(QSize(width(), reflectionHeightPx));
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::TextAntialiasing);
            lp.setFont(font());
            lp.setPen(colour);
            // Mirror about the baseline at half height: the bottom row of the
            // glyphs lands on layer row 0, their tops on the last row.
            lp.scale(1, -0.5);
            lp.drawText(QPoint(x, 0), t);
            lp.resetTransform();
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient fade(0, 0, 0, reflectionHeightPx);
            fade.setColorAt(0, QColor(0, 0, 0, ReflectionAlpha));
            fade.setColorAt(1, QColor(0, 0, 0, 0));
            lp.fillRect(QRect(0, 0, width(), reflectionHeightPx), fade);
        }
        p.drawImage(QPoint(0, reflectionTop), layer);
    }

    p.setFont(font());
    p.setPen(colour);
    p.drawText(QPoint(x, baseline), t);
}

} // namespace mtv
