// Child process of tst_keepwork: the real main window, changed the way a user
// would, then left running until the test kills it (kill -9: nothing of the
// program's own exit runs).
//
//   mtv_keepwork_child settings
//       sets QualitySlider to 5, prints "changed", waits
//   mtv_keepwork_child autosave <page.png> <picture>...
//       changes the design (orientation, SizeBar, a layer moved) and the
//       library (the pictures dropped), autosaves at once, writes the page as
//       it shows it to page.png and the library to page.png.lst, prints
//       "saved <recovery folder>", waits
//
// The user's folders come from the environment (XDG_DATA_HOME, TMPDIR).
// Exit code 2: bad arguments; 1: the autosave failed.

#include "FakePrompts.h"

#include "app/MainProgram.h"
#include "app/WorkKeeper.h"
#include "layout/ui/LayoutController.h"
#include "library/ui/LibraryController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace mtv;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2)
        return 2;
    test::FakePrompts::install();
    TForm1 window;
    window.show();
    while (!window.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    if (a[1] == QLatin1String("settings")) {
        window.findChild<QAbstractSlider *>(QStringLiteral("QualitySlider"))->setValue(5);
        std::printf("changed\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (a[1] != QLatin1String("autosave") || a.size() < 3)
        return 2;
    const QString page = a[2];
    window.findChild<QAbstractButton *>(QStringLiteral("RBPort"))->click();
    window.findChild<QAbstractSlider *>(QStringLiteral("SizeBar"))->setValue(140);
    LayoutController *layout = window.layoutController();
    {
        // A layer moved and turned by hand: the page differs from any the start makes.
        const DesignState before = layout->designState();
        Layer &shape = layout->layers().layer(layout->ShapeLayerIndex());
        shape.PosX += 37;
        shape.PosY -= 11;
        shape.Rotation = 23;
        layout->SyncLayoutMirrors();
        layout->commitChange(before);
    }
    QList<QUrl> pictures;
    for (const QString &file : a.mid(3))
        pictures << QUrl::fromLocalFile(file);
    window.libraryController()->DropFiles(pictures);

    WorkKeeper *keeper = window.workKeeper();
    QObject::connect(keeper, &WorkKeeper::autosaved, &app, [&](bool ok, const QString &error) {
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            QCoreApplication::exit(1);
            return;
        }
        layout->RenderLayoutPreview().save(page, "PNG");
        QFile list(page + QStringLiteral(".lst"));
        if (list.open(QIODevice::WriteOnly))
            list.write(window.libraryController()->entries().join(QLatin1Char('\n')).toUtf8());
        list.close();
        std::printf("saved %s\n", qPrintable(keeper->recoveryFolder()));
        std::fflush(stdout);
    });
    keeper->Autosave();
    return app.exec();
}
