// The Save page in the whole window: the fit zoom and the zoom buttons, panning
// the result, saving through the dialog and printing at the collage's natural size.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "common/Folders.h"
#include "common/Functions.h"
#include "common/ui/ZoomImageView.h"
#include "engine/ui/CollageController.h"
#include "layout/PageState.h"
#include "layout/ui/LayoutController.h"
#include "output/OutputFormats.h"
#include "output/ui/SaveController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QSlider>
#include <QAbstractSlider>
#include <QDir>
#include <QImageReader>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Answers the Save page's dialogs: a planned file name and entry, or a PDF file as printer.
class FakeOutputDialogs final : public OutputDialogs {
public:
    QString saveAs; // empty: the dialog is cancelled
    QStringList again; // answers when the dialog opens again, in order; then saveAs
    int filterIndex = 1;
    QString pdf; // empty: the print dialog is cancelled
    int asked = 0;

    QString proposed; // where the dialog opened
    QString chooseSaveFile(QWidget *, const QString &, const QString &folder, const QString &, int *index) override
    {
        ++asked;
        proposed = folder;
        *index = filterIndex;
        return asked > 1 && !again.isEmpty() ? again.takeFirst() : saveAs;
    }
    bool setUpPrinter(QWidget *, QPrinter *printer) override
    {
        ++asked;
        if (pdf.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4)); // what a user might have left in the dialog
        return true;
    }
};

// A collage as the engine hands it over: it carries the resolution it was made for.
QImage Collage(int w, int h, int dpi = 288)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(30, 120, 200, 255));
    img.setDotsPerMeterX(DotsPerMeterForDpi(dpi));
    img.setDotsPerMeterY(DotsPerMeterForDpi(dpi));
    return img;
}

// Width and height in points of the first page of a PDF file.
QSizeF MediaBox(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(f.readAll()));
    if (!m.hasMatch())
        return {};
    return {m.captured(3).toDouble() - m.captured(1).toDouble(),
            m.captured(4).toDouble() - m.captured(2).toDouble()};
}

} // namespace

class TestSavePage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    FakePrompts *prompts_ = nullptr;
    std::unique_ptr<TForm1> window_;
    SaveController *save_ = nullptr;
    FakeOutputDialogs *dialogs_ = nullptr;

    QString out(const QString &name) const { return root_->filePath(QStringLiteral("out/") + name); }
    QAbstractSlider *slider(const char *name) const
    {
        return window_->findChild<QAbstractSlider *>(QString::fromLatin1(name));
    }
    void click(const char *name)
    {
        window_->findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
    }
    QStringList logTexts() const
    {
        QStringList out;
        for (const QString &l : ActivityLog::instance().lines())
            out << l.mid(11); // drop "hh:nn:ss - "
        return out;
    }

private slots:
    // One window for all tests: building it is the slow part.
    void initTestCase()
    {
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        prompts_ = FakePrompts::install();

        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        window_ = std::make_unique<TForm1>(nullptr, env);
        save_ = window_->saveController();
        QVERIFY(save_ && save_->viewer());
        auto dialogs = std::make_unique<FakeOutputDialogs>();
        dialogs_ = dialogs.get();
        save_->setDialogs(std::move(dialogs));
        // A view of known room, whatever size the page would give it.
        save_->viewer()->setFixedSize(600, 400);
    }
    void cleanupTestCase()
    {
        window_.reset();
        root_.reset();
    }
    void init()
    {
        QDir(out({})).removeRecursively();
        QDir().mkpath(out({}));
        dialogs_->saveAs.clear();
        dialogs_->again.clear();
        dialogs_->filterIndex = 1;
        dialogs_->pdf.clear();
        dialogs_->asked = 0;
        prompts_->asked.clear();
        ActivityLog::instance().clear();
    }

    // Runs first, on the window as it starts: a new collage opens whole
    // (Fit), a portrait page too, whose bottom one zoom step more cuts off.
    void newCollageOpensWhole()
    {
        QCOMPARE(slider("DefaultZoomBar")->value(), 0);
        // Portrait A4 at 96 dpi, as the engine hands it over.
        emit window_->collageController()->collageReady(Collage(794, 1123, 96));
        ZoomImageView *view = save_->viewer();
        QCOMPARE(view->contentSize(), QSize(794, 1123));
        QCOMPARE(slider("ZoomBar")->value(), slider("ZoomBar")->minimum());
        const QSizeF shown = QSizeF(view->contentSize()) * view->scale();
        const QSize room = view->maximumViewportSize();
        QVERIFY2(shown.width() <= room.width() && shown.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    void fitZoom_data()
    {
        QTest::addColumn<QSize>("collage");
        QTest::addColumn<int>("defaultZoom");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("position");
        // A4 at 288 dpi: min(600/3508, 400/2480) x 98 = 15.8.
        QTest::newRow("A4, whole collage") << QSize(3508, 2480) << 0 << 16 << 16;
        QTest::newRow("A4, default 1") << QSize(3508, 2480) << 1 << 16 << 24; // 8.4 + 16
        QTest::newRow("A4, default 10") << QSize(3508, 2480) << 10 << 16 << 100;
        // Below the bar's form minimum of 10: the fit zoom still rules.
        // 4.9 -> 5; 9.5 + 5 = 14.5 rounds to the even 14.
        QTest::newRow("poster") << QSize(10000, 8000) << 1 << 5 << 14;
        // Smaller than the view: the fit zoom is capped at 100 %.
        QTest::newRow("small, whole collage") << QSize(300, 200) << 0 << 100 << 100;
        QTest::newRow("small, default 1") << QSize(300, 200) << 1 << 100 << 100;
    }
    void fitZoom()
    {
        QFETCH(QSize, collage);
        QFETCH(int, defaultZoom);
        QFETCH(int, minimum);
        QFETCH(int, position);
        slider("DefaultZoomBar")->setValue(defaultZoom);
        save_->PrepareResultViewer(collage); // only the size counts: no need for the pixels
        save_->FitCollageZoom();
        QCOMPARE(slider("ZoomBar")->minimum(), minimum);
        QCOMPARE(slider("ZoomBar")->value(), position);
        QCOMPARE(save_->viewer()->scale(), position / 100.0);

        // A second collage of the same size leaves the bar where it was; the view must agree.
        save_->viewer()->setScale(0.5);
        save_->FitCollageZoom();
        QCOMPARE(save_->viewer()->scale(), position / 100.0);
    }

    void zoomButtons()
    {
        slider("DefaultZoomBar")->setValue(1);
        save_->PrepareResultViewer(QSize(3508, 2480));
        save_->FitCollageZoom();
        click("Zoom100Btn");
        QCOMPARE(slider("ZoomBar")->value(), 100);
        QCOMPARE(save_->viewer()->scale(), 1.0);
        click("ZoomFitBtn");
        QCOMPARE(slider("ZoomBar")->value(), 16);
        QCOMPARE(save_->viewer()->scale(), 0.16);
        slider("ZoomBar")->setValue(50);
        QCOMPARE(save_->viewer()->scale(), 0.5);
    }

    void panningFollowsTheMouse()
    {
        save_->SetCollage(Collage(2000, 1500));
        slider("ZoomBar")->setValue(100);
        ZoomImageView *view = save_->viewer();
        view->setScrollPosition({300, 200});
        save_->Viewer32MouseDown({100, 100}, Qt::LeftButton);
        QCOMPARE(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
        save_->Viewer32MouseMove({60, 70});
        save_->Viewer32MouseMove({50, 90});
        QCOMPARE(view->scrollPosition(), QPoint(350, 210));
        save_->Viewer32MouseUp({50, 90}, Qt::LeftButton);
        save_->Viewer32MouseMove({0, 0});
        QCOMPARE(view->scrollPosition(), QPoint(350, 210));
        QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
        // Another button does not start a drag.
        save_->Viewer32MouseDown({100, 100}, Qt::RightButton);
        save_->Viewer32MouseMove({0, 0});
        QCOMPARE(view->scrollPosition(), QPoint(350, 210));
    }

    void saveWritesChosenTypeAndLogs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        // A typed extension of a format we write wins over the chosen entry.
        QTest::newRow("typed .png, JPEG entry") << "collage1.png" << 1 << "collage1.png" << QByteArray("png");
        QTest::newRow("typed .jpeg, PNG entry") << "summer.jpeg" << 2 << "summer.jpeg" << QByteArray("jpeg");
        QTest::newRow("typed .TIF") << "scan.TIF" << 1 << "scan.TIF" << QByteArray("tiff");
        // Any other name takes the entry's format and extension.
        QTest::newRow("unknown extension") << "my.photo" << 1 << "my.jpg" << QByteArray("jpeg");
        QTest::newRow("no extension") << "summer" << 4 << "summer.tiff" << QByteArray("tiff");
    }
    void saveWritesChosenTypeAndLogs()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        save_->SetCollage(Collage(120, 80, 480));
        dialogs_->saveAs = out(typed);
        dialogs_->filterIndex = filterIndex;
        click("SaveBtn");

        QImageReader reader(out(written));
        QCOMPARE(reader.format(), format);
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(120, 80));
        QCOMPARE(DpiForDotsPerMeter(back.dotsPerMeterX()), 480);
        QVERIFY(prompts_->asked.isEmpty());
        QCOMPARE(QDir(out({})).entryList(QDir::Files), QStringList{written});
        const QString saved = QStringLiteral("Collage saved as \"%1\"").arg(out(written));
        QCOMPARE(logTexts(), QStringList{saved});
        QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor of the write is gone
        // The status line says it too, until another collage is shown.
        QCOMPARE(window_->statusLine()->panelText(2), saved);
        save_->SetCollage(Collage(120, 80, 480));
        QCOMPARE(window_->statusLine()->panelText(2), QString());
    }

    // A typed picture type we do not write is named before anything is
    // written: Yes saves under the written type, No opens the dialog again.
    void unwrittenTypeIsNamed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("written");
        QTest::newRow("GIF, Yes") << "Party.gif" << int(Answer::Yes) << ""
                                  << "Party.jpg";
        QTest::newRow("GIF, No, then PNG") << "Party.gif" << int(Answer::No) << "Party.png"
                                           << "Party.png";
        QTest::newRow("icon, No, then cancel") << "icon.ico" << int(Answer::No) << ""
                                               << "";
    }
    void unwrittenTypeIsNamed()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, then);
        QFETCH(QString, written);
        save_->SetCollage(Collage(60, 40));
        dialogs_->saveAs = out(typed);
        dialogs_->again = QStringList{then.isEmpty() ? QString() : out(then)};
        prompts_->answers = {Answer(answer)};
        click("SaveBtn");

        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("question"));
        const QString type = QFileInfo(typed).suffix().toUpper();
        QCOMPARE(prompts_->asked[0].text,
                 QStringLiteral("A collage cannot be saved as %1; it is saved as JPEG, PNG, BMP or TIFF.\r"
                                "Save it as \"%2\"?")
                     .arg(type, QFileInfo(typed).completeBaseName() + QStringLiteral(".jpg")));
        QCOMPARE(dialogs_->asked, answer == int(Answer::Yes) ? 1 : 2);
        QCOMPARE(QDir(out({})).entryList(QDir::Files),
                 written.isEmpty() ? QStringList() : QStringList{written});
        if (!written.isEmpty())
            QVERIFY(!QImage(out(written)).isNull());
    }

    // The dialog offers only what we write, and opens where the last collage
    // went with the project's name (or "collage") proposed.
    void saveDialogRemembersTheFolder()
    {
        QCOMPARE(SaveFilterEntries().size(), 4);
        save_->SetCollage(Collage(40, 30));
        window_->setProperty("projectName", QString());
        click("SaveBtn");
        QCOMPARE(QFileInfo(dialogs_->proposed).fileName(), QStringLiteral("collage.jpg"));
        QDir().mkpath(out(QStringLiteral("posters")));
        dialogs_->saveAs = out(QStringLiteral("posters/first.png"));
        click("SaveBtn");
        window_->setProperty("projectName", QStringLiteral("Summer"));
        click("SaveBtn");
        QCOMPARE(dialogs_->proposed, QDir(out(QStringLiteral("posters"))).filePath(QStringLiteral("Summer.jpg")));
        window_->setProperty("projectName", QString());
    }

    // The dpi stored is the one the collage was made with, whatever the print quality shows now.
    void savedDpiIsTheCreations()
    {
        slider("QualitySlider")->setValue(2);
        save_->SetCollage(Collage(96, 48, 192));
        slider("QualitySlider")->setValue(5);
        dialogs_->saveAs = out(QStringLiteral("made-at-192.png"));
        click("SaveBtn");
        QCOMPARE(DpiForDotsPerMeter(QImage(dialogs_->saveAs).dotsPerMeterX()), 192);
    }

    void jpegQualityComesFromSettings()
    {
        save_->SetCollage(Collage(200, 150));
        auto *quality = window_->findChild<QSpinBox *>(QStringLiteral("QualityEdit"));
        dialogs_->filterIndex = 1;
        qint64 sizes[2] = {};
        for (int i : {0, 1}) {
            quality->setValue(i == 0 ? 0 : 10);
            dialogs_->saveAs = out(QStringLiteral("q%1.jpg").arg(i));
            click("SaveBtn");
            sizes[i] = QFileInfo(dialogs_->saveAs).size();
        }
        QVERIFY(sizes[0] > 0);
        QVERIFY(sizes[0] < sizes[1]);
    }

    void cancelledOrFailedSaveLogsNothing()
    {
        save_->SetCollage(Collage(60, 40));
        click("SaveBtn"); // cancelled
        QCOMPARE(dialogs_->asked, 1);
        QVERIFY(QDir(out({})).isEmpty());
        QVERIFY(prompts_->asked.isEmpty());

        dialogs_->saveAs = out(QStringLiteral("no/such/folder/c.png"));
        dialogs_->filterIndex = 2;
        click("SaveBtn");
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
        QVERIFY2(prompts_->asked[0].text.contains(out(QStringLiteral("no/such/folder/c.png"))),
                 qPrintable(prompts_->asked[0].text));
        QVERIFY(logTexts().isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void printGivesTheCollagesPaperSize_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSize>("pixels");
        // The same 150 x 75 point paper made at the lowest and highest print quality.
        QTest::newRow("96 dpi") << 1 << QSize(200, 100);
        QTest::newRow("480 dpi") << 5 << QSize(1000, 500);
        QTest::newRow("288 dpi, portrait") << 3 << QSize(300, 600);
    }
    void printGivesTheCollagesPaperSize()
    {
        QFETCH(int, quality);
        QFETCH(QSize, pixels);
        save_->SetCollage(Collage(pixels.width(), pixels.height(), quality * 96));
        dialogs_->pdf = out(QStringLiteral("print.pdf"));
        click("PrintBtn");

        const QSizeF points = MediaBox(dialogs_->pdf);
        const double dpi = quality * 96;
        QVERIFY2(qAbs(points.width() - pixels.width() * 72 / dpi) < 0.6,
                 qPrintable(QString::number(points.width())));
        QVERIFY2(qAbs(points.height() - pixels.height() * 72 / dpi) < 0.6,
                 qPrintable(QString::number(points.height())));
        QCOMPARE(logTexts(),
                 QStringList{QStringLiteral("Collage sent to the printer \"%1\"").arg(dialogs_->pdf)});
        QVERIFY(prompts_->asked.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void cancelledPrintDoesNothing()
    {
        save_->SetCollage(Collage(60, 40));
        click("PrintBtn");
        QCOMPARE(dialogs_->asked, 1);
        QVERIFY(logTexts().isEmpty());
    }

    void layoutPreviewReachesTheViewer()
    {
        QImage preview(80, 60, QImage::Format_ARGB32);
        preview.fill(Qt::red);
        emit window_->layoutController()->layoutPreviewRendered(preview);
        QCOMPARE(save_->viewer()->image().size(), QSize(80, 60));
        QCOMPARE(save_->viewer()->image().format(), QImage::Format_RGB888);
        QCOMPARE(save_->viewer()->scale(), 1.0); // screen-sized: shown as it is, not at a print-size zoom

        // The design is no collage: saving and printing say so and write nothing.
        dialogs_->saveAs = out(QStringLiteral("preview.png"));
        dialogs_->pdf = out(QStringLiteral("preview.pdf"));
        click("SaveBtn");
        click("PrintBtn");
        QCOMPARE(dialogs_->asked, 0);
        QVERIFY(QDir(out({})).isEmpty());
        QCOMPARE(prompts_->asked.size(), 2);
        QCOMPARE(prompts_->asked[0].text, iact(182));
        QVERIFY(logTexts().isEmpty());
    }

    // The first collage may arrive while its page was never shown (never laid
    // out): the fit is done again once the viewer shows at its real size.
    void fitWaitsForTheShownPage()
    {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *frame = new QFrame(&root);
        frame->setObjectName(QStringLiteral("Viewer32"));
        layout->addWidget(frame, 1);
        auto *zoom = new QSlider(Qt::Horizontal, &root);
        zoom->setObjectName(QStringLiteral("ZoomBar"));
        zoom->setRange(10, 100);
        layout->addWidget(zoom);
        Folders folders;
        SaveController save(&root, folders);
        const QSize poster(4000, 3000);
        save.SetCollage(Collage(poster.width(), poster.height()));
        save.FitCollageZoom(); // hidden: whatever size the viewer has now is a guess
        root.resize(900, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const QSize room = save.viewer()->maximumViewportSize();
        QVERIFY(room.width() > 700);
        const int expected =
            Round(qMin(double(room.width()) / poster.width(), double(room.height()) / poster.height()) * 98);
        QCOMPARE(zoom->minimum(), expected);
        QCOMPARE(zoom->value(), expected); // the default zoom: Fit
    }

    // A poster is scaled smoothly on a worker: the first paint shows an
    // unfiltered copy at once, the smooth one replaces it when ready, and a
    // view closed meanwhile takes no harm.
    void posterScaledSmoothlyWithoutWaiting()
    {
        QImage poster(3000, 2000, QImage::Format_RGB32); // one-pixel checks: smooth scaling makes grey
        for (int y = 0; y < poster.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(poster.scanLine(y));
            for (int x = 0; x < poster.width(); ++x)
                line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        const auto centreGrey = [](ZoomImageView &view) {
            return qGray(view.viewport()->grab().toImage().pixel(view.viewport()->width() / 2,
                                                                 view.viewport()->height() / 2));
        };
        ZoomImageView view;
        view.resize(400, 300);
        view.setImage(poster);
        view.setScale(0.1);
        const int first = centreGrey(view);
        QVERIFY2(first == 0 || first == 255, qPrintable(QString::number(first)));
        QTRY_VERIFY2(qAbs(centreGrey(view) - 128) < 40, qPrintable(QString::number(centreGrey(view))));

        auto closed = std::make_unique<ZoomImageView>();
        closed->resize(400, 300);
        closed->setImage(poster);
        closed->setScale(0.05);
        closed->viewport()->grab();
        closed.reset();
        QTest::qWait(50);
    }

    // Shows the window, so it runs last.
    void firstActivationFitsThePage()
    {
        window_->show();
        QVERIFY(QTest::qWaitFor([&] { return window_->startupDone(); }, 20000));
        const PageState &page = window_->pageState();
        QVERIFY(page.CollageWidth > 600);
        QCOMPARE(save_->viewer()->contentSize(), QSize(page.CollageWidth, page.CollageHeight));
        const double fit = qMin(600.0 / page.CollageWidth, 400.0 / page.CollageHeight);
        QCOMPARE(slider("ZoomBar")->minimum(), Round(fit * 98));
        // Nothing was created yet: there is nothing to save.
        dialogs_->saveAs = out(QStringLiteral("blank.png"));
        click("SaveBtn");
        QVERIFY(!QFile::exists(dialogs_->saveAs));
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].text, iact(182));
    }
};

QTEST_MAIN(TestSavePage)
#include "tst_savepage.moc"
