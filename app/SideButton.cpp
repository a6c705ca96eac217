/*
 * Draws a fixed 100 x 80 page button by hand: a 46-pixel icon above its trimmed caption, layered
 * translucent rounded rectangles as a glow whenever glows() holds, and a dotted outline while it
 * has keyboard focus. Each setter stores its value and repaints; hover comes from the enter and
 * leave events.
 */
#include "app/SideButton.h"

#include <QPainter>
#include <QPainterPath>

namespace mtv {

SideButton::SideButton(int index, QWidget *parent) : QAbstractButton(parent), index_(index)
{
    // Matches sizeHint(), so layouts cannot stretch it and the fixed drawing offsets below stay
    // right.
    setFixedSize(100, 80);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from Tab only, so a mouse click leaves no dotted focus outline behind.
    setFocusPolicy(Qt::TabFocus);
}

void SideButton::setImage(const QIcon &icon, int imageIndex)
{
    icon_ = icon;
    imageIndex_ = imageIndex;
    update();
}

void SideButton::setGlowColour(const QColor &c)
{
    glow_ = c;
    update();
}

void SideButton::setTextColour(const QColor &c)
{
    text_ = c;
    update();
}

void SideButton::enterEvent(QEnterEvent *)
{
    hover_ = true;
    update();
}

void SideButton::leaveEvent(QEvent *)
{
    hover_ = false;
    update();
}

void SideButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect().adjusted(3, 2, -3, -2);
    const QColor glow = glow_.isValid() ? glow_ : palette().color(QPalette::Highlight);
    // The glow marks the shown page's button (its selected image) and the one
    // under the pointer; keyboard focus gets a plain outline of its own.
    if (glows()) {
        // A few widening translucent outlines stand in for a blurred glow.
        for (int i = glowSize_ / 3; i > 0; --i) {
            QColor c = glow;
            // With the default glow size 12 there are four layers, i from 4 down to 1, with alphas
            // 18, 26, 34 and 42, the last on the full rectangle; overlapping layers add up toward
            // the middle. A size below 3 draws none.
            c.setAlpha(18 + 8 * (glowSize_ / 3 - i));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(i - 1, i - 1, -(i - 1), -(i - 1)), 10, 10);
        }
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(glow, 1, Qt::DotLine));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
    }
    const int iconSize = 46;
    const QRect iconRect((width() - iconSize) / 2, 6, iconSize, iconSize);
    icon_.paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    QFont f = font();
    f.setPointSizeF(9.5);
    f.setBold(hover_);
    p.setFont(f);
    p.setPen(text_.isValid() ? text_ : palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 54, width(), 22), Qt::AlignHCenter | Qt::AlignVCenter, text().trimmed());
}

} // namespace mtv
