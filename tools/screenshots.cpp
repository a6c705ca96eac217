// Renders the main window on each page to PNG files, for the README and the
// help pages:  build/bin/mtv_screenshots <folder>
// Runs against a fresh data folder in the temp folder so the shots show
// the program as a new user sees it.

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/Splash.h"
#include "tools/ShotSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "common/ui/ThumbnailList.h"
#include "shapes/ui/ShapeController.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ProjectLayers.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibraryController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QTabWidget>

#include <QAbstractButton>
#include <QComboBox>
#include <QMimeData>
#include <QtMath>
#include <QUrl>
#include "engine/ui/CollageController.h"
#include <QSlider>

namespace {

using mtv::tools::Wait;

// A small landscape picture standing in for a holiday photo.
QString MakePhoto(const QString &folder)
{
    QImage photo(1200, 900, QImage::Format_RGB32);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(120, 176, 230));
    sky.setColorAt(1, QColor(250, 214, 170));
    p.fillRect(photo.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(860, 300), 90, 90);
    QPainterPath far, near;
    far.moveTo(0, 560);
    far.cubicTo(300, 380, 520, 600, 800, 470);
    far.cubicTo(950, 400, 1100, 520, 1200, 480);
    far.lineTo(1200, 900);
    far.lineTo(0, 900);
    p.setBrush(QColor(110, 150, 170));
    p.drawPath(far);
    near.moveTo(0, 720);
    near.cubicTo(400, 560, 700, 800, 1200, 640);
    near.lineTo(1200, 900);
    near.lineTo(0, 900);
    p.setBrush(QColor(90, 140, 90));
    p.drawPath(near);
    p.setBrush(QColor(60, 100, 70));
    for (int k = 0; k < 7; ++k) {
        const double x = 80 + k * 160, y = 760 - (k % 3) * 30;
        p.drawRect(QRectF(x - 6, y, 12, 60));
        p.drawEllipse(QPointF(x, y - 20), 40, 60);
    }
    p.end();
    const QString path = folder + QStringLiteral("/meadow.jpg");
    photo.save(path, nullptr, 90);
    return path;
}

// The Layout page with a designed page: a watercolour background, the heart
// shape, a botanical frame, two stickers and a tilted photo, selected.
void LayoutDesignShot(mtv::TForm1 &form, const QString &out, const QString &scratch)
{
    mtv::LayoutController *layout = form.layoutController();
    if (!layout)
        return;
    form.SelectPage(mtv::TForm1::LayoutPage);
    QCoreApplication::processEvents();
    mtv::LayoutState &state = layout->state();
    const auto place = [&](int source, const QString &fileName) {
        mtv::ThumbnailList *g = layout->gallery(source);
        for (int i = 0; g && i < g->count(); ++i)
            if (g->fileName(i).endsWith(QLatin1Char('/') + fileName)) {
                state.DragSource = quint16(source);
                state.SelectedItem = i;
                layout->LayOutViewDragDrop();
                return state.Layers.count() - 1;
            }
        return -1;
    };
    if (auto *fill = form.findChild<QRadioButton *>(QStringLiteral("RBFull")))
        fill->setChecked(true);
    place(mtv::FromMultiBack, QStringLiteral("watercolour-blush.jpg"));
    place(mtv::FromMultiShape, QStringLiteral("heart.png"));
    const int W = form.pageState().LayoutWidth, H = form.pageState().LayoutHeight;
    const auto moveTo = [&](int i, double x, double y, double scale = 1.0) {
        if (!state.Layers.isValid(i))
            return;
        mtv::Layer &l = state.Layers.layer(i);
        l.Width = qRound(l.Width * scale);
        l.Height = qRound(l.Height * scale);
        l.PosX = qRound(x * W - l.Width / 2.0);
        l.PosY = qRound(y * H - l.Height / 2.0);
    };
    // The shape sits a little smaller, so the page around it has room.
    moveTo(mtv::ShapeLayerIndex(state.Layers), 0.43, 0.5, 0.7);
    place(mtv::FromMultiFrame, QStringLiteral("botanical.png"));
    if (mtv::ThumbnailList *photos = layout->gallery(mtv::FromMultiPhoto)) {
        photos->appendFile(MakePhoto(scratch), QStringLiteral("meadow.jpg"));
        const int photo = place(mtv::FromMultiPhoto, QStringLiteral("meadow.jpg"));
        moveTo(photo, 0.7, 0.56, 0.58);
        if (state.Layers.isValid(photo)) {
            // Turned a little, as the user does with Ctrl and the mouse.
            mtv::Layer &l = state.Layers.layer(photo);
            const int w = l.Width, h = l.Height;
            l.Rotation = -7;
            const double c = std::cos(7 * M_PI / 180), s = std::sin(7 * M_PI / 180);
            l.Width = qRound(w * c + h * s);
            l.Height = qRound(w * s + h * c);
            l.PosX -= (l.Width - w) / 2;
            l.PosY -= (l.Height - h) / 2;
        }
    }
    moveTo(place(mtv::FromMultiArtwork, QStringLiteral("balloons.png")), 0.17, 0.32, 0.55);
    moveTo(place(mtv::FromMultiArtwork, QStringLiteral("banner-happy-days.png")), 0.36, 0.83, 0.7);
    // The photo is the layer being worked on.
    const int photoLayer = state.Layers.count() - 3;
    state.CurrentLayer = quint16(photoLayer);
    if (mtv::LayerCanvas *view = layout->layoutView()) {
        view->setCurrentLayer(photoLayer);
        view->invalidateCache();
    }
    layout->SyncLayoutMirrors();
    if (auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("LayoutTab")))
        tabs->setCurrentIndex(2);
    Wait(1500); // thumbnails arrive from the loader threads
    form.grab().save(out + QStringLiteral("/page-layout-design.png"));

    // The Projects tab with the design kept twice, the second time turned: the
    // gallery shows each project's own design.
    const QSize page(form.pageState().LayoutWidth, form.pageState().LayoutHeight);
    for (const char *name : {"Summer", "Summer turned"}) {
        const mtv::LayerStack design = layout->layers();
        mtv::SaveProjectPair(form.folders().ProjectsFolder + QString::fromLatin1(name),
                             mtv::WriteProjectXmlBytes(QString::fromLatin1(name), mtv::ProjectOptions(), design),
                             mtv::ProjectLayeredImage(design, page, true));
        if (auto *turn = form.findChild<QAbstractButton *>(QStringLiteral("RotLeftBtn")))
            turn->click();
    }
    if (form.projectController())
        form.projectController()->RefreshProjectList();
    layout->TrimProjectCaptions();
    if (auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("LayoutTab")))
        tabs->setCurrentIndex(5);
    Wait(1500);
    form.grab().save(out + QStringLiteral("/page-layout-projects.png"));
}

// The Shapes page with a drawn shape (a heart outline filled, a shine erased
// into it) and with a glyph dropped from the glyph list; then the window in
// a few skins, one of them dark.
void ShapeShots(mtv::TForm1 &form, const QString &out)
{
    auto *shapes = form.findChild<mtv::ShapeController *>();
    if (!shapes)
        return;
    form.SelectPage(mtv::TForm1::ShapesPage);
    QCoreApplication::processEvents();
    shapes->ClearShape();
    const QSize page = shapes->drawing().size();
    const QPointF centre(page.width() / 2.0, page.height() * 0.46);
    const double r = page.height() / 42.0;
    const auto heart = [&](double t) {
        return (centre + QPointF(16 * r * std::pow(std::sin(t), 3),
                                 -r * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))))
            .toPoint();
    };
    shapes->ShapeImgMouseDown(heart(0));
    for (int i = 1; i <= 120; ++i)
        shapes->ShapeImgMouseMove(heart(2 * M_PI * i / 120));
    shapes->ShapeImgMouseUp();
    if (auto *fill = form.findChild<QAbstractButton *>(QStringLiteral("FillBtn")))
        fill->click();
    shapes->ShapeImgMouseDown(centre.toPoint());
    shapes->ShapeImgMouseUp();
    if (auto *erase = form.findChild<QAbstractButton *>(QStringLiteral("EraseBtn")))
        erase->click();
    // A curved shine inside the left lobe.
    const auto shine = [&](double a) {
        return (centre + QPointF(-8 * r + 5.5 * r * std::cos(a), -3 * r - 5.5 * r * std::sin(a))).toPoint();
    };
    shapes->ShapeImgMouseDown(shine(2.9));
    for (int i = 1; i <= 20; ++i)
        shapes->ShapeImgMouseMove(shine(2.9 - 1.3 * i / 20));
    shapes->ShapeImgMouseUp();
    if (auto *draw = form.findChild<QAbstractButton *>(QStringLiteral("DrawBtn")))
        draw->click();
    QCoreApplication::processEvents();
    form.grab().save(out + QStringLiteral("/page-shapes-drawn.png"));

    // The black florette of the second symbol font.
    if (auto *fonts = form.findChild<QComboBox *>(QStringLiteral("FontShapeBox")))
        fonts->setCurrentText(QStringLiteral("Wingdings"));
    auto *glyphs = form.findChild<mtv::ThumbnailList *>(QStringLiteral("ShapeView"));
    const int index = shapes->glyphCodes().indexOf(int('|'));
    if (glyphs && index >= 0) {
        glyphs->setSelectedIndex(index);
        glyphs->scrollTo(glyphs->model()->index(index, 0));
        QMimeData mime;
        mime.setData(QString::fromLatin1(mtv::ThumbnailList::ItemMimeType), QByteArray("0 ") + QByteArray::number(index));
        shapes->ShapeImgDragDrop(&mime, glyphs);
    }
    QCoreApplication::processEvents();
    form.grab().save(out + QStringLiteral("/page-shapes-glyph.png"));

    // The skin shots show the mini viewer too, with the glyph on the page.
    shapes->TransferShape();
    auto *keepShow = form.findChild<QAbstractButton *>(QStringLiteral("CBKeepShow"));
    if (keepShow)
        keepShow->setChecked(true);
    auto *styles = form.findChild<QComboBox *>(QStringLiteral("StyleCombo"));
    for (const char *skin : {"Sky", "Windows10 Dark", "Amethyst Kamri", "Ruby Graphite"}) {
        if (!styles)
            break;
        styles->setCurrentText(QString::fromLatin1(skin));
        form.SelectPage(mtv::TForm1::ShapesPage);
        QCoreApplication::processEvents();
        form.grab().save(out + QStringLiteral("/skin-%1.png").arg(QString::fromLatin1(skin).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
    // MTV_ALL_SKINS=1: every skin on the Layout page, into <folder>/skins, to
    // compare them side by side.
    if (styles && qEnvironmentVariableIsSet("MTV_ALL_SKINS")) {
        QDir().mkpath(out + QStringLiteral("/skins"));
        form.SelectPage(mtv::TForm1::LayoutPage);
        for (int i = 0; i < styles->count(); ++i) {
            styles->setCurrentIndex(i);
            QCoreApplication::processEvents();
            form.grab().save(out + QStringLiteral("/skins/%1.png").arg(i, 2, 10, QLatin1Char('0')));
        }
    }
    if (styles)
        styles->setCurrentText(mtv::DefaultSkin);
    if (keepShow)
        keepShow->setChecked(false);
}

// The Add page with the explorer on a folder of pictures in thumbnail view, and the LibMgt page
// with that folder as the library and a picture selected. The folder is given by
// "--library FOLDER", else a few drawn pictures stand in.
void LibraryShots(mtv::TForm1 &form, const QString &out, const QString &scratch, QString folder)
{
    auto *library = form.libraryController();
    if (!library || !library->explorer())
        return;
    if (folder.isEmpty()) {
        folder = scratch + QStringLiteral("/Holiday 2024");
        QDir().mkpath(folder);
        for (int i = 0; i < 14; ++i) {
            QImage img(i % 4 == 3 ? 600 : 800, i % 4 == 3 ? 800 : 600, QImage::Format_RGB32);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, img.width(), img.height());
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 240));
            g.setColorAt(1, QColor::fromHsv((i * 37 + 160) % 360, 160, 120));
            p.fillRect(img.rect(), g);
            p.setBrush(QColor::fromHsv((i * 53 + 90) % 360, 90, 250, 200));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(img.width() * (0.3 + 0.04 * (i % 5)), img.height() * 0.4), 140, 140);
            p.end();
            img.save(folder + QStringLiteral("/IMG_%1.jpg").arg(1040 + i), nullptr, 88);
        }
    }
    form.SelectPage(mtv::TForm1::AddPage);
    library->explorer()->setPath(folder);
    if (auto *thumb = form.findChild<QAbstractButton *>(QStringLiteral("ThumbBtn")))
        thumb->click();
    if (auto *add = form.findChild<QAbstractButton *>(QStringLiteral("AddfolderBtn")))
        add->click();
    Wait(2000); // the explorer reads the folder and the thumbnails arrive from the loader threads
    form.grab().save(out + QStringLiteral("/page-add-library.png"));
    form.SelectPage(mtv::TForm1::LibMgtPage);
    library->libraryView()->setSelectedIndex(2);
    Wait(2000);
    form.grab().save(out + QStringLiteral("/page-libmgt.png"));
}

// The Collage page after a creation from small photos: the output size and
// the line naming the photos that print below 150 dpi.
void PrintCheckShot(mtv::TForm1 &form, const QString &out, const QString &scratch)
{
    QElapsedTimer ready;
    ready.start();
    while (!form.startupDone() && ready.elapsed() < 30000)
        Wait(100);
    const QString folder = scratch + QStringLiteral("/small");
    QDir().mkpath(folder);
    for (int i = 0; i < 4; ++i) {
        QImage photo = QImage(MakePhoto(scratch)).scaled(i < 3 ? 160 : 1600, i < 3 ? 120 : 1200);
        photo.save(folder + QStringLiteral("/holiday%1.jpg").arg(i + 1), nullptr, 90);
    }
    form.libraryController()->DropFiles({QUrl::fromLocalFile(folder)});
    mtv::LayoutController *layout = form.layoutController();
    if (layout && layout->gallery(mtv::FromMultiShape)) {
        layout->state().DragSource = mtv::FromMultiShape;
        layout->state().SelectedItem = 0;
        layout->LayOutViewDragDrop();
    }
    form.SelectPage(mtv::TForm1::CollagePage);
    if (auto *amount = form.findChild<QSlider *>(QStringLiteral("NumberBar")))
        amount->setValue(4);
    if (auto *create = form.findChild<QAbstractButton *>(QStringLiteral("CreateBtn")))
        create->click();
    QElapsedTimer t;
    t.start();
    while (form.collageController()->isBusy() && t.elapsed() < 60000)
        Wait(100);
    form.SelectPage(mtv::TForm1::CollagePage);
    Wait(300);
    form.grab().save(out + QStringLiteral("/page-collage-print-check.png"));
}

// The mosaic's choice on the lay-out page, and its options on the Collage
// page in a light and a dark skin.
void MosaicShots(mtv::TForm1 &form, const QString &out)
{
    QElapsedTimer ready;
    ready.start();
    while (!form.startupDone() && ready.elapsed() < 30000)
        Wait(100);
    form.SelectPage(mtv::TForm1::LayoutPage);
    if (auto *mosaic = form.findChild<QAbstractButton *>(QStringLiteral("RBMosaic")))
        mosaic->click();
    if (auto *inShape = form.findChild<QAbstractButton *>(QStringLiteral("CBMosaicShape")))
        inShape->setChecked(true);
    Wait(300);
    form.grab().save(out + QStringLiteral("/mosaic-layout-choice.png"));
    for (const auto &[skin, name] :
         {std::pair{mtv::DefaultSkin, "light"}, std::pair{QStringLiteral("Charcoal Dark Slate"), "dark"}}) {
        mtv::ActivateSkin(skin);
        form.SelectPage(mtv::TForm1::CollagePage);
        Wait(300);
        form.grab().save(out + QStringLiteral("/mosaic-collage-page-%1.png").arg(QLatin1String(name)));
    }
}

// A group photo as a photo layer in a tall box of the artwork page: with "Keep faces visible" the
// page cuts it to the box around the faces the search finds, without it the photo is stretched
// to the box as before. The two states of the page side by side in faces-crop.png.
void FacesCropShot(mtv::TForm1 &form, const QString &out)
{
    const QString group = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/2008_002079.jpg");
    mtv::LayoutController *layout = form.layoutController();
    mtv::ThumbnailList *photos = layout ? layout->gallery(mtv::FromMultiPhoto) : nullptr;
    if (!photos || !QFile::exists(group))
        return;
    form.SelectPage(mtv::TForm1::LayoutPage);
    QCoreApplication::processEvents();
    if (auto *artwork = form.findChild<QAbstractButton *>(QStringLiteral("RBMultiple")))
        artwork->click();
    auto *keep = form.findChild<QAbstractButton *>(QStringLiteral("CBKeepFaces"));
    if (keep)
        keep->setChecked(true);
    mtv::LayoutState &state = layout->state();
    photos->appendFile(group, QStringLiteral("group.jpg"));
    state.DragSource = quint16(mtv::FromMultiPhoto);
    state.SelectedItem = photos->count() - 1;
    layout->LayOutViewDragDrop();
    const int i = state.Layers.count() - 1;
    const int W = form.pageState().LayoutWidth, H = form.pageState().LayoutHeight;
    mtv::Layer &l = state.Layers.layer(i);
    l.Height = qRound(H * 0.8);
    l.Width = l.Height * 2 / 3;
    l.PosX = (W - l.Width) / 2;
    l.PosY = (H - l.Height) / 2;
    state.CurrentLayer = 0;
    mtv::LayerCanvas *view = layout->layoutView();
    view->setCurrentLayer(0);
    layout->SyncLayoutMirrors();
    // The faces come from the search on another thread.
    QElapsedTimer waited;
    waited.start();
    while (!layout->filesWantingFaces().isEmpty() && waited.elapsed() < 10000)
        Wait(50);
    Wait(300);
    const QImage on = view->grab().toImage();
    if (keep)
        keep->setChecked(false);
    Wait(300);
    const QImage off = view->grab().toImage();
    const int gap = 16, caption = 28;
    QImage both(on.width() + off.width() + gap, std::max(on.height(), off.height()) + caption,
                QImage::Format_RGB32);
    both.fill(form.palette().color(QPalette::Window));
    QPainter p(&both);
    p.drawImage(0, caption, on);
    p.drawImage(on.width() + gap, caption, off);
    p.setPen(form.palette().color(QPalette::WindowText));
    QFont font = form.font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    p.setFont(font);
    p.drawText(QRect(0, 0, on.width(), caption), Qt::AlignCenter,
               QStringLiteral("\"Keep faces visible\" on: cut around the faces"));
    p.drawText(QRect(on.width() + gap, 0, off.width(), caption), Qt::AlignCenter,
               QStringLiteral("off: stretched to the box, as before"));
    p.end();
    both.save(out + QStringLiteral("/faces-crop.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    const QStringList args = app.arguments();
    const qsizetype libraryArg = args.indexOf(QStringLiteral("--library"));
    const QString libraryFolder = libraryArg > 0 && libraryArg + 1 < args.size() ? args[libraryArg + 1] : QString();
    QDir().mkpath(out);
    mtv::ActivateSkin(mtv::DefaultSkin);
    mtv::TForm1 form;
    form.show();
    if (args.contains(QStringLiteral("--mosaic"))) {
        QTimer::singleShot(500, [&] {
            MosaicShots(form, out);
            QCoreApplication::exit(0);
        });
        std::exit(app.exec());
    }
    if (args.contains(QStringLiteral("--faces-crop"))) {
        QTimer::singleShot(500, [&] {
            FacesCropShot(form, out);
            QCoreApplication::exit(0);
        });
        std::exit(app.exec());
    }
    if (args.contains(QStringLiteral("--print-check"))) {
        QTimer::singleShot(500, [&] {
            PrintCheckShot(form, out, data.path());
            QCoreApplication::exit(0);
        });
        std::exit(app.exec());
    }
    QTimer::singleShot(500, [&] {
        const struct {
            int page;
            const char *name;
        } shots[] = {{mtv::TForm1::HomePage, "main-window"}, {mtv::TForm1::SettingsPage, "page-settings"},
                     {mtv::TForm1::HelpPage, "page-help"},   {mtv::TForm1::LayoutPage, "page-layout"},
                     {mtv::TForm1::CollagePage, "page-collage"}, {mtv::TForm1::AddPage, "page-add"}};
        for (const auto &s : shots) {
            if (s.page != mtv::TForm1::HomePage)
                form.SelectPage(s.page);
            QCoreApplication::processEvents();
            form.grab().save(out + QStringLiteral("/%1.png").arg(QLatin1String(s.name)));
        }
        LayoutDesignShot(form, out, data.path());
        ShapeShots(form, out);
        LibraryShots(form, out, data.path(), libraryFolder);
        mtv::TSplash splash;
        splash.show();
        QCoreApplication::processEvents();
        splash.grab().save(out + QStringLiteral("/splash.png"));
        QCoreApplication::exit(0);
    });
    const int rc = app.exec();
    std::exit(rc); // skip the exit question of the window's close
}
