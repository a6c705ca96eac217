// The system shapes: the glyph table, the Unicode stand-ins for the symbol
// fonts, the gallery entries and their pictures.

#include "../support/ImageChecks.h"
#include "shapes/SystemShapes.h"

#include <QTest>

using namespace mtv;

namespace {

// Stops at the first pixel whose grey value is below 128; a null image has no rows and gives
// false.
bool HasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

using mtv::test::InkBox;

// Table order is Webdings 1, Wingdings 2, Wingdings 2 as 3, Wingdings 3 as 4, as the font numbers
// checked further down show.
const QStringList kAllFonts = {"Webdings", "Wingdings", "Wingdings 2", "Wingdings 3"};

} // namespace

class TestSystemShapes : public QObject {
    Q_OBJECT

private slots:
    void galleryEntriesAndCaptions()
    {
        const QList<SystemShapeEntry> all = SystemShapeEntries(kAllFonts);
        // Each caption is the font digit followed by the glyph number, with a space before a
        // one-digit glyph: "124" at index 23 means font 1 has 24 glyphs, so font 2 starts at index
        // 24 with "2 1", and "411" ends font 4 at its eleventh glyph.
        QCOMPARE(all.size(), 63);
        QCOMPARE(all.first().caption, QStringLiteral("1 1"));
        QCOMPARE(all[23].caption, QStringLiteral("124"));
        QCOMPARE(all[24].caption, QStringLiteral("2 1"));
        QCOMPARE(all.last().caption, QStringLiteral("411"));

        // Only the fonts listed take part, always in table order.
        const QList<SystemShapeEntry> some = SystemShapeEntries({"Wingdings 3", "Wingdings"});
        // Font 2 has 14 glyphs and font 4 has 11, matching the last caption "411"; the list is
        // given out of order yet font 2 still comes first.
        QCOMPARE(some.size(), 14 + 11);
        QCOMPARE(some.first().fontNumber, 2);
        QCOMPARE(some.last().fontNumber, 4);
        QVERIFY(SystemShapeEntries({}).isEmpty());
        // A name outside the table contributes nothing, so the result is empty.
        QVERIFY(SystemShapeEntries({"Arial"}).isEmpty());
    }

    void captionsReadBack_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("glyph");
        // The last three rows pin the fallbacks: a non-digit font character reads as 1, and an
        // unreadable glyph part reads as 2, which the empty caption also yields.
        QTest::newRow("one digit glyph") << QStringLiteral("3 7") << 3 << 7;
        QTest::newRow("two digit glyph") << QStringLiteral("124") << 1 << 24;
        QTest::newRow("no digit font") << QStringLiteral("x12") << 1 << 12;
        QTest::newRow("no number glyph") << QStringLiteral("2ab") << 2 << 2;
        QTest::newRow("empty") << QString() << 1 << 2;
    }

    void captionsReadBack()
    {
        QFETCH(QString, caption);
        QFETCH(int, font);
        QFETCH(int, glyph);
        // Both start at 0, a value no row expects, so a parse that left them untouched would fail
        // every row.
        int f = 0, g = 0;
        ParseSystemShapeCaption(caption, f, g);
        QCOMPARE(f, font);
        QCOMPARE(g, glyph);
    }

    void everySystemShapeHasAStandIn()
    {
        for (int n = 1; n <= SymbolFontCount; ++n) {
            const QString glyphs = SystemShapeGlyphs(n);
            // The message names font and 1-based glyph number, so a failure reads like a gallery
            // caption.
            for (int g = 0; g < glyphs.size(); ++g)
                QVERIFY2(SymbolGlyphUnicode(n, glyphs.at(g).unicode()) != 0,
                         qPrintable(QStringLiteral("%1 %2").arg(n).arg(g + 1)));
        }
        // Font 0 and code 256 fall outside the table and map to 0.
        QCOMPARE(SymbolGlyphUnicode(0, 65), char32_t(0));
        QCOMPARE(SymbolGlyphUnicode(1, 256), char32_t(0));
    }

    void knownStandIns_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("code");
        QTest::addColumn<uint>("unicode");
        QTest::newRow("Webdings heart") << 1 << int('Y') << 0x1f394u;
        QTest::newRow("Wingdings smiley") << 2 << int('J') << 0x263au;
        QTest::newRow("Wingdings 3 triangle") << 4 << int('p') << 0x25b2u;
    }

    void knownStandIns()
    {
        QFETCH(int, font);
        QFETCH(int, code);
        QFETCH(uint, unicode);
        // The result is cast to uint to match the type of the data column.
        QCOMPARE(uint(SymbolGlyphUnicode(font, code)), unicode);
    }

    void everySystemShapeIsDrawn()
    {
        const QStringList fonts = AvailableSymbolFonts();
        if (fonts.isEmpty())
            QSKIP("no symbol font and no stand-in font installed");
        QCOMPARE(fonts.size(), 4);
        const QList<SystemShapeEntry> entries = SystemShapeEntries(fonts);
        for (int k = 0; k < entries.size(); ++k) {
            const QImage image = RenderSystemShapeItem(fonts, k, QSize(120, 120), 100, 1);
            QCOMPARE(image.size(), QSize(120, 120));
            QVERIFY2(HasInk(image), qPrintable(entries[k].caption));
            // One font draws the whole glyph: never a substitute picked per character.
            const GlyphFace face = SymbolGlyphFace(
                entries[k].fontNumber,
                SystemShapeGlyphs(entries[k].fontNumber).at(entries[k].glyphNumber - 1).unicode());
            QVERIFY(face.drawable);
            QCOMPARE(face.font.styleStrategy() & QFont::NoFontMerging, QFont::NoFontMerging);
        }
        // Index 63 is one past the last entry, so no picture is made.
        QVERIFY(RenderSystemShapeItem(fonts, 63, QSize(120, 120), 100, 1).isNull());
    }

    void pagePictureFillsAndCentres()
    {
        if (AvailableSymbolFonts().isEmpty())
            QSKIP("no symbol font installed");
        // The heart of font 1 on a landscape page.
        const QImage page = RenderSystemShape(1, 3, QSize(600, 400), 400, 2);
        const QRect ink = InkBox(page);
        QVERIFY(ink.height() > 200);
        QVERIFY(qAbs(ink.center().x() - 300) < 30);
        QVERIFY(qAbs(ink.center().y() - 200) < 60);
    }

    // On a tall page a glyph is limited by the width: drawn at the size the
    // fitting chose, none of its ink may fall outside the page.
    void glyphsAreNotCutOnATallPage()
    {
        const QStringList fonts = AvailableSymbolFonts();
        const QList<SystemShapeEntry> entries = SystemShapeEntries(fonts);
        QStringList cut;
        for (int k = 0; k < entries.size(); ++k) {
            const GlyphFace face = SymbolGlyphFace(entries[k].fontNumber, SystemShapeGlyphs(entries[k].fontNumber)
                                                                              .at(entries[k].glyphNumber - 1)
                                                                              .unicode());
            if (!face.drawable)
                continue;
            // Width 150 is the smaller side, so the fit starts from 150 and is limited by the
            // width.
            const QSize page(150, 220);
            int points = 0;
            const QImage fitted = RenderFittedText(face.text, face.font, page, qMin(page.width(), page.height()), 2, &points);
            // The same size on a page with room to spare shows the whole glyph.
            const QImage roomy = RenderFittedText(face.text, face.font, page * 3, points, 2);
            auto ink = [](const QImage &img) {
                int n = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        n += qGray(img.pixel(x, y)) < 128;
                return n;
            };
            const int whole = ink(roomy), shown = ink(fitted);
            // Up to 2% of the ink may be lost; with 1000 dark pixels in the roomy picture at least
            // 980 must show, using integer division.
            if (whole > 0 && shown < whole * 98 / 100)
                cut << QStringLiteral("%1%2 (%3 of %4)").arg(entries[k].fontNumber).arg(entries[k].glyphNumber).arg(shown).arg(whole);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    void fittedTextSteps()
    {
        QFont font;
        int used = 0;
        // The wide text does not fit at 80 in a 100 by 100 box, so the size must come down; used
        // receives the size reached.
        RenderFittedText(QStringLiteral("Wide text here"), font, QSize(100, 100), 80, 1, &used);
        QVERIFY(used < 80);
        QFont f = font;
        // Points to pixels at 96 per inch: for example 30 points become 40 pixels.
        f.setPixelSize(qRound(used * 96.0 / 72.0));
        QVERIFY(FittedTextBox(QStringLiteral("Wide text here"), f).width() <= 100);
        f.setPixelSize(qRound((used + 1) * 96.0 / 72.0));
        // Together with the check above this proves used is the largest size that fits: one point
        // more overflows the 100-pixel width.
        QVERIFY(FittedTextBox(QStringLiteral("Wide text here"), f).width() > 100);
        // Nothing to fit: the start size stays.
        RenderFittedText(QStringLiteral("."), font, QSize(500, 500), 20, 2, &used);
        // A single dot fits at 20 in a 500 by 500 box, so no step down happens.
        QCOMPARE(used, 20);
    }

    void glyphListLeavesOutWhatCannotBeDrawn()
    {
        if (AvailableSymbolFonts().isEmpty())
            QSKIP("no symbol font installed");
        int drawn = 0;
        for (int code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
            const QImage glyph = RenderGlyphListItem(2, code);
            const GlyphFace face = SymbolGlyphFace(2, code);
            // A glyph gets a picture exactly when its face is drawable.
            QCOMPARE(glyph.isNull(), !face.drawable);
            if (!glyph.isNull()) {
                QCOMPARE(glyph.size(), QSize(100, 100));
                ++drawn;
            }
        }
        // Over 200 of font 2's codes must be drawn; the count is shown on failure.
        QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));
        QVERIFY(RenderGlyphListItem(0, 65).isNull());
    }

    void fontNames()
    {
        for (int n = 1; n <= SymbolFontCount; ++n)
            QCOMPARE(SymbolFontNumber(SymbolFontName(n)), n);
        // The lower-case name gives 0, so name lookup is case-sensitive.
        QCOMPARE(SymbolFontNumber(QStringLiteral("wingdings")), 0);
        // Font 5 is past the table and has no name.
        QCOMPARE(SymbolFontName(5), QString());
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestSystemShapes)
#include "tst_systemshapes.moc"
