// Icons from PNG files through the program's own icon engine: the same pixels
// as Qt's reader gives, every size and mode, and no image-format plugin loaded
// on the way (each would map its libraries into the process).

#include "app/PngIconEngine.h"
#include "common/SystemInfo.h"

#include <QApplication>
#include <QBuffer>
#include <QFontComboBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

Q_IMPORT_PLUGIN(PngIconPlugin)

namespace {

const QString StyleImages = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

QStringList ImageFormatPlugins()
{
    return mtv::MappedSharedLibraries().filter(QStringLiteral("/imageformats/"));
}

// Pixmaps hold premultiplied pixels: compare in that form.
QImage Pixels(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
QImage Pixels(const QPixmap &pixmap)
{
    return Pixels(pixmap.toImage());
}

} // namespace

class TestPngIcons : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the window's PNG icons (standard icons, the font box's marks) are read
    // without a single image-format plugin.
    void windowIconsLoadNoImageFormatPlugin()
    {
        QCOMPARE(ImageFormatPlugins(), QStringList());
        QFontComboBox fonts;
        const QIcon list = qApp->style()->standardIcon(QStyle::SP_FileDialogListView);
        const QIcon detail = qApp->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        QVERIFY(!list.pixmap(16).isNull());
        QVERIFY(!detail.pixmap(16).isNull());
        QCOMPARE(ImageFormatPlugins(), QStringList());
    }

    void pixmapsAreThoseOfTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("small icon at its size") << StyleImages + "viewlist-16.png" << 16;
        QTest::newRow("large icon at its size") << StyleImages + "viewlist-128.png" << 128;
        QTest::newRow("icon asked smaller than it is") << StyleImages + "viewlist-128.png" << 32;
    }
    void pixmapsAreThoseOfTheFile()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QIcon icon(file);
        QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
        const QImage expected =
            QImage(file).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(Pixels(icon.pixmap(size)), Pixels(expected));
    }

    // Sizes added one by one are all kept, and each is drawn from its own file; the disabled
    // look is made from them as for any icon.
    void sizesAndModes()
    {
        QIcon icon;
        for (int s : {16, 32, 128})
            icon.addFile(StyleImages + QStringLiteral("viewlist-%1.png").arg(s), QSize(s, s));
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {128, 128}}));
        QCOMPARE(Pixels(icon.pixmap(32)), Pixels(QImage(StyleImages + "viewlist-32.png")));
        const QPixmap disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled);
        QVERIFY(!disabled.isNull());
        QVERIFY(Pixels(disabled) != Pixels(icon.pixmap(16)));
    }

    // A file named .png that holds another format still shows; one that is missing or
    // not a picture gives an empty icon.
    void otherContentUnderThePngName()
    {
        QTemporaryDir dir;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString bmp = dir.filePath(QStringLiteral("red.png"));
        QVERIFY(red.save(bmp, "BMP"));
        QCOMPARE(QIcon(bmp).pixmap(8).toImage().pixel(4, 4), qRgb(255, 0, 0));

        const QString text = dir.filePath(QStringLiteral("text.png"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QVERIFY(QIcon(text).isNull());
        QVERIFY(QIcon(dir.filePath(QStringLiteral("missing.png"))).isNull());
    }
};

QTEST_MAIN(TestPngIcons)
#include "tst_pngicons.moc"
