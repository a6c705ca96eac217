// Renders the application icon (SVG) into the PNG sizes an icon theme wants:
//   mtv_rendericon <icon.svg> <out-folder> <size>...
// writes <out-folder>/<size>.png for each size.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders an SVG into square, transparent PNGs, one per size argument, each named by its side in
// pixels inside the output folder. Sizes are checked one at a time inside the loop, so a bad size
// or failed write exits after earlier PNGs are already saved.
int main(int argc, char *argv[])
{
    // Set before QGuiApplication exists so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: mtv_rendericon <icon.svg> <out-folder> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "mtv_rendericon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString &text : args.mid(3)) {
        const int side = text.toInt();
        // Non-numbers become 0 through toInt and fail here too, exiting with 2 like the usage
        // error.
        if (side < 16 || side > 1024) {
            std::fprintf(stderr, "mtv_rendericon: bad size %s\n", qPrintable(text));
            return 2;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Scales the SVG to fill the square; "48" yields a 48x48 image saved as 48.png.
        svg.render(&p, QRectF(0, 0, side, side));
        p.end();
        const QString out = args[2] + QStringLiteral("/%1.png").arg(side);
        if (!image.save(out, "PNG")) {
            std::fprintf(stderr, "mtv_rendericon: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
