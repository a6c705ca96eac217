#pragma once
// System shapes: glyphs of the four symbol fonts ("Webdings", "Wingdings",
// "Wingdings 2", "Wingdings 3") used as collage shapes, and the one routine that
// draws a text black on white, fitted and centred in a canvas.
//
// The four fonts are used when a font of exactly that family is installed.
// Otherwise each character is drawn from the Unicode code point that stands for
// it, in one fixed free symbol family (Symbola, or Noto Sans Symbols 2 where
// Symbola has no glyph), so that every glyph comes from a single known font.
//
// Everything here is GUI-free (Qt Gui only) and may run on any thread.
//
// Font sizes are given in points at 96 dots per inch, the screen resolution the
// shapes are measured in: a point size s is drawn at Round(s * 96 / 72) pixels.
// "Text width" and "text height" are the width and height of the drawn text's
// box (see FittedTextBox), the measures the sizing loops compare with the canvas.

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace mtv {

inline constexpr int SymbolFontCount = 4;
// Character codes of the glyph list ShapeView: entry i stands for code i + 34.
inline constexpr int FirstGlyphCode = 34;
inline constexpr int LastGlyphCode = 255;

// "Webdings", "Wingdings", "Wingdings 2", "Wingdings 3" for 1..4; empty otherwise.
QString SymbolFontName(int fontNumber);
// 1..4 for one of the four names (exact, as FontShapeBox shows them); 0 otherwise.
int SymbolFontNumber(const QString &name);
// The glyph characters of a font's system shapes, in gallery order
// (font 1: "WXYdnrs3456-=[]\\./~*(){}"); empty outside 1..4.
QString SystemShapeGlyphs(int fontNumber);

// The Unicode code point that stands for character `code` of symbol font
// `fontNumber`; 0 when Unicode has none.
char32_t SymbolGlyphUnicode(int fontNumber, int code);

// What draws character `code` of a symbol font: the font itself when installed,
// else its Unicode stand-in in the fallback family. `drawable` is false when
// neither can draw it (no code point, or no installed font has the glyph).
struct GlyphFace {
    QFont font;   // family and style; the size is set by the drawing routines
    QString text; // the one character to draw
    bool drawable = false;
};
GlyphFace SymbolGlyphFace(int fontNumber, int code);

// The symbol font names that can be drawn on this system, as FontShapeBox lists
// them: installed ones in the order of the system's font list, then the names
// drawn through the fallback family in table order. Empty when neither the
// fonts nor the fallback family are installed.
QStringList AvailableSymbolFonts();

// One system-shape entry of the shape gallery MultiShape.
struct SystemShapeEntry {
    int fontNumber = 0;  // 1..4
    int glyphNumber = 0; // 1-based position in SystemShapeGlyphs(fontNumber)
    QString caption;     // "%d%2d": font number, glyph number right-aligned in 2
};
// The system part of MultiShape for the given font names (as from
// AvailableSymbolFonts), fonts 1..4 in table order: 63 entries when all four
// are present.
QList<SystemShapeEntry> SystemShapeEntries(const QStringList &fonts);

// Reads a glyph item's caption as BuildShapePicture does: font number from the
// first character (1 when it is not a digit), glyph number from the second and
// third (2 when they are not a number).
void ParseSystemShapeCaption(const QString &caption, int &fontNumber, int &glyphNumber);

// The box a text takes when drawn in `font` (pixel size already set), with its
// top-left at (0, 0): its width and height are the "text width" and "text height".
QRect FittedTextBox(const QString &text, const QFont &font);

// Draws `text` black on a white canvas of `canvas` size (Format_RGB32): the size
// starts at `startPoints` and is lowered by `stepPoints` while the text is wider
// or higher than the canvas (never below 1 point); the text is placed at
// ((width - text width) div 2, (height - text height) div 2).
// `usedPoints`, when given, receives the size drawn.
QImage RenderFittedText(const QString &text, QFont font, QSize canvas, int startPoints, int stepPoints,
                        int *usedPoints = nullptr);

// System shape `glyphNumber` (1-based) of font `fontNumber` fitted in `canvas`
// by RenderFittedText. A white canvas when the glyph cannot be drawn.
//   gallery thumbnail (FillShapeGallery): canvas 120 x 120, start 100, step 1
//   page picture (BuildShapePicture): LayoutWidth x LayoutHeight,
//       start min(LayoutWidth, LayoutHeight), step 2
QImage RenderSystemShape(int fontNumber, int glyphNumber, QSize canvas, int startPoints, int stepPoints);

// Item `k` (0-based) of the system part of MultiShape for the given fonts: the
// same picture as RenderSystemShape of SystemShapeEntries(fonts)[k]. A null
// image when k is not a system-shape item.
QImage RenderSystemShapeItem(const QStringList &fonts, int k, QSize canvas, int startPoints, int stepPoints);

// Character `code` (34..255) of a symbol font as the glyph list ShapeView shows
// it: 100 x 100, start 80 points, step 1. A null image when the glyph cannot be
// drawn (such codes are left out of the list).
QImage RenderGlyphListItem(int fontNumber, int code);

} // namespace mtv
