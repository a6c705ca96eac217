/*
 * Draws the line icons of the Glyph enumeration with QPainter on a 24 x 24 grid, and wraps them in
 * an icon engine that scales that grid to any requested rectangle. At paint time the engine takes
 * the palette's button text colour for the icon mode, sets a round-capped pen and no brush, and
 * then calls DrawGlyph. DrawGlyph uses the pen's colour as ink for the filled parts. Several
 * glyphs reuse another glyph under a transform: their case translates, rotates or mirrors the
 * painter and falls through to the case that draws. MakeGlyphButton shows an icon at 20 pixels on
 * a button of fixed size.
 */
#include "common/ui/GlyphIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace mtv {

namespace {

// Paints at whatever size is asked for, so one engine serves every icon size.
class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(Glyph g) : glyph_(g) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The application palette is read on every paint, so an existing icon takes up a changed
        // palette the next time it is drawn.
        const QPalette pal = QApplication::palette();
        // Only the Disabled mode changes the colour. Normal, Active and Selected all use the
        // active group's button text.
        const QColor c =
            pal.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        // Saving and restoring leaves the caller's painter as it was after the transform, pen and
        // brush set here.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Maps the 24-unit grid onto rect. A 20 x 20 rect scales by 20/24, about 0.83, so the
        // 1.7-unit pen strokes about 1.4 pixels wide.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setPen(QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        DrawGlyph(*painter, glyph_);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is filled transparent first, because a new QPixmap's contents are undefined.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // Qt copies an icon's engine through clone, and the copy needs nothing but the glyph.
    QIconEngine *clone() const override { return new GlyphEngine(glyph_); }

private:
    Glyph glyph_;
};

} // namespace

void DrawGlyph(QPainter &p, Glyph g)
{
    // Filled parts use the pen's colour as their brush, so they match the strokes in whatever
    // colour the caller set.
    const QColor ink = p.pen().color();
    switch (g) {
    case Glyph::FillOut: {
        p.drawRect(QRectF(4, 4, 16, 16));
        // Four corner arrowheads, each a three-point polyline. The two diagonal lines below add
        // shafts from the top-left and bottom-right heads toward the centre.
        const QPointF arrows[4][3] = {{{7, 11}, {7, 7}, {11, 7}},
                                      {{13, 7}, {17, 7}, {17, 11}},
                                      {{17, 13}, {17, 17}, {13, 17}},
                                      {{11, 17}, {7, 17}, {7, 13}}};
        for (const auto &a : arrows)
            p.drawPolyline(a, 3);
        p.drawLine(QPointF(7, 7), QPointF(10.5, 10.5));
        p.drawLine(QPointF(17, 17), QPointF(13.5, 13.5));
        break;
    }
    case Glyph::MoveDown:
        // Rotating 180 degrees about the grid centre (12, 12) turns the up arrow into the down
        // arrow, and moves the bar at y 20.5 to y 3.5, above the arrow.
        p.translate(12, 12);
        p.rotate(180);
        p.translate(-12, -12);
        [[fallthrough]];
    case Glyph::MoveUp: {
        p.drawLine(QPointF(12, 17), QPointF(12, 4));
        const QPointF head[3] = {{7, 9}, {12, 4}, {17, 9}};
        p.drawPolyline(head, 3);
        p.drawLine(QPointF(5, 20.5), QPointF(19, 20.5));
        break;
    }
    case Glyph::Delete:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::DeleteAll: {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        // The three short lines are the lid's handle, rising from the lid line at y 6.5 to y 3.5.
        p.drawLine(QPointF(9.5, 6.5), QPointF(10.5, 3.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
        p.drawLine(QPointF(13.5, 3.5), QPointF(14.5, 6.5));
        QPainterPath can;
        can.moveTo(6, 6.5);
        can.lineTo(7.5, 20.5);
        can.lineTo(16.5, 20.5);
        can.lineTo(18, 6.5);
        p.drawPath(can);
        p.drawLine(QPointF(10, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(14, 10), QPointF(13.5, 17));
        break;
    }
    case Glyph::RotateRight:
        // Translating by 24 and scaling x by -1 mirrors the grid across x = 12, so RotateRight is
        // the mirror image of RotateLeft.
        p.translate(24, 0);
        p.scale(-1, 1);
        [[fallthrough]];
    case Glyph::RotateLeft: {
        QPainterPath arc;
        // The circle has diameter 14 and its centre at (12, 12). The arc starts at 120 degrees and
        // sweeps 290 degrees clockwise, because the span is negative, leaving a 70-degree gap.
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 120);
        arc.arcTo(QRectF(5, 5, 14, 14), 120, -290);
        p.drawPath(arc);
        // The arc's start point is the tip: 12 + 7 cos 120 = 8.5 and 12 - 7 sin 120 ≈ 5.9, so the
        // head's arms end near (7.5, 0.9) and (13.5, 4.9).
        const QPointF tip = arc.pointAtPercent(0);
        const QPointF head[3] = {tip + QPointF(-1, -5), tip, tip + QPointF(5, -1)};
        p.drawPolyline(head, 3);
        break;
    }
    case Glyph::FlipVer:
        // Rotating 90 degrees about the centre turns the left-right flip into an up-down one.
        p.translate(12, 12);
        p.rotate(90);
        p.translate(-12, -12);
        [[fallthrough]];
    case Glyph::FlipHor: {
        const QPointF left[3] = {{3, 6}, {9.5, 12}, {3, 18}};
        const QPointF right[3] = {{21, 6}, {14.5, 12}, {21, 18}};
        // The left triangle is drawn with the painter's current brush, which is none when the icon
        // engine draws it. The right triangle is filled with ink between save and restore.
        p.drawPolygon(left, 3);
        p.save();
        p.setBrush(ink);
        p.drawPolygon(right, 3);
        p.restore();
        // The dashed axis uses a thinner copy of the pen. The painter keeps that pen afterwards,
        // so this line stays the last thing drawn in the case.
        QPen dashed = p.pen();
        dashed.setWidthF(1.2);
        dashed.setDashPattern({2, 2});
        p.setPen(dashed);
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        break;
    }
    case Glyph::Pen: {
        const QPointF body[5] = {{4, 20}, {5.5, 14.5}, {15.5, 4.5}, {19.5, 8.5}, {9.5, 18.5}};
        // The nib end sits at (4, 20). The line across the body marks the band behind the nib, and
        // the filled triangle at the end is the point.
        p.drawPolygon(body, 5);
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        p.save();
        p.setBrush(ink);
        const QPointF tip[3] = {{4, 20}, {4.8, 17}, {7, 19.2}};
        p.drawPolygon(tip, 3);
        p.restore();
        break;
    }
    case Glyph::Eraser: {
        const QPointF body[4] = {{3.5, 14.5}, {12, 6}, {20, 14}, {11.5, 22.5}};
        p.drawPolygon(body, 4);
        p.save();
        p.setBrush(ink);
        const QPointF tip[4] = {{3.5, 14.5}, {7.5, 10.5}, {15.5, 18.5}, {11.5, 22.5}};
        // The filled polygon shares the body's lower-left edge and covers the half nearest it.
        p.drawPolygon(tip, 4);
        p.restore();
        break;
    }
    case Glyph::Fill: {
        const QPointF bucket[4] = {{3.5, 12}, {10.5, 5}, {17.5, 12}, {10.5, 19}};
        p.drawPolygon(bucket, 4);
        p.drawLine(QPointF(10.5, 5), QPointF(10.5, 2.5));
        QPainterPath drop;
        drop.moveTo(20, 13.5);
        // Two mirrored cubic curves meet at the top (20, 13.5) and the bottom (20, 20.5), forming
        // a filled drop beside the bucket.
        drop.cubicTo(21.5, 16.5, 22.5, 18, 20, 20.5);
        drop.cubicTo(17.5, 18, 18.5, 16.5, 20, 13.5);
        p.save();
        p.setBrush(ink);
        p.drawPath(drop);
        p.restore();
        break;
    }
    case Glyph::Undo: {
        QPainterPath hook;
        hook.moveTo(19, 19);
        hook.cubicTo(19, 11, 15, 9, 6, 9);
        p.drawPath(hook);
        const QPointF head[3] = {{10, 5}, {6, 9}, {10, 13}};
        p.drawPolyline(head, 3);
        break;
    }
    case Glyph::Redo:
        // Redo is Undo mirrored across x = 12. Save and restore keep the mirror from reaching
        // whatever the caller draws next.
        p.save();
        p.translate(24, 0);
        p.scale(-1, 1);
        DrawGlyph(p, Glyph::Undo);
        p.restore();
        break;
    case Glyph::Clear: {
        QPainterPath page;
        page.moveTo(5, 3);
        page.lineTo(14, 3);
        page.lineTo(19, 8);
        page.lineTo(19, 21);
        page.lineTo(5, 21);
        // Closing the subpath joins the bottom-left corner back to (5, 3), so the page outline has
        // no gap.
        page.closeSubpath();
        p.drawPath(page);
        const QPointF fold[3] = {{14, 3}, {14, 8}, {19, 8}};
        p.drawPolyline(fold, 3);
        p.drawLine(QPointF(9, 11.5), QPointF(15, 17.5));
        p.drawLine(QPointF(15, 11.5), QPointF(9, 17.5));
        break;
    }
    case Glyph::Save:
        // A rounded body with a shutter at the top and a label area at the bottom.
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case Glyph::Transfer: {
        // An arrow enters from the left into a box on the right half of the grid.
        p.drawRect(QRectF(12.5, 4, 8, 16));
        p.drawLine(QPointF(3, 12), QPointF(16, 12));
        const QPointF head[3] = {{12, 8}, {16, 12}, {12, 16}};
        p.drawPolyline(head, 3);
        break;
    }
    }
}

QIcon GlyphIcon(Glyph g)
{
    // QIcon takes ownership of the engine and deletes it with the icon.
    return QIcon(new GlyphEngine(g));
}

QPushButton *MakeGlyphButton(const QString &name, Glyph g, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(GlyphIcon(g));
    // A 20-pixel icon in a 34 x 30 button leaves 7 pixels on each side and 5 above and below,
    // before the style's own margins.
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 30);
    return b;
}

} // namespace mtv
