#pragma once
// Icons read from PNG files (the style's standard icons, the font box's marks,
// our own) decoded by Qt's built-in PNG reader, named as such. A QIcon made from
// a file otherwise asks every installed image-format plugin whether it reads
// ".png", which loads all of them and the libraries behind them (TIFF, WebP,
// MNG, ...) while the window is being built. A program registers this engine
// for the suffix "png" with Q_IMPORT_PLUGIN(PngIconPlugin); the plugin is
// built into it (app/PngIconEngine.cpp).

#include <QIcon>
#include <QIconEngine>

namespace mtv {

// Holds the decoded pictures in a plain pixmap icon and answers through it, so
// sizes, modes (the disabled look) and states behave as for any pixmap icon.
class PngIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    // Every picture of the file, or only the one of `size` when it is valid and the file has it.
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;

private:
    QIcon icon_;
};

} // namespace mtv
