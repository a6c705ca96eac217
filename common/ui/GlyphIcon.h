#pragma once
// Line-drawn icons for the edit and tool buttons of the pages. They are drawn
// at paint time in the button text colour, so they follow the skin.

#include <QIcon>

class QPainter;
class QPushButton;

namespace mtv {

enum class Glyph {
    // Layer editing.
    FillOut,
    MoveUp,
    MoveDown,
    Delete,
    DeleteAll,
    RotateLeft,
    RotateRight,
    FlipHor,
    FlipVer,
    // Shape drawing tools.
    Pen,
    Eraser,
    Fill,
    Undo,
    Redo, // the undo arrow mirrored
    Clear,
    Save,
    Transfer
};

// Draws a glyph on a 24 x 24 grid with the painter's pen.
void DrawGlyph(QPainter &p, Glyph g);

QIcon GlyphIcon(Glyph g);

// A square button showing only a glyph.
QPushButton *MakeGlyphButton(const QString &name, Glyph g, QWidget *parent);

} // namespace mtv
