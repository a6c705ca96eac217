// Project documents: writing, reading, and documents that are broken or hostile.

#include "layout/ProjectFile.h"
#include "layout/ProjectLayers.h"
#include "layout/PsdFile.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

// Builds the three-layer design most tests here write and read: a 40x30 white page at the origin,
// an empty 10x10 layer for the shape and an empty 8x6 artwork layer at (-5, 7), partly off the
// page. The artwork record is turned 90 degrees and mirrored both ways, so a record whose fields
// all differ from their defaults is checked whenever records are compared.
LayerStack Design(const QString &backgroundFile)
{
    LayerStack s;
    QImage bg(40, 30, QImage::Format_ARGB32_Premultiplied);
    bg.fill(Qt::white);
    s.addLayer(bg);
    s.addLayer(QImage(10, 10, QImage::Format_ARGB32_Premultiplied));
    const int art = s.addLayer(QImage(8, 6, QImage::Format_ARGB32_Premultiplied), QPoint(-5, 7));
    // The records are sized to the layer count first, so each of the three layers has a record for
    // setRecord to fill at its index.
    s.records.resize(s.count());
    s.records.setRecord(0, {KindBackground, backgroundFile, 0, 0, false, false});
    s.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 2, false, false});
    // The file name holds &, < and >, so writesTheDocumentInOrder can see the writer escape them
    // as &amp;, &lt; and &gt;.
    s.records.setRecord(art, {KindArtwork, QStringLiteral("/tmp/a & <b>.png"), 90, 0, true, true});
    return s;
}

// The document is taken by value, so the caller's bytes stay as they are; QByteArray::replace
// changes every occurrence of from, not only the first.
QByteArray Replace(QByteArray doc, const QByteArray &from, const QByteArray &to)
{
    return doc.replace(from, to);
}

} // namespace

// Tests the project document functions on their own, with no window: writing, reading back, the
// bounds the reader keeps and the page it takes from the layered image.
class TestProject : public QObject {
    Q_OBJECT
private slots:
    void writesTheDocumentInOrder()
    {
        ProjectOptions o;
        o.colour = ColourToProject(QColor(1, 2, 3));
        // The colour 197121 that the order list expects comes from QColor(1, 2, 3) with red in the
        // low byte: 1 + 2 * 256 + 3 * 65536 = 197121, the same packing the colours rows show.
        const QByteArray xml = WriteProjectXmlBytes(QStringLiteral("Summer"), o, Design(QStringLiteral("/bg.jpg")));
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The pieces must appear in this order. "<type>True" is the option and "<type>2" is layer
        // 0's kind, so the order is what tells the two apart. Layer 1 is not listed; the search
        // goes from layer 0 straight to layer 2, whose position is (-5, 7).
        const QStringList order = {"<name>Summer", "<size>", "<frame>", "<intensity>", "<depth>", "<enlarge>",
                                   "<maxrot>", "<back>False", "<colour>197121", "<follow>True", "<resize>",
                                   "<rimthick>", "<orientation>True", "<type>True", "<tiles>True", "<fill>False",
                                   "<stretch>False", "<effect>", "<hue>", "<saturation>", "<blur>", "<sharpness>",
                                   "<contrast>", "<layers>", "<layer nr=\"0\">", "<type>2", "<xpos>0", "<ypos>0",
                                   "<width>40", "<height>30", "<rotation>0", "<vflip>False", "<hflip>False",
                                   "<picture>0", "<file>/bg.jpg", "<layer nr=\"2\">", "<xpos>-5",
                                   "<file>/tmp/a &amp; &lt;b&gt;.png"};
        // Each search starts where the previous piece was found, so a piece placed before its
        // predecessor is not found and the failure message names it.
        qsizetype at = 0;
        for (const QString &piece : order) {
            const qsizetype found = xml.indexOf(piece.toUtf8(), at);
            QVERIFY2(found >= 0, qPrintable(piece));
            at = found;
        }
    }

    void roundTripKeepsRecordsAndBoxes()
    {
        ProjectOptions o;
        o.size = 5;
        o.back = true;
        o.orientation = false;
        o.hue = -120;
        const LayerStack s = Design(QStringLiteral("/bg.jpg"));
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(WriteProjectXmlBytes(QStringLiteral("x"), o, s), &doc));
        // 22 is the full count of options, so every option was read back.
        QCOMPARE(doc.optionsRead, 22);
        QCOMPARE(doc.options.size, 5);
        QCOMPARE(doc.options.back, true);
        QCOMPARE(doc.options.orientation, false);
        QCOMPARE(doc.options.hue, -120);
        // Besides the options, each of the three layers must come back with the same record and
        // the same box, the off-page (-5, 7) artwork included.
        QCOMPARE(doc.layers.size(), 3);
        QCOMPARE(doc.layersRead, 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(doc.layers[i].record, s.records.record(i));
            QCOMPARE(QRect(doc.layers[i].xpos, doc.layers[i].ypos, doc.layers[i].width, doc.layers[i].height),
                     s.layer(i).box());
        }
    }

    // The plan of the collage is an element of its own after the layers: the design reads as it
    // does without it (a reader that knows only the design skips it), the plan comes back whole
    // however long it is up to the bound, and past the bound it is refused while the design loads.
    void planKeptBesideTheDesign_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<bool>("kept");
        // One piece is 41 bytes and holds characters XML must escape; repeated 4000 times it makes
        // a plan of 164,003 bytes, well past any single option value, which the row still expects
        // to be kept.
        const QByteArray piece = R"({"file": "/photos/a & <b>.jpg", "x": -3},)";
        QTest::newRow("a short plan") << QByteArray(R"({"format": "x", "photos": []})") << true;
        // The sequence ]]> would end a CDATA section if written inside one as it stands, so this
        // row checks that such a plan still comes back byte for byte.
        QTest::newRow("a plan with the end of a CDATA section in a name")
            << QByteArray("{\"file\": \"/photos/odd]]>name.jpg\"}") << true;
        QTest::newRow("a plan longer than any value")
            << QByteArray("[" + piece.repeated(4000) + "0]") << true;
        // One byte more than MaxProjectPlanBytes, the smallest plan that must be refused.
        QTest::newRow("a plan past the bound") << QByteArray(MaxProjectPlanBytes + 1, 'x') << false;
    }
    void planKeptBesideTheDesign()
    {
        QFETCH(QByteArray, plan);
        QFETCH(bool, kept);
        ProjectOptions o;
        o.size = 4;
        o.hue = 33;
        const LayerStack s = Design(QStringLiteral("/bg.jpg"));
        ProjectDocument without, with;
        // The document without a plan is the yardstick: everything read from the document with one
        // must equal it.
        QVERIFY(ParseProjectXml(WriteProjectXmlBytes(QStringLiteral("x"), o, s), &without));
        QVERIFY(without.plan.isEmpty());
        QByteArray xml = WriteProjectXmlBytes(QStringLiteral("x"), o, s, plan);
        if (kept) {
            QVERIFY(xml.indexOf("<plan>") > xml.indexOf("</layers>"));
        } else {
            // The writer leaves a plan past the bound out; a document that has one anyway says so.
            QVERIFY(!xml.contains("<plan>"));
            // The writer left the oversized plan out, so it is put in by hand before the closing
            // root tag; only then does the reader's own bound get tested.
            xml.replace("</dataset>", "<plan>" + plan + "</plan></dataset>");
        }
        // Elements this reader does not know are passed over, as the plan is by readers before it.
        xml.replace("</layers>", "</layers><sticker><star>5</star></sticker>");
        QVERIFY(ParseProjectXml(xml, &with));
        QCOMPARE(with.options, without.options);
        QCOMPARE(with.optionsRead, 22);
        QCOMPARE(with.layersRead, 3);
        QCOMPARE(with.files, without.files);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(with.layers[i].record, without.layers[i].record);
        // A kept plan comes back exactly; a refused one comes back empty with planError set, while
        // options and layers still load in full.
        QCOMPARE(with.plan, kept ? plan : QByteArray());
        QCOMPARE(with.planError.isEmpty(), kept);
    }

    // The mosaic's options follow the others; a project written before them reads as no mosaic,
    // without complaint.
    void mosaicOptionsAreKeptAndOptional()
    {
        // Each mosaic option is set away from its default (the defaults are the values expected
        // below), so the round trip shows each was written and read.
        ProjectOptions o;
        o.type = false;
        o.mosaic = true;
        o.mosaicShape = true;
        o.mosaicGap = 23;
        o.cropLimit = 4;
        const QByteArray xml =
            WriteProjectXmlBytes(QStringLiteral("x"), o, Design(QStringLiteral("/bg.jpg")));
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(xml, &doc));
        QCOMPARE(doc.options, o);
        // The mosaic options are written after contrast, the last of the 22 older options.
        QVERIFY(xml.indexOf("<croplimit>4") > xml.indexOf("<contrast>"));

        QByteArray older = xml;
        // Strips the four mosaic elements to make a document as written before they existed.
        // Searching for "<mosaic>" with its ">" does not match "<mosaicshape>".
        for (const char *element : {"mosaic", "mosaicshape", "mosaicgap", "croplimit"}) {
            const QByteArray open = QByteArray("<") + element + ">";
            const qsizetype from = older.indexOf(open);
            const qsizetype to = older.indexOf(QByteArray("</") + element + ">", from);
            // The closing tag is one byte longer than the opening one (the slash), so the length
            // removed runs from the start of the opening tag to the end of the closing tag.
            older.remove(from, to - from + open.size() + 1);
        }
        QVERIFY(!older.contains("mosaic"));
        QVERIFY(ParseProjectXml(older, &doc));
        // The older document still counts 22 options and raises no error: the four newer ones are
        // optional.
        QCOMPARE(doc.optionsRead, 22);
        QVERIFY(doc.optionError.isEmpty());
        // Absent mosaic options fall back to defaults: no mosaic, no mosaic shape, gap 5, crop
        // limit 10.
        ProjectOptions expected = o;
        expected.mosaic = false;
        expected.mosaicShape = false;
        expected.mosaicGap = 5;
        expected.cropLimit = 10;
        QCOMPARE(doc.options, expected);
    }

    // A stored colour keeps red in the low byte, green in the next and blue in the third, so blue
    // is 255 << 16 = 16711680; each row is checked in both directions.
    void colours_data()
    {
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << qint32(16777215) << QColor(Qt::white);
        QTest::newRow("red low byte") << qint32(255) << QColor(Qt::red);
        QTest::newRow("blue") << qint32(16711680) << QColor(Qt::blue);
    }
    void colours()
    {
        QFETCH(qint32, stored);
        QFETCH(QColor, colour);
        QCOMPARE(ColourFromProject(stored), colour);
        QCOMPARE(ColourToProject(colour), stored);
    }

    // Accepted words are matched without regard to case ("True", "false", "No", "yes", "1");
    // anything else, the empty string included, reports ok = false and returns false.
    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("yes") << "yes" << true << true;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("No") << "No" << true << false;
        QTest::newRow("maybe") << "maybe" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, value);
        bool parsed = false;
        QCOMPARE(ParseProjectBool(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    void firstBadOptionEndsTheOptionsButLayersLoad()
    {
        const QByteArray good = WriteProjectXmlBytes(QStringLiteral("x"), ProjectOptions(), Design("/bg.jpg"));
        ProjectDocument doc;
        // The default document holds maxrot 15; replacing its value with text makes maxrot, the
        // sixth option, the first bad one.
        QVERIFY(ParseProjectXml(Replace(good, "<maxrot>15</maxrot>", "<maxrot>lots</maxrot>"), &doc));
        // Reading stops at the first bad option, so only the five before maxrot are counted, and
        // the error quotes the bad text; the layers are read regardless.
        QCOMPARE(doc.optionsRead, 5); // size .. enlarge
        QVERIFY(doc.optionError.contains("lots"));
        QCOMPARE(doc.layersRead, 3);
    }

    void badLayerValueStopsTheLayersThere()
    {
        const QByteArray good = WriteProjectXmlBytes(QStringLiteral("x"), ProjectOptions(), Design("/bg.jpg"));
        ProjectDocument doc;
        // The first "<vflip>False" after layer 1's start tag is layer 1's own; 12 is the length of
        // "<vflip>False", so exactly that value is overwritten.
        const qsizetype second = good.indexOf("<vflip>False", good.indexOf("<layer nr=\"1\">"));
        QByteArray bad = good;
        bad.replace(second, 12, "<vflip>maybe");
        QVERIFY(ParseProjectXml(bad, &doc));
        // A bad value in layer 1 stops the layers there: only layer 0 counts as read, though the
        // list still holds three entries and all 22 options were read.
        QCOMPARE(doc.layersRead, 1);
        QCOMPARE(doc.layers.size(), 3);
        QCOMPARE(doc.optionsRead, 22);
    }

    void unreadableDocumentsLoadNothing_data()
    {
        // Each row must be refused with an error text: empty input, text that is not XML, a
        // dataset without layers, a DTD with an entity, a DOCTYPE naming an outside file, 5000
        // nested elements and a document cut off midway.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << QByteArray("hello");
        QTest::newRow("no layers") << QByteArray("<dataset><size>1</size></dataset>");
        QTest::newRow("dtd") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\">]><dataset><layers/></dataset>");
        QTest::newRow("external entity") << QByteArray("<!DOCTYPE d SYSTEM \"file:///etc/passwd\"><dataset><layers/></dataset>");
        QTest::newRow("deep") << (QByteArray("<dataset><layers>") + QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000) + "</layers></dataset>");
        QTest::newRow("cut") << QByteArray("<dataset><layers><layer nr=\"0\"><type>2");
    }
    void unreadableDocumentsLoadNothing()
    {
        QFETCH(QByteArray, xml);
        ProjectDocument doc;
        QString error;
        QVERIFY(!ParseProjectXml(xml, &doc, &error));
        QVERIFY(!error.isEmpty());
    }

    // 10000 identical layers: the reader still succeeds, but stops counting at MaxProjectLayers
    // and sets layerError.
    void manyLayersAreBounded()
    {
        QByteArray xml = "<dataset><layers>";
        const QByteArray layer = "<layer nr=\"0\"><type>4</type><xpos>0</xpos><ypos>0</ypos><width>1</width><height>1</height>"
                                 "<rotation>0</rotation><vflip>F</vflip><hflip>F</hflip><picture>0</picture><file>x</file></layer>";
        xml += layer.repeated(10000) + "</layers></dataset>";
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(xml, &doc));
        QCOMPARE(doc.layersRead, MaxProjectLayers);
        QVERIFY(!doc.layerError.isEmpty());
    }

    void missingArtworkCheck()
    {
        QTemporaryDir dir;
        // The background file exists as a real picture, so it must not be reported.
        const QString present = dir.filePath("bg.png");
        QImage(2, 2, QImage::Format_RGB32).save(present);
        LayerStack s = Design(present);
        // The record names the temporary folder itself: a path that exists but is no picture, and
        // it must still be reported.
        s.records.setRecord(2, {KindArtwork, dir.path(), 0, 0, false, false}); // a folder is no picture
        s.addLayer(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
        // A shape record whose file is "3" at layer 3 is reported, while layer 1's shape record
        // with file "1" from Design is not.
        s.records.setRecord(3, {KindShape, QStringLiteral("3"), 0, 5, false, false}); // its own index
        ProjectDocument doc;
        QVERIFY(ParseProjectXml(WriteProjectXmlBytes("x", ProjectOptions(), s), &doc));
        // Missing files are listed in layer order, folder first, then the shape's "3".
        QCOMPARE(MissingProjectArtwork(doc), (QStringList{dir.path(), QStringLiteral("3")}));
    }

    // The page every layer was saved on comes from the layered image's
    // header; a layer 0 that does not describe it is put back on it, and the
    // reader says so, instead of scaling the whole design by a wrong page.
    void pageComesFromTheLayeredImage_data()
    {
        // Each row gives layer 0's box, kind and rotation as written, whether a layered image is
        // saved beside the document, and whether the reader must leave a note about the page.
        QTest::addColumn<QRect>("layer0");
        QTest::addColumn<int>("kind0");
        QTest::addColumn<int>("rotation0");
        QTest::addColumn<bool>("layered");
        QTest::addColumn<bool>("told");
        QTest::newRow("consistent project") << QRect(0, 0, 360, 288) << 2 << 0 << true << false;
        QTest::newRow("layer 0 edited by hand to 100 x 80") << QRect(0, 0, 100, 80) << 2 << 0 << true << true;
        QTest::newRow("layer 0 turned by the rotate button")
            << QRect(0, 0, 288, 360) << 2 << 90 << true << true;
        QTest::newRow("layer 0 saved without kind and size") << QRect(0, 0, 0, 0) << 0 << 0 << true << true;
        QTest::newRow("no layered image: layer 0 is the page")
            << QRect(0, 0, 360, 288) << 2 << 0 << false << false;
    }
    void pageComesFromTheLayeredImage()
    {
        QFETCH(QRect, layer0);
        QFETCH(int, kind0);
        QFETCH(int, rotation0);
        QFETCH(bool, layered);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("p"));
        const QString back = dir.filePath(QStringLiteral("back.png"));
        QVERIFY(QImage(36, 28, QImage::Format_RGB32).save(back));
        const QSize page(360, 288);
        LayerStack s;
        // Layers get null pictures and sizes set directly: only boxes and records reach the
        // document. Layer 1 sits at (90, 72) with 180x144, a quarter in and half the size of the
        // 360x288 page.
        s.addLayer(QImage(), layer0.topLeft());
        s.layer(0).Width = layer0.width();
        s.layer(0).Height = layer0.height();
        s.addLayer(QImage(), QPoint(90, 72));
        s.layer(1).Width = 180;
        s.layer(1).Height = 144;
        s.records.resize(2);
        // Only kind 2, the background, names the background file; the row with kind 0 saves layer
        // 0 with no file, kind or size.
        s.records.setRecord(0, {quint32(kind0), kind0 == 2 ? back : QString(), rotation0, 0, false, false});
        s.records.setRecord(1, {KindArtwork, back, 0, 0, false, false});
        QVERIFY(WriteProjectXml(base, ProjectOptions(), s));
        // The layered image is saved under the same base name as the document, with the page size
        // and one empty layer per layout layer; its header is where the reader takes the page
        // from.
        if (layered) {
            PsdDocument psd;
            psd.size = page;
            psd.layers = {PsdLayer{}, PsdLayer{}};
            QVERIFY(SavePsd(base + QStringLiteral(".psd"), psd));
        }

        ProjectDocument doc;
        QVERIFY(ReadProjectFile(base + QStringLiteral(".xml"), &doc));
        // A note is left exactly when layer 0 disagreed with the page, or when there was no
        // layered image and layer 0 already was the page it describes.
        QCOMPARE(doc.pageNote.isEmpty(), !told);
        QCOMPARE(ProjectPageProblem(doc), QString());
        QCOMPARE(MissingProjectArtwork(doc), QStringList());
        // Whatever layer 0 said, it is read back as the 360x288 page at the origin, of kind
        // background and not turned.
        QCOMPARE(ProjectSavedPage(doc), page);
        QCOMPARE(QRect(doc.layers[0].xpos, doc.layers[0].ypos, doc.layers[0].width, doc.layers[0].height),
                 QRect(QPoint(0, 0), page));
        QCOMPARE(doc.layers[0].record.type, quint32(KindBackground));
        QCOMPARE(doc.layers[0].record.rotation, 0);

        // Opened on a page twice as large, the artwork keeps its place on the page.
        ProjectLayerSources src;
        // Rebuilding on a page twice as large scales each box by 2: layer 1 at (90, 72, 180, 144)
        // becomes (180, 144, 360, 288), the same place on the page.
        src.page = page * 2;
        LayerStack rebuilt;
        QString error;
        QVERIFY2(RebuildProjectLayers(doc, src, &rebuilt, &error), qPrintable(error));
        QCOMPARE(rebuilt.layer(0).box(), QRect(QPoint(0, 0), page * 2));
        QCOMPARE(rebuilt.layer(1).box(), QRect(180, 144, 360, 288));
    }

    // The layered image is drawn as the screen shows it: a picture shrunk for
    // its box averages its pixels, so thin lines stay (they come out grey)
    // instead of falling between the samples.
    void layeredImageShrinksLikeTheScreen()
    {
        // Black columns 1 pixel wide every 4 pixels: a quarter of the pixels are black, so
        // shrinking by sampling could miss them or hit them in bands.
        QImage lines(400, 400, QImage::Format_ARGB32_Premultiplied);
        lines.fill(Qt::white);
        QPainter p(&lines);
        for (int x = 0; x < 400; x += 4)
            p.fillRect(x, 0, 1, 400, Qt::black);
        p.end();
        LayerStack s;
        // The lines picture is put in a 100x100 box at (10, 10) on a 120x120 page, a shrink by 4
        // in each direction.
        s.addLayer(QImage());
        s.layer(0).Width = 120;
        s.layer(0).Height = 120;
        const int i = s.addLayer(lines, QPoint(10, 10));
        s.layer(i).Width = 100;
        s.layer(i).Height = 100;
        s.records.resize(2);
        const PsdDocument psd = ProjectLayeredImage(s, QSize(120, 120), true);
        for (const QImage &image : {psd.layers[i].image, psd.composite}) {
            // The layer image is 100 pixels wide and is taken whole; the 120-pixel composite is
            // cut at the layer's place, (10, 10).
            const QImage inside =
                image.copy(image.width() == 100 ? QRect(0, 0, 100, 100) : QRect(10, 10, 100, 100));
            double sum = 0;
            int lightest = 0, darkest = 255;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    const int g = qGray(inside.pixel(x, y));
                    sum += g;
                    lightest = qMax(lightest, g);
                    darkest = qMin(darkest, g);
                }
            // A quarter of the pixels are black: an even grey of about 191.
            QVERIFY2(qAbs(sum / 10000 - 191) < 8, qPrintable(QString::number(sum / 10000)));
            // A spread under 24 between the lightest and darkest pixel means no stripes survived:
            // the lines were averaged, not sampled.
            QVERIFY2(lightest - darkest < 24,
                     qPrintable(QStringLiteral("%1 .. %2").arg(darkest).arg(lightest)));
        }
    }
};

// Runs without a GUI application; these tests open no window.
QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
