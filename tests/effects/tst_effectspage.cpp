// The Effects page in the whole window: nothing happens before a picture is
// previewed, pictures load at preview height, Previous/Next wrap around the
// library or the explorer's folder, and a reset recomputes the effect once.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/ui/ZoomImageView.h"
#include "effects/ui/EffectsController.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibraryController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

// Each slot gets a fresh window over its own temporary folder, built in init and torn down in
// cleanup, so no test sees another test's library, explorer path or log.
class TestEffectsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    // The whole main window; fx_ points into it and is valid only while window_ lives.
    std::unique_ptr<TForm1> window_;
    EffectsController *fx_ = nullptr;

    // The folder the tests fill with pictures, under the per-test root; callers append a subfolder
    // name after the trailing slash.
    QString pictures() const { return root_->filePath(QStringLiteral("pictures/")); }
    // Looks up a child of the window by object name and type; a wrong name or type gives null.
    template <typename T> T *find(const char *name) const
    {
        return window_->findChild<T *>(QString::fromLatin1(name));
    }
    // count pictures of distinct colours; picture i is 60 + 10 i pixels wide.
    QStringList makePictures(const QString &folder, int count)
    {
        // Creates the folder and any parents. Each picture gets its own hue, 50 degrees apart, and
        // its own width, so the shown width tells which file is loaded.
        QDir().mkpath(folder);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage img(60 + 10 * i, 40, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50, 200, 200));
            paths << folder + QStringLiteral("/pic%1.png").arg(i);
            img.save(paths.last());
        }
        return paths;
    }
    // Width of the picture in the left view, which holds the unfiltered picture.
    int shownWidth() const { return fx_->leftView()->image().width(); }
    // Picture i of makePictures is 60 + 10 i wide and 40 high.
    static int previewWidth(int i) { return Round((60 + 10 * i) / 40.0 * PreviewHeight); }

private slots:
    void init()
    {
        // A fresh root for each slot, handed to IsolateUserFolders before the window exists; the
        // activity log is emptied as well.
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        FakePrompts::install();
        StartupEnvironment env;
        // The program folder is the test binary's own folder.
        env.programFolder = QCoreApplication::applicationDirPath();
        window_ = std::make_unique<TForm1>(nullptr, env);
        fx_ = window_->effectsController();
        // A missing controller or view fails init, and with it the slot, before any test code uses
        // them.
        QVERIFY(fx_ && fx_->leftView() && fx_->rightView());
    }
    void cleanup()
    {
        // The window goes first, while the temporary folder still exists.
        window_.reset();
        root_.reset();
    }

    // Before any picture the settings are laid out all the same, but nothing is computed.
    void settingsLaidOutBeforeAPicture()
    {
        window_->show();
        window_->SelectPage(TForm1::EffectsPage);
        QVERIFY(fx_->leftView()->image().isNull());
        auto *box = find<QWidget>("FilterBox");
        auto *effects = find<QComboBox>("ColorBox");
        QVERIFY(box->height() >= box->minimumSizeHint().height());
        QTRY_VERIFY(effects->height() >= effects->minimumSizeHint().height());
        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        // Choosing the colour filter (4), moving the hue bar and pressing Next with no picture
        // must all compute nothing.
        effects->setCurrentIndex(4);
        find<QAbstractSlider>("HueBar")->setValue(30);
        find<QAbstractButton>("NextBtn")->click(); // nothing to step through either
        QCOMPARE(computed.count(), 0);
        QVERIFY(find<QWidget>("CBHueVary")->isVisibleTo(box));
        QVERIFY(find<QWidget>("HueBar")->isVisibleTo(box));
        // The colour filter's controls are laid out even without a picture, and the box reaches
        // its designed 205, scaled.
        QVERIFY(box->height() >= Scaled(205));
        QVERIFY(box->height() >= box->minimumSizeHint().height());
        QVERIFY(fx_->rightView()->image().isNull());
    }

    // The first picture opens fitted to the views, also when it came while the page was hidden.
    void firstPictureOpensFitted_data()
    {
        QTest::addColumn<bool>("pageShown");
        QTest::newRow("page shown") << true;
        QTest::newRow("page hidden until later") << false;
    }
    void firstPictureOpensFitted()
    {
        QFETCH(bool, pageShown);
        const QStringList files = makePictures(pictures() + QStringLiteral("one"), 1);
        window_->resize(1051, 654);
        window_->show();
        // In the second row, the picture arrives before the Effects page has ever been selected.
        if (pageShown)
            window_->SelectPage(TForm1::EffectsPage);
        // Asks for a preview of file 0 at index 0, as the library would.
        window_->libraryController()->previewRequested(files[0], 0);
        window_->SelectPage(TForm1::EffectsPage);
        ZoomImageView *view = fx_->rightView();
        // Expected magnification in percent: the smaller of the two viewport-to-picture ratios,
        // clamped to 25..200.
        const auto fit = [view] {
            const QSize room = view->maximumViewportSize();
            const QSize picture = view->image().size();
            return qBound(25,
                          Round(100.0 * qMin(double(room.width()) / picture.width(),
                                             double(room.height()) / picture.height())),
                          200);
        };
        // QTRY because the fit can land only after the page is shown and laid out.
        QTRY_COMPARE(find<QAbstractSlider>("FXZoomBar")->value(), fit());
        // The value lies above the lower clamp, so the match cannot come from a viewport too small
        // to fit into.
        QVERIFY(fit() > 25);
    }

    void loadsAtPreviewHeight_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("width");
        // Expected width is picture width x PreviewHeight / picture height, rounded: 1000 x 425 /
        // 600 = 708.3 gives 708.
        QTest::newRow("landscape") << QSize(1000, 600) << QByteArray("png") << 708; // 708.3
        QTest::newRow("portrait") << QSize(300, 900) << QByteArray("png") << 142;   // 141.7
        // A 20-pixel height is enlarged to the preview height: 40 x 425 / 20 = 850.
        QTest::newRow("small, enlarged") << QSize(40, 20) << QByteArray("bmp") << 850;
        // Decoded at a reduced size first; the proportions must survive that.
        QTest::newRow("large photo") << QSize(4000, 3000) << QByteArray("jpg") << 567; // 566.7
    }
    void loadsAtPreviewHeight()
    {
        QFETCH(QSize, picture);
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QImage img(picture, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString path = root_->filePath(QStringLiteral("p.") + QString::fromLatin1(format));
        QVERIFY(img.save(path));
        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        // Loading alone fills both views with the same preview-sized picture.
        QVERIFY(fx_->LoadPreviewPicture(path));
        QCOMPARE(fx_->leftView()->image().size(), QSize(width, PreviewHeight));
        QCOMPARE(fx_->rightView()->image().size(), QSize(width, PreviewHeight));
        QCOMPARE(computed.count(), 0); // loading does not apply the effect
        // A missing file returns false and leaves the views as they were.
        QVERIFY(!fx_->LoadPreviewPicture(root_->filePath(QStringLiteral("none.png"))));
        QCOMPARE(fx_->leftView()->image().size(), QSize(width, PreviewHeight));
    }

    void stepsWrapAround_data()
    {
        QTest::addColumn<bool>("fromLibrary");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        for (bool library : {true, false}) {
            const char *where = library ? "library" : "explorer";
            // Picture i is 60 + 10 i wide, so the final width names the index reached: Next wraps
            // 2 to 0 and Prev wraps 0 to 2.
            QTest::addRow("%s: next on the last", where) << library << 2 << "NextBtn" << 0;
            QTest::addRow("%s: prev on the first", where) << library << 0 << "PrevBtn" << 2;
            QTest::addRow("%s: next in the middle", where) << library << 0 << "NextBtn" << 1;
        }
    }
    void stepsWrapAround()
    {
        QFETCH(bool, fromLibrary);
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, index);
        const QStringList files = makePictures(pictures() + QStringLiteral("three"), 3);
        if (fromLibrary) {
            QList<QUrl> urls;
            for (const QString &f : files)
                urls << QUrl::fromLocalFile(f);
            // All three files go into the library, so the steps run over library entries.
            window_->libraryController()->DropFiles(urls);
        } else {
            // One library entry is not enough to step through: the explorer's folder counts.
            window_->libraryController()->DropFiles({QUrl::fromLocalFile(files[0])});
            window_->libraryController()->explorer()->setPath(pictures() + QStringLiteral("three"));
            // Three explorer items against a single library entry.
            QCOMPARE(window_->libraryController()->explorer()->items().size(), 3);
        }
        window_->libraryController()->previewRequested(files[start], start);
        // The start picture is shown at preview height before any step.
        QCOMPARE(shownWidth(), previewWidth(start));

        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        find<QAbstractButton>(button.toLatin1().constData())->click();
        // Each step loads the next picture and computes its preview exactly once.
        QCOMPARE(computed.count(), 1);
        QCOMPARE(shownWidth(), previewWidth(index));
    }

    void missingLibraryFileIsSkipped()
    {
        const QStringList files = makePictures(pictures() + QStringLiteral("gone"), 3);
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        window_->libraryController()->DropFiles(urls);
        window_->libraryController()->previewRequested(files[0], 0);
        const int before = shownWidth();
        // Picture 1 disappears after the library has taken it in.
        QFile::remove(files[1]);
        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        find<QAbstractButton>("NextBtn")->click();
        // The first Next computes nothing and keeps the first picture on screen.
        QCOMPARE(computed.count(), 0);
        QCOMPARE(shownWidth(), before);
        find<QAbstractButton>("NextBtn")->click(); // on to the third, which exists
        QCOMPARE(computed.count(), 1);
        // The second Next reaches picture 2, so the missing entry does not stop later steps.
        QCOMPARE(shownWidth(), previewWidth(2));
    }

    void filterBoxShowsTheChosenEffectsControls_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("hueVary");
        QTest::addColumn<bool>("blur");
        QTest::addColumn<bool>("hue");
        // Colour filter: vary-hue box and hue bar, no blur controls. Manual filter: blur controls
        // and hue bar, no vary box. Sepia: none of them.
        QTest::newRow("colour filter") << 4 << true << false << true;
        QTest::newRow("manual filter") << 5 << false << true << true;
        QTest::newRow("sepia") << 2 << false << false << false;
    }
    void filterBoxShowsTheChosenEffectsControls()
    {
        QFETCH(int, effect);
        QFETCH(bool, hueVary);
        QFETCH(bool, blur);
        QFETCH(bool, hue);
        const QStringList files = makePictures(pictures() + QStringLiteral("one"), 1);
        window_->libraryController()->previewRequested(files[0], 0);
        find<QComboBox>("ColorBox")->setCurrentIndex(effect);
        auto *box = find<QWidget>("FilterBox");
        QCOMPARE(find<QWidget>("CBHueVary")->isVisibleTo(box), hueVary);
        for (const char *name : {"BlurBar", "Label6", "Label55"})
            QCOMPARE(find<QWidget>(name)->isVisibleTo(box), blur);
        QCOMPARE(find<QWidget>("HueBar")->isVisibleTo(box), hue);
        // Only the manual filter offers the reset button.
        QCOMPARE(find<QWidget>("ResetFXBtn")->isVisibleTo(box), effect == 5);
        // The group is at least its designed height and never cuts a visible control.
        QVERIFY(box->height() >= Scaled(effect == 4 ? 205 : effect == 5 ? 360 : 72));
        QVERIFY(box->height() >= box->layout()->minimumSize().height());
    }

    void resetRecomputesOnce()
    {
        const QStringList files = makePictures(pictures() + QStringLiteral("one"), 1);
        window_->libraryController()->previewRequested(files[0], 0);
        find<QComboBox>("ColorBox")->setCurrentIndex(5);
        find<QAbstractSlider>("SharpBar")->setValue(7);
        find<QAbstractSlider>("HueBar")->setValue(-40);
        find<QAbstractSlider>("BlurBar")->setValue(3);
        QCOMPARE(find<QLabel>("Label48")->text(), QStringLiteral("35")); // sharpness shows x 5
        QCOMPARE(find<QLabel>("Label53")->text(), QStringLiteral("-40"));
        // The right view holds the filtered picture, which by now differs from the unfiltered left
        // one.
        const QImage filtered = fx_->rightView()->image();
        QVERIFY(filtered != fx_->leftView()->image());

        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        find<QAbstractButton>("ResetFXBtn")->click();
        // Five bars return to zero, yet the preview is recomputed once rather than once per bar.
        QCOMPARE(computed.count(), 1);
        for (const char *name : {"HueBar", "SatBar", "BlurBar", "SharpBar", "ContrastBar"})
            QCOMPARE(find<QAbstractSlider>(name)->value(), 0);
        for (const char *name : {"Label53", "Label54", "Label55", "Label48", "Label46"})
            QCOMPARE(find<QLabel>(name)->text(), QStringLiteral("0"));
        // The manual filter with every bar at 0 leaves the picture as it was.
        QCOMPARE(fx_->rightView()->image(), fx_->leftView()->image());
    }

    void openedFolderFitsTheMagnification()
    {
        makePictures(pictures() + QStringLiteral("fit"), 2);
        // Both views are fixed at 200 x 150 before the folder opens, so the fit is made against a
        // known size.
        for (ZoomImageView *v : {fx_->leftView(), fx_->rightView()})
            v->setFixedSize(200, 150);
        QSignalSpy computed(fx_, &EffectsController::previewUpdated);
        // Opening the folder in the explorer loads its first picture, 638 wide, and computes its
        // preview once.
        window_->libraryController()->explorer()->setPath(pictures() + QStringLiteral("fit"));
        QCOMPARE(shownWidth(), previewWidth(0));
        // The whole preview fits: 200 / 638 = 31.3 % (its height alone would give 150 / 425).
        QCOMPARE(find<QAbstractSlider>("FXZoomBar")->value(), 31);
        // The view scale is the bar's percentage divided by 100.
        QCOMPARE(fx_->rightView()->scale(), 0.31);
        QCOMPARE(computed.count(), 1);
    }

    void magnificationAndPanningShared()
    {
        const QStringList files = makePictures(pictures() + QStringLiteral("one"), 1);
        window_->libraryController()->previewRequested(files[0], 0);
        for (ZoomImageView *v : {fx_->leftView(), fx_->rightView()})
            v->setFixedSize(200, 150);
        // The zoom bar drives both views together.
        find<QAbstractSlider>("FXZoomBar")->setValue(200);
        QCOMPARE(fx_->leftView()->scale(), 2.0);
        QCOMPARE(fx_->rightView()->scale(), 2.0);

        // Both views start from the same scroll position.
        fx_->rightView()->setScrollPosition({100, 50});
        fx_->leftView()->setScrollPosition({100, 50});
        // A left-button press starts a drag and shows the move cursor on the filtered view.
        fx_->EffectViewLeftMouseDown({80, 80}, Qt::LeftButton);
        QCOMPARE(fx_->rightView()->viewport()->cursor().shape(), Qt::SizeAllCursor);
        fx_->EffectViewLeftMouseMove({50, 60});
        fx_->EffectViewLeftMouseMove({40, 70});
        // The scroll moves against the mouse. From the press at (80, 80) to (40, 70) is (-40,
        // -10), so (100, 50) becomes (140, 60), in both views.
        QCOMPARE(fx_->leftView()->scrollPosition(), QPoint(140, 60));
        QCOMPARE(fx_->rightView()->scrollPosition(), QPoint(140, 60));
        fx_->EffectViewLeftMouseUp();
        // After release, mouse movement no longer pans and the cursor returns to the arrow.
        fx_->EffectViewLeftMouseMove({0, 0});
        QCOMPARE(fx_->rightView()->scrollPosition(), QPoint(140, 60));
        QCOMPARE(fx_->leftView()->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
};

// A full widget application main, since this test builds the main window.
QTEST_MAIN(TestEffectsPage)
#include "tst_effectspage.moc"
