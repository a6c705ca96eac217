#pragma once
// The edit, rotate and flip buttons of the layout page on the layer stack,
// GUI-free. The caller logs and repaints.

#include "layout/LayerStack.h"

#include <QSize>
#include <QString>

namespace mtv {

enum class LayerEdit { FillOut, MoveUp, MoveDown, Remove, RemoveAll };
enum class LayerTurn { Left, Right, FlipHorizontal, FlipVertical };

struct EditOutcome {
    bool done = false; // the button's condition held and its action ran
    QString error;     // set when the action failed (current layer gone, ...)
};

// EditLayers for the layer current (updated by move up and move down).
// Conditions, with n layers and c the current layer: fill out always; move
// up n > 2, 0 < c < n - 1; move down c > 1; remove c > 0; remove all n > 2.
EditOutcome EditLayer(LayerStack &stack, LayerEdit edit, int &current, QSize page);

// RotateLayers for layer current: the record's rotation (+90 left, -90 right,
// the other way round on a layer mirrored once, so the record keeps
// describing what the page shows) or flip flag, the picture turned or mirrored, the display size exchanged on
// a turn. Nothing happens while the stack is empty or to layer 0, the page
// (done false, no error).
EditOutcome TurnLayer(LayerStack &stack, LayerTurn turn, int current);

} // namespace mtv
