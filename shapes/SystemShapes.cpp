#include "shapes/SystemShapes.h"

#include "common/Functions.h"
#include "shapes/SymbolFontTable.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRawFont>

#include <algorithm>

namespace mtv {

namespace {

// Indexed by fontNumber - 1. SymbolFontNumber compares against these names exactly.
const char *const kFontNames[SymbolFontCount] = {"Webdings", "Wingdings", "Wingdings 2", "Wingdings 3"};
// Glyph number g of a font is character g - 1 of its string here.
const char *const kGlyphs[SymbolFontCount] = {"WXYdnrs3456-=[]\\./~*(){}", "JKLSXlnstuvwz[", "ADEHILMbcdefgh",
                                              "pqtuxyz~{}|"};

// Stand-in families, in order of preference. Each glyph comes wholly from the
// first that has it, so Qt never substitutes another font for part of a text.
const char *const kFallbackFamilies[] = {"Symbola", "Noto Sans Symbols2", "Noto Sans Symbols 2"};

bool FamilyInstalled(const QString &family)
{
    // The match is case-sensitive, so a family the database reports with other capitals counts as
    // not installed.
    return QFontDatabase::families().contains(family, Qt::CaseSensitive);
}

// Which stand-in family has a code point; the answers are kept, the font list
// does not change while the program runs.
QString FallbackFamilyFor(char32_t ucs)
{
    // The statics are built and read only while the mutex below is held, so callers on several
    // threads wait for one another.
    static QMutex mutex;
    static QHash<char32_t, QString> known;
    static QList<QRawFont> fonts;
    static QStringList families;
    const QMutexLocker lock(&mutex);
    if (families.isEmpty()) {
        for (const char *name : kFallbackFamilies) {
            const QString family = QString::fromLatin1(name);
            if (!FamilyInstalled(family))
                continue;
            QFont f(family);
            // The pixel size is only there so the raw font can be loaded.
            f.setPixelSize(64);
            const QRawFont raw = QRawFont::fromFont(f);
            // The database may offer a family name that resolves elsewhere.
            if (raw.isValid() && raw.familyName() == family) {
                families << family;
                fonts << raw;
            }
        }
        if (families.isEmpty())
            families << QString(); // checked once: nothing installed
    }
    const auto it = known.constFind(ucs);
    if (it != known.constEnd())
        return *it;
    QString found;
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].supportsCharacter(uint(ucs))) {
            found = families[i];
            break;
        }
    // Misses are stored too, as an empty name, so a code point with no glyph is looked up in the
    // fonts only once.
    known.insert(ucs, found);
    return found;
}

bool AnyFallbackInstalled()
{
    for (const char *name : kFallbackFamilies)
        if (FamilyInstalled(QString::fromLatin1(name)))
            return true;
    return false;
}

int PixelsForPoints(int points)
{
    // For example, 12 points gives Round(16.0) = 16 pixels and 1 point gives Round(1.33) = 1; zero
    // or negative sizes are raised to 1 pixel.
    return qMax(1, Round(points * 96.0 / 72.0));
}

QImage WhiteCanvas(QSize size)
{
    QImage canvas(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

} // namespace

QString SymbolFontName(int fontNumber)
{
    if (fontNumber < 1 || fontNumber > SymbolFontCount)
        return {};
    return QString::fromLatin1(kFontNames[fontNumber - 1]);
}

int SymbolFontNumber(const QString &name)
{
    for (int i = 0; i < SymbolFontCount; ++i)
        if (name == QLatin1String(kFontNames[i]))
            return i + 1;
    return 0;
}

QString SystemShapeGlyphs(int fontNumber)
{
    if (fontNumber < 1 || fontNumber > SymbolFontCount)
        return {};
    return QString::fromLatin1(kGlyphs[fontNumber - 1]);
}

char32_t SymbolGlyphUnicode(int fontNumber, int code)
{
    if (fontNumber < 1 || fontNumber > SymbolFontCount || code < 0 || code > 255)
        return 0;
    return SymbolFontUnicode[fontNumber - 1][code];
}

GlyphFace SymbolGlyphFace(int fontNumber, int code)
{
    GlyphFace face;
    const QString name = SymbolFontName(fontNumber);
    if (name.isEmpty() || code < 0 || code > 255)
        return face;
    // An installed font draws the raw code itself as a character, with no Unicode mapping.
    if (FamilyInstalled(name)) {
        face.font = QFont(name);
        face.text = QString(QChar(code));
        face.drawable = true;
        return face;
    }
    const char32_t ucs = SymbolGlyphUnicode(fontNumber, code);
    if (ucs == 0)
        return face;
    const QString family = FallbackFamilyFor(ucs);
    if (family.isEmpty())
        return face;
    face.font = QFont(family);
    // Without merging, Qt cannot take a missing glyph from another family, so the whole character
    // comes from this one.
    face.font.setStyleStrategy(QFont::NoFontMerging);
    face.text = QString::fromUcs4(&ucs, 1);
    face.drawable = true;
    return face;
}

QStringList AvailableSymbolFonts()
{
    QStringList installed, standIns;
    // Each installed name appears once, in the order of the font database.
    for (const QString &family : QFontDatabase::families())
        if (SymbolFontNumber(family) != 0 && !installed.contains(family))
            installed << family;
    if (AnyFallbackInstalled())
        for (int n = 1; n <= SymbolFontCount; ++n)
            if (!installed.contains(SymbolFontName(n)))
                standIns << SymbolFontName(n);
    return installed + standIns;
}

QList<SystemShapeEntry> SystemShapeEntries(const QStringList &fonts)
{
    QList<SystemShapeEntry> entries;
    for (int n = 1; n <= SymbolFontCount; ++n) {
        if (!fonts.contains(SymbolFontName(n)))
            continue;
        const int count = int(SystemShapeGlyphs(n).size());
        for (int g = 1; g <= count; ++g)
            entries.append({n, g, QString::asprintf("%d%2d", n, g)});
    }
    return entries;
}

void ParseSystemShapeCaption(const QString &caption, int &fontNumber, int &glyphNumber)
{
    fontNumber = 1;
    glyphNumber = 2;
    if (!caption.isEmpty() && caption.at(0).isDigit())
        fontNumber = caption.at(0).digitValue();
    bool ok = false;
    // "2 7" gives "7", so 7. A one-character caption gives an empty string, toInt fails, and the
    // default 2 stays.
    const int g = caption.mid(1, 2).trimmed().toInt(&ok);
    if (ok)
        glyphNumber = g;
}

QRect FittedTextBox(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    // The width is the advance, not the ink bounds, and the height is the font's line height, so
    // the box is the same for any text of equal advance.
    return QRect(0, 0, fm.horizontalAdvance(text), fm.height());
}

QImage RenderFittedText(const QString &text, QFont font, QSize canvasSize, int startPoints, int stepPoints,
                        int *usedPoints)
{
    QImage canvas = WhiteCanvas(canvasSize);
    int points = qMax(1, startPoints);
    const int step = qMax(1, stepPoints);
    font.setPixelSize(PixelsForPoints(points));
    QRect box = FittedTextBox(text, font);
    // The text's box grows in proportion to the size, so sizes whose box is
    // clearly too large are skipped in whole steps before the step-by-step
    // search; the result is the same, at a fraction of the measurements.
    if (box.width() > 0 && box.height() > 0) {
        const double ratio =
            std::min(double(canvas.width()) / box.width(), double(canvas.height()) / box.height());
        // Example: canvas 120 x 120, start 100, step 1, box 200 x 150 at 100 points. ratio =
        // min(0.6, 0.8) = 0.6, guess = int(69.0) + 2 = 71 and skip = 29, so the search resumes at
        // 71 points.
        const int guess = int(points * ratio * 1.15) + 2; // still too large
        if (guess < points) {
            const int skip = (points - guess) / step;
            // A skip is only taken when it leaves at least 1 point.
            if (skip > 0 && points - skip * step >= 1) {
                points -= skip * step;
                font.setPixelSize(PixelsForPoints(points));
                box = FittedTextBox(text, font);
            }
        }
    }
    // The loop stops once the box fits or when one more step would go below 1 point. In the second
    // case the text is drawn at that last size even if it still overflows.
    while ((box.width() > canvas.width() || box.height() > canvas.height()) && points - step >= 1) {
        points -= step;
        font.setPixelSize(PixelsForPoints(points));
        box = FittedTextBox(text, font);
    }
    if (usedPoints)
        *usedPoints = points;
    // usedPoints is set even for empty text, which is measured but not drawn.
    if (text.isEmpty())
        return canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font);
    // Integer division centres the box. A box larger than the canvas gives a negative offset, and
    // the text is clipped on both sides.
    const int left = (canvas.width() - box.width()) / 2;
    const int top = (canvas.height() - box.height()) / 2;
    // drawText takes the baseline point, so the ascent is added to put the box's top at top.
    p.drawText(QPoint(left, top + fm.ascent()), text);
    return canvas;
}

QImage RenderSystemShape(int fontNumber, int glyphNumber, QSize canvas, int startPoints, int stepPoints)
{
    const QString glyphs = SystemShapeGlyphs(fontNumber);
    // An unknown font gives an empty glyph string, so every glyph number is out of range and a
    // white canvas comes back.
    if (glyphNumber < 1 || glyphNumber > glyphs.size())
        return WhiteCanvas(canvas);
    // The glyph character's value (a Latin-1 code) is the font code passed on.
    const GlyphFace face = SymbolGlyphFace(fontNumber, glyphs.at(glyphNumber - 1).unicode());
    if (!face.drawable)
        return WhiteCanvas(canvas);
    return RenderFittedText(face.text, face.font, canvas, startPoints, stepPoints);
}

QImage RenderSystemShapeItem(const QStringList &fonts, int k, QSize canvas, int startPoints, int stepPoints)
{
    const QList<SystemShapeEntry> entries = SystemShapeEntries(fonts);
    // A null image, not a white canvas, marks a k outside the system entries.
    if (k < 0 || k >= entries.size())
        return {};
    return RenderSystemShape(entries[k].fontNumber, entries[k].glyphNumber, canvas, startPoints, stepPoints);
}

QImage RenderGlyphListItem(int fontNumber, int code)
{
    const GlyphFace face = SymbolGlyphFace(fontNumber, code);
    if (!face.drawable)
        return {};
    // Fixed thumbnail values: 100 x 100 canvas, start 80 points, step 1.
    return RenderFittedText(face.text, face.font, QSize(100, 100), 80, 1);
}

} // namespace mtv
