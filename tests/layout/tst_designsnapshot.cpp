// The design snapshot of the recovery files: what is read back is the design
// written, pixel for pixel; damaged bytes are refused, never crash.

#include "layout/DesignSnapshot.h"

#include <QPainter>
#include <QTest>

using namespace mtv;

namespace {

// A design with what a lossy or careless format would change: partly
// transparent premultiplied pixels, a turned and mirrored layer, a hidden
// one, negative positions, records longer than the stack and options.
DesignState Fixture()
{
    DesignState d;
    QImage background(64, 48, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(200, 180, 40));
    QImage soft(30, 20, QImage::Format_ARGB32_Premultiplied);
    soft.fill(Qt::transparent);
    {
        QPainter p(&soft);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(10, 120, 250, 77));
        p.drawEllipse(QRectF(1.5, 1.5, 26.3, 16.7));
    }
    d.layers.addLayer(background);
    d.layers.addLayer();
    const int turned = d.layers.addLayer(soft, QPoint(-7, 5));
    d.layers.layer(turned).Rotation = 23.5;
    d.layers.layer(turned).FoldedRotation = 20;
    d.layers.layer(turned).Width = 41;
    const int hidden = d.layers.addLayer(soft.mirrored(true, false), QPoint(12, -3));
    d.layers.layer(hidden).Visible = false;
    d.layers.records.resize(5);
    d.layers.records.setRecord(2, {KindArtwork, QStringLiteral("/pics/ä & <b>.png"), -90, 0, true, false});
    d.layers.records.setRecord(1, {KindShape, QStringLiteral("1"), 0, 7, false, true});
    d.currentLayer = 2;
    d.page = QSize(64, 48);
    d.paperSize = 4;
    d.portrait = true;
    d.backgroundMode = 2;
    d.backgroundSource = background.copy(0, 0, 20, 10);
    d.backgroundCopy = background;
    d.shapeCollage = false;
    d.noBackground = true;
    d.backColour = QColor(1, 2, 3);
    ProjectOptions o;
    o.enlarge = 140;
    o.colour = 0x123456;
    o.orientation = false;
    o.contrast = -12;
    d.options = o;
    return d;
}

} // namespace

class TestDesignSnapshot : public QObject {
    Q_OBJECT
private slots:
    void readsBackExactlyWhatWasWritten()
    {
        const DesignState d = Fixture();
        DesignState back;
        QString error;
        QVERIFY2(ReadDesignSnapshot(WriteDesignSnapshot(d), &back, &error), qPrintable(error));
        // SameDesign tells pictures apart by identity; these are new pictures of the same pixels.
        QCOMPARE(back.page, d.page);
        QCOMPARE(back.paperSize, d.paperSize);
        QCOMPARE(back.portrait, d.portrait);
        QCOMPARE(back.backgroundMode, d.backgroundMode);
        QCOMPARE(back.shapeCollage, d.shapeCollage);
        QCOMPARE(back.noBackground, d.noBackground);
        QCOMPARE(back.backColour, d.backColour);
        QCOMPARE(back.backgroundSource, d.backgroundSource);
        QCOMPARE(back.backgroundCopy, d.backgroundCopy);
        QCOMPARE(back.currentLayer, d.currentLayer);
        QCOMPARE(back.layers.count(), d.layers.count());
        QVERIFY(back.options && *back.options == *d.options);
        for (int i = 0; i < d.layers.count(); ++i) {
            const Layer &a = d.layers.layer(i), &b = back.layers.layer(i);
            QCOMPARE(b.picture, a.picture); // every byte, the transparent edge included
            QCOMPARE(b.picture.format(), a.picture.format());
            QCOMPARE(b.box(), a.box());
            QCOMPARE(b.Visible, a.Visible);
            QCOMPARE(b.Rotation, a.Rotation);
            QCOMPARE(b.FoldedRotation, a.FoldedRotation);
        }
        QCOMPARE(back.layers.records.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(back.layers.records.record(i), d.layers.records.record(i));
        QCOMPARE(back.layers.flatten(d.page), d.layers.flatten(d.page));
    }

    void damagedBytesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = WriteDesignSnapshot(Fixture());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24);
        QTest::newRow("cut in the middle") << good.left(good.size() / 2);
        QTest::newRow("cut before the records") << good.left(good.size() - 30);
        // The width of the first picture (the background's source, 20 wide): after magic,
        // version, current layer, page, paper, orientation, mode, two flags and the colour.
        constexpr qsizetype widthAt = 4 + 4 + 4 + 8 + 4 + 1 + 4 + 1 + 1 + 11;
        QCOMPARE(good.mid(widthAt, 4), QByteArray::fromHex("00000014"));
        QByteArray huge = good;
        huge.replace(widthAt, 4, QByteArray::fromHex("7fffffff"));
        QTest::newRow("a picture of absurd size") << huge;
        QByteArray wrongSize = good;
        wrongSize.replace(widthAt, 4, QByteArray::fromHex("00000015"));
        QTest::newRow("pixels that do not fill the picture") << wrongSize;
    }
    void damagedBytesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        DesignState state;
        state.paperSize = 77;
        QString error;
        QVERIFY(!ReadDesignSnapshot(bytes, &state, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(state.paperSize, 77); // untouched
    }
};

QTEST_GUILESS_MAIN(TestDesignSnapshot)
#include "tst_designsnapshot.moc"
