// Renders the main window on each page to PNG files, for the README and the
// help pages:  build/bin/mtv_screenshots <folder>
// Runs against a fresh data folder in the temp folder so the shots show
// the program as a new user sees it.

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/Splash.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);
    mtv::ActivateSkin(mtv::DefaultSkin);
    mtv::TForm1 form;
    form.show();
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
        mtv::TSplash splash;
        splash.show();
        QCoreApplication::processEvents();
        splash.grab().save(out + QStringLiteral("/splash.png"));
        QCoreApplication::exit(0);
    });
    const int rc = app.exec();
    std::exit(rc); // skip the exit question of the window's close
}
