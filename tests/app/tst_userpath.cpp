// A user's way through the window, end to end: a folder of photos into the
// library, a shape onto the page, "Create collage" with its progress, one
// cancel, a second creation that completes, the effect preview, saving as
// JPEG and PNG, and printing to a PDF file. With MTV_SCREENSHOT_DIR set the
// Collage, Effects and Save pages are written there as PNG files.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "common/ActivityLog.h"
#include "common/ui/ThumbnailList.h"
#include "common/ui/ZoomImageView.h"
#include "effects/ui/EffectsController.h"
#include "engine/ui/CollageController.h"
#include "layout/ui/LayoutController.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// The Save page's dialogs answered the way a user would: a name and a file type
// for saving, a PDF file as the printer.
class UserDialogs final : public OutputDialogs {
public:
    QString name;
    int filterIndex = 1;
    QString pdf;
    QString chooseSaveFile(QWidget *, const QString &, const QString &, const QString &, int *index) override
    {
        *index = filterIndex;
        return name;
    }
    bool setUpPrinter(QWidget *, QPrinter *printer) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    }
};

} // namespace

class TestUserPath : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    FakePrompts *prompts_ = nullptr;
    UserDialogs *dialogs_ = nullptr;

    QString program() const { return root_.filePath(QStringLiteral("program/")); }
    QString photos() const { return root_.filePath(QStringLiteral("photos")); }

    template <typename T> static T *find(TForm1 *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }

    static void shoot(TForm1 *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("MTV_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        mtv::test::IsolateUserFolders(root_.path());
        // The program as shipped: languages and the drawn content beside the executable.
        const QString bin = QCoreApplication::applicationDirPath();
        for (const char *sub : {"Languages", "Data"}) {
            const QString from = bin + QLatin1Char('/') + QLatin1String(sub);
            QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                const QString to = program() + QLatin1String(sub) + f.mid(from.size());
                QDir().mkpath(QFileInfo(to).path());
                QFile::copy(f, to);
            }
        }
        // Twenty holiday-like photos: sky, sun and hills in changing colours.
        QDir().mkpath(photos());
        for (int i = 0; i < 20; ++i) {
            QImage img(640, i % 4 == 3 ? 800 : 480, QImage::Format_RGB32);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillRect(img.rect(), QColor::fromHsv(200 + i * 3, 90, 235));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv(45, 160, 255));
            p.drawEllipse(QPointF(img.width() * 0.7, img.height() * 0.3), 50, 50);
            p.setBrush(QColor::fromHsv((90 + i * 17) % 360, 170, 150));
            p.drawEllipse(QRectF(-200, img.height() * 0.55, img.width() + 400, img.height()));
            p.end();
            QVERIFY(img.save(photos() + QStringLiteral("/holiday%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "JPEG"));
        }
        prompts_ = FakePrompts::install();
    }

    void createCancelCreateSavePrint()
    {
        StartupEnvironment env;
        env.programFolder = program();
        TForm1 w(nullptr, env);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.startupDone(); }, 30000));
        prompts_->answers = QList<Answer>(16, Answer::Yes); // the cropping question, if asked

        // A folder of photos into the library.
        w.libraryController()->DropFiles({QUrl::fromLocalFile(photos())});
        QTRY_COMPARE(find<ThumbnailList>(&w, "MultiLibrary")->count(), 20);

        // A shape from the gallery onto the page.
        LayoutController *layout = w.layoutController();
        ThumbnailList *shapes = layout->gallery(FromMultiShape);
        QVERIFY(shapes && shapes->count() > 2);
        layout->state().DragSource = FromMultiShape;
        layout->state().SelectedItem = 2;
        layout->LayOutViewDragDrop();
        find<QComboBox>(&w, "FrameComboBox")->setCurrentIndex(2);
        find<QSlider>(&w, "NumberBar")->setValue(20);
        w.SelectPage(TForm1::CollagePage);

        // Create, watch the progress, cancel.
        auto *create = find<QAbstractButton>(&w, "CreateBtn");
        auto *progress = find<QProgressBar>(&w, "ProgBar");
        QVERIFY(create && progress);
        int highest = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { highest = std::max(highest, progress->value()); });
        watch.start(5);
        QTest::mouseClick(create, Qt::LeftButton);
        QCOMPARE(create->text(), iact(14));
        // At once, while the engine still plans: a small collage may otherwise be done first.
        QTest::mouseClick(create, Qt::LeftButton); // "Cancel"
        QVERIFY(QTest::qWaitFor([&] { return !w.collageController()->isBusy(); }, 30000));
        QCOMPARE(create->text(), iact(15));
        QCOMPARE(w.collageController()->lastOutcome(), CollageOutcome::Cancelled);

        // Create again, to the end.
        highest = 0;
        w.SelectPage(TForm1::CollagePage); // the cancelled run ended on the Save page
        QTest::mouseClick(create, Qt::LeftButton);
        // The window cannot take the finished collage before this returns: the page shows the run.
        shoot(&w, QStringLiteral("page-collage-running.png"));
        QVERIFY(QTest::qWaitFor([&] { return !w.collageController()->isBusy(); }, 60000));
        QCOMPARE(w.collageController()->lastOutcome(), CollageOutcome::Completed);
        QVERIFY2(highest > 0, "the progress bar never moved");
        QCOMPARE(progress->value(), 0);
        // A creation writes its summary with the photos really drawn: the cancelled one only when it
        // drew some (fewer than twenty), the finished one at least the twenty asked for.
        const QRegularExpression summary(QStringLiteral("%1 (\\d+) %2 2 %3$")
                                             .arg(QRegularExpression::escape(iact(16)), QRegularExpression::escape(iact(17)),
                                                  QRegularExpression::escape(iact(18))));
        QList<int> drawn;
        for (const QString &line : ActivityLog::instance().lines()) {
            const QRegularExpressionMatch m = summary.match(line);
            if (m.hasMatch())
                drawn << m.captured(1).toInt();
        }
        QVERIFY(drawn.size() == 1 || drawn.size() == 2);
        QVERIFY2(drawn.last() >= 20, qPrintable(QString::number(drawn.last())));
        if (drawn.size() == 2)
            QVERIFY2(drawn[0] > 0 && drawn[0] < 20, qPrintable(QString::number(drawn[0])));
        QCOMPARE(find<QStackedWidget>(&w, "PageControl1")->currentIndex(), int(TForm1::SavePage));
        const QImage collage = w.saveController()->resultBitmap();
        QCOMPARE(collage.size(), QSize(w.pageState().CollageWidth, w.pageState().CollageHeight));
        shoot(&w, QStringLiteral("page-save-collage.png"));

        // The effect preview of a library picture.
        auto *library = find<ThumbnailList>(&w, "MultiLibrary");
        library->setSelectedIndex(5);
        w.SelectPage(TForm1::EffectsPage);
        find<QComboBox>(&w, "ColorBox")->setCurrentIndex(4);
        QTRY_VERIFY(!w.effectsController()->rightView()->image().isNull());
        shoot(&w, QStringLiteral("page-effects-preview.png"));
        w.SelectPage(TForm1::CollagePage);
        shoot(&w, QStringLiteral("page-collage-done.png"));

        // Save as JPEG and as PNG, then print to a PDF file.
        auto dialogs = std::make_unique<UserDialogs>();
        dialogs_ = dialogs.get();
        w.saveController()->setDialogs(std::move(dialogs));
        const QString out = root_.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        dialogs_->name = out + QStringLiteral("/poster");
        dialogs_->filterIndex = 1; // JPEG
        w.saveController()->SaveCollage();
        dialogs_->filterIndex = 2; // PNG
        w.saveController()->SaveCollage();
        for (const char *ext : {"/poster.jpg", "/poster.png"}) {
            QImageReader reader(out + QLatin1String(ext));
            QCOMPARE(reader.size(), collage.size());
        }
        dialogs_->pdf = out + QStringLiteral("/poster.pdf");
        w.saveController()->PrintCollage();
        QVERIFY(QFileInfo(dialogs_->pdf).size() > 1000);
        w.hide();
    }
};

QTEST_MAIN(TestUserPath)
#include "tst_userpath.moc"
