// A poster-sized collage needs one canvas and little else: a child process
// makes a collage with a background picture and saves it in every format with
// its address space limited to a little more than one and a half canvases. A
// full-size copy anywhere (a scaled background, a 24-bit copy for a writer)
// breaks the limit and fails here.

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#define MTV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MTV_ASAN 1
#endif
#endif

class TestMemoryLimit : public QObject {
    Q_OBJECT

private slots:
    void posterFitsInOneAndAHalfCanvases()
    {
#ifdef MTV_ASAN
        QSKIP("the address sanitizer reserves far more address space than any limit allows");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Many photos small beside the page, as on a poster.
        for (int i = 0; i < 30; ++i) {
            QImage photo(i % 4 == 3 ? 360 : 480, i % 4 == 3 ? 480 : 360, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 12, 160, 200));
            QPainter p(&photo);
            p.setBrush(QColor::fromHsv((i * 12 + 180) % 360, 255, 120));
            p.drawEllipse(40, 40, 200, 160);
            p.end();
            QVERIFY(photo.save(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                               "JPEG", 85));
        }
        QImage background(1600, 1200, QImage::Format_ARGB32);
        background.fill(QColor(200, 220, 240, 180)); // half transparent: the blend path too
        QVERIFY(background.save(dir.filePath(QStringLiteral("background.png"))));

        const int width = 7200, height = 4800;
        const qint64 canvasMB = qint64(width) * height * 4 >> 20;
        // Half a canvas more, plus room for the photos in flight and the threads' stacks.
        const qint64 extraMB = canvasMB + canvasMB / 2 + 96;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(MTV_MEMORYLIMIT_CHILD),
                    {dir.path(), QString::number(width), QString::number(height), QString::number(extraMB),
                     dir.path()});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        for (const char *name : {"collage.jpg", "collage.png", "collage.tiff", "collage.bmp"}) {
            QImageReader back(dir.filePath(QLatin1String(name)));
            QCOMPARE(back.size(), QSize(width, height));
        }
    }
};

QTEST_GUILESS_MAIN(TestMemoryLimit)
#include "tst_memorylimit.moc"
