#include "app/PngIconEngine.h"

#include <QFile>
#include <QIconEnginePlugin>
#include <QImageReader>

namespace mtv {

namespace {

QList<QImage> ReadIconFile(const QString &fileName)
{
    QList<QImage> images;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return images;
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    QImageReader reader;
    if (file.peek(pngSignature.size()) == pngSignature) {
        reader.setAutoDetectImageFormat(false);
        reader.setFormat("png");
    }
    // Anything else named .png is left to Qt's detection, as a plain icon would be.
    reader.setDevice(&file);
    QImage image;
    while (reader.read(&image))
        images << image;
    return images;
}

} // namespace

void PngIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize PngIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon_.actualSize(size, mode, state);
}

QPixmap PngIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // `size` is in device pixels already: QIcon applies the device pixel ratio itself.
    return icon_.pixmap(size, 1.0, mode, state);
}

void PngIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    icon_.addPixmap(pixmap, mode, state);
}

void PngIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const QList<QImage> images = ReadIconFile(fileName);
    bool sized = false;
    for (const QImage &image : images) {
        if (size.isValid() && image.size() == size) {
            icon_.addPixmap(QPixmap::fromImage(image), mode, state);
            sized = true;
        }
    }
    if (sized)
        return;
    // No picture of the asked size: all of them, scaled when drawn.
    for (const QImage &image : images)
        icon_.addPixmap(QPixmap::fromImage(image), mode, state);
}

QString PngIconEngine::key() const
{
    return QStringLiteral("MtvPngIconEngine");
}

QIconEngine *PngIconEngine::clone() const
{
    return new PngIconEngine(*this);
}

QList<QSize> PngIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon_.availableSizes(mode, state);
}

bool PngIconEngine::isNull()
{
    return icon_.isNull();
}

} // namespace mtv

// Built into the program (QT_STATICPLUGIN), found by Qt's icon loader for the suffix "png".
class PngIconPlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "PngIconEngine.json")
public:
    QIconEngine *create(const QString &fileName = QString()) override
    {
        auto *engine = new mtv::PngIconEngine;
        if (!fileName.isEmpty())
            engine->addFile(fileName, QSize(), QIcon::Normal, QIcon::Off);
        return engine;
    }
};

#include "PngIconEngine.moc"
