// Screenshots of the window as a user meets it on a real X server with a
// window manager (the whole screen is grabbed, frame and title included):
//   mtv_finishshots <shot> <file.png>
// shot: carbon-home, carbon-design, carbon-collage (the stored skin after a
// restart), effects-empty, effects-picture, settings-german, settings-english,
// update-failed, small, background:<shipped background file> (the Design page
// with that background dropped on the default page).
// Runs against a fresh data folder in the temp folder.

#include "app/InfoWindow.h"
#include "app/MainProgram.h"
#include "app/Skins.h"
#include "common/UserPrompts.h"
#include "effects/ui/EffectsController.h"
#include "library/ui/ExplorerBrowser.h"
#include "layout/ui/LayoutController.h"
#include "common/ui/ThumbnailList.h"
#include "library/ui/LibraryController.h"
#include "tools/ShotSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using mtv::tools::Wait;

// Answers every question with No and shows nothing, so no box covers a shot.
class QuietPrompts final : public mtv::UserPrompts {
public:
    void warning(const QString &) override {}
    void information(const QString &) override {}
    mtv::Answer question(const QString &, bool) override { return mtv::Answer::No; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString pickFolder(const QString &, const QString &) override { return {}; }
    std::optional<QColor> pickColour(const QColor &) override { return {}; }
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
    mtv::UserPrompts::install(std::make_unique<QuietPrompts>());

    if (shot.startsWith(QLatin1String("carbon")))
        WriteIni(data.path(), "[Interface]\r\nVisualStyle=Carbon\r\n");
    else if (shot == QLatin1String("settings-german"))
        WriteIni(data.path(), "[Interface]\r\nLanguage=Deutsch\r\n");
    else if (shot == QLatin1String("update-failed"))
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
    Wait(800);
    QScreen *screen = QGuiApplication::primaryScreen();
    const bool ok = screen && screen->grabWindow(0).save(out);
    std::exit(ok ? 0 : 1); // skip the exit question of the window's close
}
