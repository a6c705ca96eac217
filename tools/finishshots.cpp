// Screenshots of the window as a user meets it on a real X server with a
// window manager (the whole screen is grabbed, frame and title included):
//   mtv_finishshots <shot> <file.png>
// shot: carbon-home, carbon-design, carbon-collage (the stored skin after a
// restart), effects-empty, effects-picture, settings-german, settings-english,
// update-failed, small, background:<shipped background file> (the Design page
// with that background dropped on the default page), artwork-print (a 100 %
// crop of the artwork collage of a shipped frame and sticker on a portrait A4
// page at 480 dpi; no window is grabbed), edit-select, edit-drop, edit-variants
// (the Save page's editor on a heart-shaped collage: a photo selected with its
// handles, a photo just replaced by a picture dropped from the library strip,
// the variant arrows after going back); an edit shot ending in -dark is taken
// in the Windows10 Dark skin, one ending in -dark-german in German too.
// Runs against a fresh data folder in the temp folder.

#include "app/InfoWindow.h"
#include "app/MainProgram.h"
#include "app/Skins.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "effects/ui/EffectsController.h"
#include "engine/ArtworkCollage.h"
#include "engine/ui/CollageController.h"
#include "engine/ui/ResultEditor.h"
#include "layout/PageState.h"
#include "layout/ui/LayoutController.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibraryController.h"
#include "output/ui/ResultView.h"
#include "output/ui/SaveController.h"
#include "tools/ShotSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

using mtv::tools::Wait;

// Answers every question (with No, or Yes where a shot needs to go on) and shows nothing, so no box
// covers a shot.
class QuietPrompts final : public mtv::UserPrompts {
public:
    explicit QuietPrompts(mtv::Answer answer = mtv::Answer::No) : answer_(answer) {}
    void warning(const QString &) override {}
    void information(const QString &) override {}
    mtv::Answer question(const QString &, bool) override { return answer_; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString pickFolder(const QString &, const QString &) override { return {}; }
    std::optional<QColor> pickColour(const QColor &) override { return {}; }

private:
    mtv::Answer answer_;
};

// A landscape picture for the effect preview.
QString MakePhoto(const QString &folder)
{
    QImage photo(900, 600, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(250, 210, 160));
    p.fillRect(photo.rect(), sky);
    p.setBrush(QColor(60, 110, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(300, 700), 500, 300);
    p.setBrush(QColor(255, 230, 150));
    p.drawEllipse(QPointF(700, 160), 60, 60);
    p.end();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/beach.jpg");
    photo.save(path, "JPG", 90);
    return path;
}

// Holiday-like pictures of different colours and shapes, for a collage worth editing.
QStringList MakePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const bool portrait = i % 3 == 1;
        QImage photo(portrait ? 400 : 600, portrait ? 600 : 400, QImage::Format_RGB32);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, photo.height());
        sky.setColorAt(0, QColor::fromHsv((200 + i * 37) % 360, 120, 240));
        sky.setColorAt(1, QColor::fromHsv((20 + i * 53) % 360, 90, 250));
        p.fillRect(photo.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv((90 + i * 29) % 360, 150, 120));
        p.drawEllipse(QPointF(photo.width() * (0.2 + 0.06 * (i % 5)), photo.height() * 1.1),
                      photo.width() * 0.7, photo.height() * 0.45);
        p.setBrush(QColor(255, 235, 160));
        p.drawEllipse(QPointF(photo.width() * (0.75 - 0.05 * (i % 4)), photo.height() * 0.25), 40, 40);
        p.end();
        const QString path = folder + QStringLiteral("/holiday%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
        photo.save(path, "JPG", 90);
        files << path;
    }
    return files;
}

// A heart-shaped collage of the pictures in folder on the Save page, made as a user makes it.
bool MakeShapeCollage(mtv::TForm1 *form, const QString &folder, int photos)
{
    mtv::LayoutController *layout = form->layoutController();
    if (auto *paper = form->findChild<QComboBox *>(QStringLiteral("CBPaperSize")))
        paper->setCurrentIndex(0);
    if (auto *quality = form->findChild<QAbstractSlider *>(QStringLiteral("QualitySlider")))
        quality->setValue(1);
    mtv::ThumbnailList *shapes = layout->gallery(mtv::FromMultiShape);
    if (!shapes)
        return false;
    for (int i = 0; i < shapes->count(); ++i)
        if (QFileInfo(shapes->fileName(i)).fileName() == QLatin1String("heart.png")) {
            layout->state().DragSource = mtv::FromMultiShape;
            layout->state().SelectedItem = i;
            layout->LayOutViewDragDrop();
        }
    form->libraryController()->DropFiles({QUrl::fromLocalFile(folder)});
    Wait(500);
    if (auto *amount = form->findChild<QAbstractSlider *>(QStringLiteral("NumberBar")))
        amount->setValue(photos);
    if (auto *rotation = form->findChild<QAbstractSlider *>(QStringLiteral("RotBar")))
        rotation->setValue(15);
    auto *create = form->findChild<QAbstractButton *>(QStringLiteral("CreateBtn"));
    if (!create)
        return false;
    create->click();
    QElapsedTimer t;
    t.start();
    while (form->collageController()->isBusy() && t.elapsed() < 60000)
        Wait(100);
    Wait(500);
    return form->collageController()->editor()->isActive();
}

// The uppermost photo near the middle of the page: the one a user sees whole.
int MiddlePhoto(const mtv::ResultEditor &editor)
{
    const mtv::CollagePlan &plan = editor.plan();
    const QList<int> order = mtv::DrawingOrder(plan);
    const QRectF middle(plan.width * 0.3, plan.height * 0.3, plan.width * 0.4, plan.height * 0.4);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (middle.contains(editor.outline(*it).boundingRect().center()))
            return *it;
    return order.isEmpty() ? -1 : order.last();
}

void WriteIni(const QString &dataHome, const QByteArray &text)
{
    const QString root = dataHome + QStringLiteral("/Orvel/Montavigo/");
    QDir().mkpath(root);
    QFile f(root + QStringLiteral("Montavigo.ini"));
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QString shot = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    const bool editShot = shot.startsWith(QLatin1String("edit-"));
    // An edit shot's collage goes on when asked whether photos may reach over the page's edge.
    mtv::UserPrompts::install(std::make_unique<QuietPrompts>(editShot ? mtv::Answer::Yes : mtv::Answer::No));

    if (shot.startsWith(QLatin1String("carbon")))
        WriteIni(data.path(), "[Interface]\r\nVisualStyle=Carbon\r\n");
    else if (shot == QLatin1String("settings-german"))
        WriteIni(data.path(), "[Interface]\r\nLanguage=Deutsch\r\n");
    else if (editShot && shot.endsWith(QLatin1String("-dark-german")))
        WriteIni(data.path(), "[Interface]\r\nVisualStyle=Windows10 Dark\r\nLanguage=Deutsch\r\n");
    else if (shot == QLatin1String("update-failed") || (editShot && shot.endsWith(QLatin1String("-dark"))))
        WriteIni(data.path(), "[Interface]\r\nVisualStyle=Windows10 Dark\r\n");

    // As the program entry does it.
    mtv::ActivateSkin(mtv::DefaultSkin);
    auto *form = new mtv::TForm1;
    form->RestoreStoredSkin();
    auto *info = new mtv::TForm2(form->webUpdate(), form->folders().TempFolder);
    form->setInfoWindow(info);
    if (shot == QLatin1String("small"))
        form->showMaximized();
    else
        form->show();
    Wait(1500);

    if (shot == QLatin1String("carbon-design")) {
        form->SelectPage(mtv::TForm1::LayoutPage);
    } else if (shot == QLatin1String("carbon-collage")) {
        form->SelectPage(mtv::TForm1::CollagePage);
    } else if (shot == QLatin1String("effects-empty")) {
        form->SelectPage(mtv::TForm1::EffectsPage);
    } else if (shot == QLatin1String("effects-picture")) {
        const QString photo = MakePhoto(data.path() + QStringLiteral("/photos"));
        form->SelectPage(mtv::TForm1::EffectsPage);
        if (auto *effect = form->findChild<QComboBox *>(QStringLiteral("ColorBox")))
            effect->setCurrentIndex(4);
        form->libraryController()->previewRequested(photo, 0);
        Wait(300);
        form->effectsController()->ShowEffect();
    } else if (shot.startsWith(QLatin1String("settings-"))) {
        form->SelectPage(mtv::TForm1::SettingsPage);
    } else if (shot == QLatin1String("update-failed")) {
        form->SelectPage(mtv::TForm1::SettingsPage);
        form->ShowWebUpdate();
        Wait(6000); // the shipped address can never answer
    } else if (shot == QLatin1String("small")) {
        form->SelectPage(mtv::TForm1::LayoutPage);
    } else if (shot.startsWith(QLatin1String("background:"))) {
        form->SelectPage(mtv::TForm1::LayoutPage);
        const QString name = shot.mid(11);
        if (mtv::ThumbnailList *back = form->layoutController()->gallery(mtv::FromMultiBack))
            for (int i = 0; i < back->count(); ++i)
                if (QFileInfo(back->fileName(i)).fileName() == name)
                    form->layoutController()->ArtworkDblClick(mtv::FromMultiBack, i);
    }
    if (editShot) {
        const QString folder = data.path() + QStringLiteral("/photos");
        const QStringList photos = MakePhotos(folder, 14);
        if (!MakeShapeCollage(form, folder, 12))
            std::exit(1);
        mtv::ResultEditor *editor = form->collageController()->editor();
        auto *view = form->saveController()->resultView();
        if (shot.startsWith(QLatin1String("edit-variants"))) {
            for (const char *name : {"VariantBtn", "VariantBtn", "VariantBackBtn"}) {
                if (auto *b = form->findChild<QAbstractButton *>(QString::fromLatin1(name)))
                    b->click();
                while (form->collageController()->isBusy())
                    Wait(100);
            }
            Wait(500);
            editor->select(MiddlePhoto(*editor));
        } else if (shot.startsWith(QLatin1String("edit-select"))) {
            editor->select(MiddlePhoto(*editor));
        } else if (shot.startsWith(QLatin1String("edit-drop"))) {
            // The last picture of the library, dropped from the strip onto the photo in the middle.
            const int target = MiddlePhoto(*editor);
            const QPoint at = view->toView(editor->outline(target).boundingRect().center()).toPoint();
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(photos.last())});
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view->viewport(), &drop);
            if (auto *strip = form->findChild<mtv::ThumbnailList *>(QStringLiteral("EditLibraryStrip")))
                strip->setSelectedIndex(strip->count() - 1);
        }
        view->setFocus();
        Wait(1500);
    }
    if (shot == QLatin1String("artwork-print")) {
        mtv::LayoutController *layout = form->layoutController();
        form->SelectPage(mtv::TForm1::LayoutPage);
        if (auto *paper = form->findChild<QComboBox *>(QStringLiteral("CBPaperSize")))
            paper->setCurrentIndex(5); // A4
        if (auto *portrait = form->findChild<QAbstractButton *>(QStringLiteral("RBPort")))
            portrait->click();
        Wait(300);
        auto dropNamed = [&](int source, const QString &name) {
            if (mtv::ThumbnailList *g = layout->gallery(source))
                for (int i = 0; i < g->count(); ++i)
                    if (QFileInfo(g->fileName(i)).fileName() == name)
                        layout->ArtworkDblClick(source, i);
        };
        dropNamed(mtv::FromMultiFrame, QStringLiteral("botanical.svg"));
        dropNamed(mtv::FromMultiArtwork, QStringLiteral("gold-star.svg"));
        const mtv::PageState &page = form->pageState();
        mtv::LayoutSnapshot snapshot;
        snapshot.stack = layout->layers();
        mtv::Layer &star = snapshot.stack.layer(snapshot.stack.count() - 1);
        star.Width /= 3; // a sticker of a few centimetres
        star.Height /= 3;
        snapshot.layoutWidth = page.LayoutWidth;
        snapshot.layoutHeight = page.LayoutHeight;
        const QSize a4 = mtv::CollageSizeFor(5, mtv::PixelsPerMmForQuality(5));
        snapshot.collageWidth = a4.height(); // portrait
        snapshot.collageHeight = a4.width();
        snapshot.dpi = 480;
        snapshot.options.type = mtv::CollageType::Artwork;
        snapshot.options.noBackground = true;
        snapshot.options.backColour = QColor(236, 240, 246);
        snapshot.options.resizeFilter = 6;
        mtv::CollageControl control;
        const mtv::CollageResult result = mtv::CreateArtworkCollage({snapshot, QSize()}, control);
        const QRect starBox = mtv::CollageBox(star, snapshot);
        const QRect crop(QPoint(0, 0), QSize(starBox.right() + 40, std::min(starBox.bottom() + 40, 1400)));
        std::exit(!result.image.isNull() && result.image.copy(crop).save(out) ? 0 : 1);
    }
    Wait(800);
    QScreen *screen = QGuiApplication::primaryScreen();
    const bool ok = screen && screen->grabWindow(0).save(out);
    std::exit(ok ? 0 : 1); // skip the exit question of the window's close
}
