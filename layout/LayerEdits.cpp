/*
 * Carries out the layout page's layer buttons on a LayerStack and its LayerRecords. Every reorder
 * calls ReorderLayerRecords first and then the matching LayerStack move, so record i keeps
 * describing layer i. Each function reports through EditOutcome; an error is set only when the
 * current layer index is invalid.
 */
#include "layout/LayerEdits.h"

#include <QTransform>

namespace mtv {

namespace {

QString OutOfRange(int index)
{
    return QStringLiteral("Layer index out of range (%1)").arg(index);
}

} // namespace

EditOutcome EditLayer(LayerStack &stack, LayerEdit edit, int &current, QSize page)
{
    EditOutcome out;
    const int n = stack.count();
    const int c = current;
    switch (edit) {
    // Only the box changes: the layer is stretched over the whole page at the origin, and its
    // picture and rotation are left as they were.
    case LayerEdit::FillOut: {
        if (!stack.isValid(c)) {
            out.error = OutOfRange(c);
            return out;
        }
        Layer &l = stack.layer(c);
        l.PosX = 0;
        l.PosY = 0;
        l.Width = page.width();
        l.Height = page.height();
        out.done = true;
        return out;
    }
    case LayerEdit::MoveUp:
        // c > 0 keeps the page fixed at 0, and c < n - 1 ensures a layer c + 1 exists. Moving up
        // raises the index, so the layer is painted later, on top.
        if (n > 2 && c > 0 && c < n - 1) {
            ReorderLayerRecords(stack.records, c, RecordMove::Up);
            stack.moveLayer(c, c + 1);
            current = c + 1;
            out.done = true;
        }
        return out;
    case LayerEdit::MoveDown:
        // c > 1 keeps layer 1 from moving into slot 0, the page.
        if (c > 1) {
            if (!stack.isValid(c)) {
                out.error = OutOfRange(c);
                return out;
            }
            ReorderLayerRecords(stack.records, c, RecordMove::Down);
            stack.moveLayer(c, c - 1);
            current = c - 1;
            out.done = true;
        }
        return out;
    case LayerEdit::Remove:
        if (c > 0) {
            // Delete shifts each following record one place down, so the records keep matching the
            // layers after removeLayer.
            ReorderLayerRecords(stack.records, c, RecordMove::Delete);
            if (!stack.isValid(c)) {
                out.error = OutOfRange(c);
                return out;
            }
            stack.removeLayer(c);
            out.done = true;
        }
        return out;
    case LayerEdit::RemoveAll:
        if (n > 2) {
            // Layers 0 and 1 stay. Index 2 is removed until only two layers are left; the records
            // and current are not touched.
            while (stack.count() > 2)
                stack.removeLayer(2);
            out.done = true;
        }
        return out;
    }
    return out;
}

EditOutcome TurnLayer(LayerStack &stack, LayerTurn turn, int current)
{
    EditOutcome out;
    // Layer 0 is the page: it is neither turned nor mirrored, as the mouse never turns it.
    if (stack.isEmpty() || current == 0)
        return out;
    if (!stack.isValid(current)) {
        out.error = OutOfRange(current);
        return out;
    }
    Layer &l = stack.layer(current);
    // The record is copied, changed in the switch and written back by setRecord, which lengthens
    // the record arrays if they are short.
    LayerRecord r = stack.records.record(current);
    switch (turn) {
    case LayerTurn::Left:
    case LayerTurn::Right: {
        const bool left = turn == LayerTurn::Left;
        // RecordTurn receives +90 for a left turn and -90 for a right turn and adjusts that value
        // from the record before it is added.
        r.rotation += RecordTurn(r, left ? 90 : -90);
        // Counter-clockwise on screen is a negative angle for Qt (y points down).
        if (!l.picture.isNull())
            l.picture = l.picture.transformed(QTransform().rotate(left ? -90 : 90), Qt::FastTransformation);
        // The box keeps its position and exchanges its sides, so a 300 x 200 box becomes 200 x 300
        // and matches the turned picture.
        std::swap(l.Width, l.Height);
        break;
    }
    case LayerTurn::FlipHorizontal:
        // Each flip toggles its flag, so flipping twice restores the record and the picture.
        r.hflip = !r.hflip;
        if (!l.picture.isNull())
            l.picture = l.picture.mirrored(true, false);
        break;
    case LayerTurn::FlipVertical:
        r.vflip = !r.vflip;
        if (!l.picture.isNull())
            l.picture = l.picture.mirrored(false, true);
        break;
    }
    stack.records.setRecord(current, r);
    out.done = true;
    return out;
}

} // namespace mtv
