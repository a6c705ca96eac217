// The Layout page's behaviour on a real page: drops from every gallery, the
// edit buttons, the canvas's mouse and key handling with its notifications,
// page sizing, galleries and the mirrors.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/LayoutPage.h"
#include "settings/LanguageIO.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;
using mtv::test::WriteBytes;

namespace {

// Creates any missing parent folders first, because QImage::save does not create them. It returns
// the path it was given, so a call can sit inside addTo or drop.
QString SavePicture(const QString &path, QSize size, QColor colour = QColor(200, 40, 60))
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    img.save(path);
    return path;
}

// A PNG header that announces 30000 x 20000 pixels and carries no picture data.
QByteArray HugePngHeader()
{
    // Computes a bitwise CRC-32: the register starts at all ones, is shifted eight times per byte
    // and is inverted at the end. PNG needs this value after every chunk for a reader to accept
    // the chunk.
    auto crc = [](const QByteArray &data) {
        quint32 c = 0xffffffffu;
        for (char ch : data) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xedb88320u ^ (c >> 1)) : (c >> 1);
        }
        return c ^ 0xffffffffu;
    };
    // Writes v as four bytes, most significant first, so 13 becomes 00 00 00 0D.
    auto be = [](quint32 v) {
        QByteArray b(4, 0);
        b[0] = char(v >> 24);
        b[1] = char(v >> 16);
        b[2] = char(v >> 8);
        b[3] = char(v);
        return b;
    };
    // The chunk is its type name, the width and the height as four-byte values, then five more
    // bytes: 4 + 4 + 5 = 13 bytes of data. The CRC below covers the type name and the data but not
    // the length, so be(13) sits outside ihdr.
    QByteArray ihdr = "IHDR" + be(30000) + be(20000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Only the signature, the length, the chunk and its CRC follow each other here. No other chunk
    // comes after, so a reader has only the header's size to go on.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr));
}

// Removes the first 11 characters of each activity-log line, so the tests compare only the message
// text.
QStringList LogTexts()
{
    QStringList out;
    for (const QString &l : ActivityLog::instance().lines())
        out << l.mid(11);
    return out;
}

// Sends the event synchronously, so a test can check the state on the next line. Moves report
// NoButton as the changed button and pass the held buttons separately. A press or release reports
// LeftButton, and a release passes NoButton as still held.
void SendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Each test function gets a fresh temporary folder, page, layout state, folders and widget tree
// from init, and they are torn down in cleanup. The tests change page_ and state_ directly and
// expect the controller to see those changes.
class TestLayoutPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Owns every widget built in init, the controller among them, so resetting it frees c_ too.
    std::unique_ptr<QWidget> root_;
    PageState page_;
    LayoutState state_;
    Folders folders_;
    LayoutController *c_ = nullptr;
    FakePrompts *prompts_ = nullptr;

    LayerStack &layers() { return state_.Layers; }
    // findChild searches the whole tree under root_ by object name.
    template <class T> T *find(const char *name) { return root_->findChild<T *>(QString::fromLatin1(name)); }
    ThumbnailList *gallery(const char *name) { return find<ThumbnailList>(name); }
    LayerCanvas *view() { return c_->layoutView(); }
    // A path inside this test's temporary folder.
    QString file(const QString &name) const { return dir_->filePath(name); }

    // Puts item index of the gallery of source on the page, as a drop does.
    void drop(int source, int index)
    {
        // LayOutViewDragDrop reads the source and the item from state_, so both must be set before
        // the call.
        state_.DragSource = quint16(source);
        state_.SelectedItem = index;
        c_->LayOutViewDragDrop();
    }
    // Uses the file name as the caption and returns the new item's index, which drop takes as
    // SelectedItem.
    int addTo(const char *galleryName, const QString &path)
    {
        return gallery(galleryName)->appendFile(path, QFileInfo(path).fileName());
    }
    // The page size lives both in page_ and in the canvas, so both are set together. Expected
    // layer boxes in the tests are measured against these values.
    void setPage(int w, int h)
    {
        page_.LayoutWidth = w;
        page_.LayoutHeight = h;
        view()->setPageSize(QSize(w, h));
    }

private slots:
    // Qt Test runs this before every test function, including every data row.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        folders_ = Folders();
        // The folder paths end in a slash because tests add relative names straight onto them, for
        // example "Backgrounds/user/mine.png".
        folders_.DataFolder = dir_->filePath(QStringLiteral("Data/"));
        folders_.ProjectsFolder = dir_->filePath(QStringLiteral("Projects/"));
        folders_.DesktopFolder = dir_->path() + QLatin1Char('/');
        page_ = PageState();
        state_ = LayoutState();
        // Empties the activity log, so LogTexts sees only lines written by the current test.
        ActivityLog::instance().clear();
        // Prompts are recorded in prompts_->asked, and answers are taken from prompts_->texts,
        // which userArtworkWithCopies fills before clicking AddBtn.
        prompts_ = FakePrompts::install();

        // The Layout page with the option controls of other pages it reads.
        root_ = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(root_.get());
        l->addWidget(new LayoutPage(root_.get()));
        for (auto [name, text] :
             {std::pair{"CBGrid", "Snap to grid"}, {"CBCopy", "Copy"}, {"BackBox", "No background"}}) {
            // The tests look these three boxes up by object name: the grid snap, the copy-on-add
            // option and the background box a shape drop unchecks.
            auto *b = new QCheckBox(QString::fromLatin1(text), root_.get());
            b->setObjectName(QString::fromLatin1(name));
            l->addWidget(b);
        }
        // The starting spacing of 10 is what snapOnEveryNotification expects, and its value 0
        // switches snapping off.
        auto *spin = new QSpinBox(root_.get());
        spin->setObjectName(QStringLiteral("GridSpin"));
        spin->setRange(0, 50);
        spin->setValue(10);
        auto *quality = new QSlider(root_.get());
        quality->setObjectName(QStringLiteral("QualitySlider"));
        quality->setRange(1, 5);
        quality->setValue(3);
        auto *shapesPage = new QWidget(root_.get());
        // Landscape starts checked, so orientationPairsFollowEachOther sees a real change when
        // RBPort is clicked.
        auto *landscape = new QRadioButton(QStringLiteral("Landscape"), shapesPage);
        landscape->setObjectName(QStringLiteral("RBLandscape"));
        landscape->setChecked(true);
        auto *portrait = new QRadioButton(QStringLiteral("Portrait"), shapesPage);
        portrait->setObjectName(QStringLiteral("RBPortrait"));
        for (const char *name : {"CollageView", "Viewer"}) {
            // These frames are added to no layout, so they keep the 160 x 108 size set here.
            auto *f = new QFrame(root_.get());
            f->setObjectName(QString::fromLatin1(name));
            f->resize(160, 108);
        }
        l->addWidget(spin);
        l->addWidget(quality);
        l->addWidget(shapesPage);

        // Built only after every named control exists and parented to root_. PrepareLayoutView
        // must run before setPage, because setPage reaches the canvas through the controller.
        c_ = new LayoutController(root_.get(), page_, state_, folders_, root_.get());
        c_->PrepareLayoutView();
        // Gives the canvas room to show the whole 600 x 480 page.
        root_->resize(1000, 700);
        // Most expected boxes below are measured against this 600 x 480 page.
        setPage(600, 480);
    }

    void cleanup()
    {
        // The widgets go first, while the files they may still refer to exist, and then the
        // temporary folder.
        root_.reset();
        dir_.reset();
    }

    // ---- drops ----

    void artworkPlacement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("place");
        // The small row's place is a tenth of the 600 x 480 page (60, 48). The large row expects
        // the layer at the page's corner.
        QTest::newRow("small") << QSize(100, 80) << QPoint(60, 48);
        QTest::newRow("large stays at the default place") << QSize(500, 300) << QPoint(0, 0);
    }
    void artworkPlacement()
    {
        QFETCH(QSize, picture);
        QFETCH(QPoint, place);
        const QString path = SavePicture(file(QStringLiteral("art.png")), picture);
        drop(FromMultiArtwork, addTo("MultiArtwork", path));
        // A fresh page holds two layers, the background at 0 and the shape at 1, so the dropped
        // artwork becomes layer 2.
        QCOMPARE(layers().count(), 3);
        const Layer &l = layers().layer(2);
        QCOMPARE(QPoint(l.PosX, l.PosY), place);
        QCOMPARE(QSize(l.Width, l.Height), picture);
        QCOMPARE(layers().records.record(2), LayerRecord({KindArtwork, path, 0, 0, false, false}));
        QCOMPARE(int(state_.CurrentLayer), 2);
        QCOMPARE(layers().records.size(), 3);
        // The mirrors show the new layer.
        QCOMPARE(c_->collageView()->stack().count(), 3);
        QCOMPARE(c_->miniViewer()->stack().layer(2).box(), l.box());
    }

    void photoSpansThreeQuarters_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("layer");
        // The photo is 4000 x 3000. Landscape: 3/4 of the 480 height gives 360, and 4:3 gives a
        // width of 480. Portrait: 3/4 of the 480 width gives 360, and the height is 270.
        QTest::newRow("landscape") << QSize(600, 480) << QSize(480, 360);
        QTest::newRow("portrait") << QSize(480, 600) << QSize(360, 270);
    }
    void photoSpansThreeQuarters()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, layer);
        setPage(page.width(), page.height());
        const QString path = SavePicture(file(QStringLiteral("photo.jpg")), QSize(4000, 3000));
        drop(FromMultiPhoto, addTo("MultiPhoto", path));
        QCOMPARE(layers().layer(2).picture.size(), layer);
        QCOMPARE(layers().records.record(2), LayerRecord({KindPhoto, path, 0, 1, false, false}));
    }

    void largeFrameSurroundsThePage()
    {
        drop(FromMultiFrame,
             addTo("MultiFrame", SavePicture(file(QStringLiteral("frame.png")), QSize(2400, 1920))));
        QCOMPARE(layers().layer(2).box(), QRect(0, 0, 600, 480));
        QCOMPARE(layers().layer(2).picture.size(), QSize(2400, 1920)); // kept for its detail
        QCOMPARE(layers().records.record(2).type, quint32(KindFrame));
    }

    // On a page of other proportions the frame is drawn for the page, at its own scale.
    void largeFrameKeepsItsProportionsOnAPortraitPage()
    {
        setPage(480, 600);
        drop(FromMultiFrame,
             addTo("MultiFrame", SavePicture(file(QStringLiteral("frame.png")), QSize(2400, 1920))));
        // The box still covers the page. The picture keeps its 2400 width, and its height becomes
        // 2400 × 600 / 480 = 3000 to match the portrait page.
        QCOMPARE(layers().layer(2).box(), QRect(0, 0, 480, 600));
        QCOMPARE(layers().layer(2).picture.size(), QSize(2400, 3000));
    }

    void backgroundDropChangesOnlyLayerZero()
    {
        drop(FromMultiArtwork,
             addTo("MultiArtwork", SavePicture(file(QStringLiteral("a.png")), QSize(50, 50))));
        drop(FromMultiPhoto,
             addTo("MultiPhoto", SavePicture(file(QStringLiteral("p.jpg")), QSize(400, 300))));
        // The two upper layers are kept so the test can show the background drop leaves them
        // alone.
        const LayerRecord art = layers().records.record(2), photo = layers().records.record(3);
        const QRect photoBox = layers().layer(3).box();
        // Layer 2 is made current on purpose: after the drop the current layer is expected to be
        // 3, the top layer, rather than 2 or 0.
        state_.CurrentLayer = 2;

        const QString back = SavePicture(file(QStringLiteral("back.png")), QSize(64, 64), Qt::green);
        drop(FromMultiBack, addTo("MultiBack", back));
        QCOMPARE(layers().count(), 4);
        QCOMPARE(layers().records.record(0).type, quint32(KindBackground));
        QCOMPARE(layers().records.record(0).file, back);
        QCOMPARE(layers().records.record(2), art);
        QCOMPARE(layers().records.record(3), photo);
        QCOMPARE(layers().layer(3).box(), photoBox);
        QCOMPARE(layers().layer(0).box(), QRect(0, 0, 600, 480)); // tiled over the page
        // The background drop moves the current layer to index 3, the topmost layer.
        QCOMPARE(int(state_.CurrentLayer), 3);
        // The copy of the background has the page's size, not the 64 x 64 file's.
        QCOMPARE(state_.BackgroundCopy.size(), QSize(600, 480));
    }

    void backgroundModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("corner");
        // The picture is half red (left), half blue: tiles repeat it, fill and stretch scale it.
        QTest::newRow("tiles") << "RBTiles" << QColor(Qt::red);
        QTest::newRow("fill") << "RBFull" << QColor(Qt::red);
        QTest::newRow("stretch") << "RBStretch" << QColor(Qt::red);
    }
    void backgroundModes()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, corner);
        // The picture is 100 pixels wide. A tile therefore starts again at x = 100, so x = 110
        // falls in the red half of the second tile. A scaled picture puts x = 590 in its blue
        // right half.
        QImage two(100, 40, QImage::Format_RGB32);
        two.fill(Qt::blue);
        QPainter(&two).fillRect(QRect(0, 0, 50, 40), Qt::red);
        const QString path = file(QStringLiteral("two.png"));
        two.save(path);
        // The mode buttons come from the Layout page itself, looked up by the name given in the
        // data row.
        root_->findChild<QRadioButton *>(mode)->setChecked(true);
        drop(FromMultiBack, addTo("MultiBack", path));
        const QImage bg = layers().layer(0).picture;
        QCOMPARE(bg.size(), QSize(600, 480));
        QCOMPARE(bg.pixelColor(2, 2), corner);
        if (mode == QLatin1String("RBTiles"))
            QCOMPARE(bg.pixelColor(110, 2), QColor(Qt::red)); // the second tile
        else
            QCOMPARE(bg.pixelColor(590, 240), QColor(Qt::blue));
        // Switching the mode refits from the file.
        root_->findChild<QRadioButton *>(QStringLiteral("RBStretch"))->click();
        // After the click, stretch mode spreads the file across the 600 width: the left edge is
        // red and the right edge is blue.
        QCOMPARE(layers().layer(0).picture.pixelColor(590, 240), QColor(Qt::blue));
        QCOMPARE(layers().layer(0).picture.pixelColor(5, 240), QColor(Qt::red));
    }

    void tinyAndHugePicturesAreHandled()
    {
        // A single cyan pixel tiled over the page must still fill it, down to the last pixel at
        // (599, 479).
        drop(FromMultiBack,
             addTo("MultiBack", SavePicture(file(QStringLiteral("dot.png")), QSize(1, 1), Qt::cyan)));
        QCOMPARE(layers().layer(0).picture.size(), QSize(600, 480));
        QCOMPARE(layers().layer(0).picture.pixelColor(599, 479), QColor(Qt::cyan));

        const QString huge = file(QStringLiteral("huge.png"));
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(HugePngHeader());
        f.close();
        QElapsedTimer t;
        // The file claims a huge size but holds no pixels. The drop must give up within five
        // seconds, add no layer and show one warning naming the file.
        t.start();
        drop(FromMultiArtwork, addTo("MultiArtwork", huge));
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(layers().count(), 2); // nothing placed, and the user told why
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked.first().kind, QStringLiteral("warning"));
        QVERIFY2(prompts_->asked.first().text.startsWith(iact(62) + QStringLiteral(": huge.png")),
                 qPrintable(prompts_->asked.first().text));

        // A file that is no picture at all is refused the same way.
        const QString broken = file(QStringLiteral("broken.jpg"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        // A few bytes followed by plain text, so no picture can be read from it.
        b.write("\xff\xd8 this is not a picture");
        b.close();
        prompts_->asked.clear();
        // Sent through the frame gallery, so this refusal is checked on another source than the
        // huge file.
        drop(FromMultiFrame, addTo("MultiFrame", broken));
        QCOMPARE(layers().count(), 2);
        QCOMPARE(prompts_->asked.size(), 1);
        QVERIFY(prompts_->asked.first().text.startsWith(iact(62) + QStringLiteral(": broken.jpg")));
    }

    void invalidSelectionsWarn_data()
    {
        QTest::addColumn<int>("source");
        // The file was never written, so the artwork path does not exist. For the glyph list and
        // the character box, the same item index is dropped under another source. Each case
        // expects the same warning and an unchanged stack.
        QTest::newRow("missing file") << int(FromMultiArtwork);
        QTest::newRow("glyph list") << int(FromShapeView);
        QTest::newRow("character box") << int(FromCharEdit);
    }
    void invalidSelectionsWarn()
    {
        QFETCH(int, source);
        const int item = addTo("MultiArtwork", file(QStringLiteral("gone.png")));
        drop(source, item);
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked.first().kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->asked.first().text, iact(19));
        QCOMPARE(layers().count(), 2);
    }

    void fullStackTakesNoMore()
    {
        // Fills the stack to its limit with 4 x 4 layers. The dropped artwork must then be refused
        // without a prompt check.
        while (layers().count() < LayerStack::MaxLayers)
            layers().addLayer(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
        drop(FromMultiArtwork,
             addTo("MultiArtwork", SavePicture(file(QStringLiteral("a.png")), QSize(10, 10))));
        // The literal 255 only holds if it equals LayerStack::MaxLayers.
        QCOMPARE(layers().count(), 255);
    }

    void shapeFromAPicture()
    {
        QImage shape(400, 400, QImage::Format_RGB32);
        shape.fill(Qt::white);
        // A 200 x 100 black bar at (100, 150) on a white 400 x 400 picture.
        QPainter(&shape).fillRect(QRect(100, 150, 200, 100), Qt::black);
        const QString path = file(QStringLiteral("Shapes/bar.png"));
        QDir().mkpath(QFileInfo(path).path());
        shape.save(path);
        ThumbnailList *shapes = gallery("MultiShape");
        // A first item is added so the file's item gets index 1, and the record is expected to
        // carry that index.
        shapes->appendImage(QImage(8, 8, QImage::Format_RGB32), QStringLiteral("1 1"));
        const int item = shapes->appendFile(path, QStringLiteral("bar.png"));
        auto *back = find<QCheckBox>("BackBox");
        back->setChecked(true);
        // QAbstractButton::setChecked emits no clicked signal, so the single count below shows the
        // controller clicked the box.
        QSignalSpy backClicks(back, &QCheckBox::clicked);

        drop(FromMultiShape, item);
        QCOMPARE(layers().records.record(1),
                 LayerRecord({KindShape, QStringLiteral("1"), 0, item, false, false}));
        const Layer &l = layers().layer(1);
        // Fitted to the page height (480), the black bar is 240 x 120, centred.
        QVERIFY(qAbs(l.Width - 240) <= 2);
        QVERIFY(qAbs(l.Height - 120) <= 2);
        QCOMPARE(l.PosX, (600 - l.Width) / 2);
        QCOMPARE(l.PosY, (480 - l.Height) / 2);
        QCOMPARE(int(state_.CurrentLayer), 1);
        QVERIFY(!back->isChecked());
        QCOMPARE(backClicks.count(), 1);
    }

    void shapeLayerFollowsTheCollageType()
    {
        // Makes layer 1 a drawn shape with a record, so the collage type buttons have something to
        // act on.
        layers().layer(1).picture = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
        layers().records.resize(2);
        layers().records.type[1] = KindDrawnShape;
        state_.DragSource = FromMultiProj; // keeps the drawing as it is
        find<QRadioButton>("RBMultiple")->click();
        // Choosing multiple collages hides the shape layer both in the stack and in the collage
        // view's mirror.
        QVERIFY(!layers().layer(1).Visible);
        QVERIFY(!c_->collageView()->stack().layer(1).Visible);
        // The drag source is changed before RBFollow, yet the drawn shape must still keep its
        // type.
        state_.DragSource = FromMultiBack;
        find<QRadioButton>("RBFollow")->click();
        QVERIFY(layers().layer(1).Visible);
        QCOMPARE(layers().records.record(1).type, quint32(KindDrawnShape)); // a drawing is not rebuilt
    }

    void doubleClickDrops()
    {
        ThumbnailList *g = gallery("MultiArtwork");
        addTo("MultiArtwork", SavePicture(file(QStringLiteral("one.png")), QSize(20, 20)));
        const QString second = SavePicture(file(QStringLiteral("two.png")), QSize(30, 20));
        const int item = addTo("MultiArtwork", second);
        // Emitting the gallery's signal directly has the same effect as a drop of that item from
        // that gallery.
        emit g->itemDoubleClicked(item);
        QCOMPARE(layers().count(), 3);
        QCOMPARE(layers().records.record(2).file, second);
        QCOMPARE(int(state_.DragSource), int(FromMultiArtwork));
    }

    // ---- edit buttons, notifications ----

    void editFailureIsLoggedOnce()
    {
        // There is no layer 7 on a two-layer page, so the fill-out action fails and writes exactly
        // one warning to the log.
        state_.CurrentLayer = 7;
        find<QPushButton>("FillOutBtn")->click();
        QCOMPARE(LogTexts(),
                 QStringList({QStringLiteral("Warning: the layer action \"fillout\" could not be processed "
                                             "(Layer index out of range (7))")}));
        state_.CurrentLayer = 1;
        find<QPushButton>("FillOutBtn")->click();
        QCOMPARE(LogTexts().size(), 1); // success says nothing
        // Fill-out stretches layer 1 over the whole 600 x 480 page.
        QCOMPARE(layers().layer(1).box(), QRect(0, 0, 600, 480));
    }

    void snapOnEveryNotification()
    {
        const int i = layers().addLayer(QImage(123, 82, QImage::Format_ARGB32_Premultiplied));
        Layer &l = layers().layer(i);
        l.PosX = 57;
        l.PosY = -13;
        state_.CurrentLayer = quint16(i);
        // With the grid box unchecked, a notification leaves the position untouched.
        c_->LayOutViewLayerNotify(i, LayerCanvas::ielMoved);
        QCOMPARE(l.box(), QRect(57, -13, 123, 82)); // the grid is off
        find<QCheckBox>("CBGrid")->setChecked(true);
        c_->LayOutViewLayerNotify(i, LayerCanvas::ielResized);
        // Each value equals integer division by the spacing of 10 times 10, which truncates toward
        // zero: 57 → 50, -13 → -10, 123 → 120, 82 → 80.
        QCOMPARE(l.box(), QRect(50, -10, 120, 80));
        // A spacing of 0 leaves the position as it is even with the grid on, and no prompt
        // appears.
        find<QSpinBox>("GridSpin")->setValue(0);
        l.PosX = 57;
        c_->LayOutViewLayerNotify(i, LayerCanvas::ielMoved);
        QCOMPARE(l.PosX, 57);
        QVERIFY(prompts_->asked.isEmpty());
    }

    void aPageWithOneLayerWarns()
    {
        // Only the background is left. Selecting it must bring up the single warning checked
        // below.
        layers().removeLayer(1);
        c_->LayOutViewLayerNotify(0, LayerCanvas::ielSelected);
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked.first().text, iact(146));
    }

    void rotateButtonsTurnTheCurrentLayer()
    {
        drop(FromMultiArtwork,
             addTo("MultiArtwork", SavePicture(file(QStringLiteral("a.png")), QSize(40, 20))));
        // Two left turns give 180.
        find<QPushButton>("RotLeftBtn")->click();
        find<QPushButton>("RotLeftBtn")->click();
        QCOMPARE(layers().records.record(2).rotation, 180);
        // Two horizontal flips cancel out. Aspect locking is still on afterwards, and the collage
        // view gets the new rotation.
        find<QPushButton>("FlipHorBtn")->click();
        find<QPushButton>("FlipHorBtn")->click();
        QVERIFY(!layers().records.record(2).hflip);
        QVERIFY(view()->aspectLocked());
        QCOMPARE(c_->collageView()->stack().records.record(2).rotation, 180);
    }

    // ---- the canvas ----

    void dragMovesAndMirrorsFollowOnRelease()
    {
        // The window must be shown and exposed, because the mouse events rely on real geometry:
        // mapToGlobal and pageRect.
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
        QImage white(600, 480, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        layers().setPicture(0, white);
        const int i =
            layers().addLayer(QImage(100, 80, QImage::Format_ARGB32_Premultiplied), QPoint(100, 100));
        layers().layer(i).picture.fill(Qt::red);
        // Brings the mirrors up to date first, so the collage view starts with the layer at (100,
        // 100).
        c_->SyncLayoutMirrors();
        QSignalSpy notes(view(), &LayerCanvas::layerNotify);
        const QPoint origin = view()->pageRect().topLeft().toPoint();
        // Page point (150, 140) lies inside the red layer, which spans 100..200 by 100..180. The
        // expected boxes assume one canvas pixel per page pixel: a mouse move of (30, -20) moves
        // the layer by the same amount.
        const QPoint grab = origin + QPoint(150, 140);

        SendMouse(view(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
        QCOMPARE(int(state_.CurrentLayer), i);
        SendMouse(view(), QEvent::MouseMove, grab + QPoint(30, -20), Qt::LeftButton);
        QCOMPARE(layers().layer(i).box(), QRect(130, 80, 100, 80));
        // The canvas layer follows the mouse at once, but the mirror changes only on release.
        QCOMPARE(c_->collageView()->stack().layer(i).box(), QRect(100, 100, 100, 80)); // not yet
        SendMouse(view(), QEvent::MouseButtonRelease, grab + QPoint(30, -20), Qt::NoButton);
        QCOMPARE(c_->collageView()->stack().layer(i).box(), QRect(130, 80, 100, 80));
        QCOMPARE(notes.first().at(1).value<LayerCanvas::LayerEvent>(), LayerCanvas::ielSelected);
        QCOMPARE(notes.last().at(1).value<LayerCanvas::LayerEvent>(), LayerCanvas::ielMoved);

        // The background is selected but never moved.
        const QPoint empty = origin + QPoint(20, 400);
        SendMouse(view(), QEvent::MouseButtonPress, empty, Qt::LeftButton);
        SendMouse(view(), QEvent::MouseMove, empty + QPoint(40, 40), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, empty + QPoint(40, 40), Qt::NoButton);
        QCOMPARE(int(state_.CurrentLayer), 0);
        QCOMPARE(layers().layer(0).box().topLeft(), QPoint(0, 0));
    }

    void resizeKeepsProportionsUnlessShift()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
        const int i =
            layers().addLayer(QImage(100, 50, QImage::Format_ARGB32_Premultiplied), QPoint(100, 100));
        layers().layer(i).picture.fill(Qt::red);
        const QPoint origin = view()->pageRect().topLeft().toPoint();
        // A click in the layer's centre selects it, which shows the handles used below.
        SendMouse(view(), QEvent::MouseButtonPress, origin + QPoint(150, 125), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, origin + QPoint(150, 125), Qt::NoButton);

        // Bottom-right handle, pulled 100 right and 10 down: the width leads, the height follows.
        const QPoint corner = origin + QPoint(200, 150);
        SendMouse(view(), QEvent::MouseButtonPress, corner, Qt::LeftButton);
        SendMouse(view(), QEvent::MouseMove, corner + QPoint(100, 10), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, corner + QPoint(100, 10), Qt::NoButton);
        QCOMPARE(layers().layer(i).box(), QRect(100, 100, 200, 100));

        // With Shift held the proportions are free. The handle is now at (300, 200), and a pull of
        // (-50, 30) gives 150 x 130.
        c_->LayOutViewKeyDown(Qt::Key_Shift);
        const QPoint corner2 = origin + QPoint(300, 200);
        SendMouse(view(), QEvent::MouseButtonPress, corner2, Qt::LeftButton);
        SendMouse(view(), QEvent::MouseMove, corner2 + QPoint(-50, 30), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, corner2 + QPoint(-50, 30), Qt::NoButton);
        QCOMPARE(layers().layer(i).box(), QRect(100, 100, 150, 130));
        c_->LayOutViewKeyUp(Qt::Key_Shift);
        QVERIFY(view()->aspectLocked());
    }

    void ctrlRotatesAndKeyUpFoldsTheAngle()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
        const int i =
            layers().addLayer(QImage(100, 100, QImage::Format_ARGB32_Premultiplied), QPoint(100, 100));
        layers().layer(i).picture.fill(Qt::red);
        // Rotation is stored in the layer's record, so the records must reach the new layer's
        // index.
        layers().records.resize(layers().count());
        const QPoint origin = view()->pageRect().topLeft().toPoint();
        const QPoint centre = origin + QPoint(150, 150);
        SendMouse(view(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, centre, Qt::NoButton);

        c_->LayOutViewKeyDown(Qt::Key_Control);
        QCOMPARE(view()->mouseMode(), LayerCanvas::RotateOnly);
        // From straight right of the centre to straight above it: a quarter turn counter-clockwise.
        SendMouse(view(), QEvent::MouseButtonPress, centre + QPoint(40, 0), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseMove, centre + QPoint(0, -40), Qt::LeftButton);
        SendMouse(view(), QEvent::MouseButtonRelease, centre + QPoint(0, -40), Qt::NoButton);
        QCOMPARE(state_.LastRotation, 90);
        // While rotating, the box stays as it was, and the angle waits in LastRotation.
        QCOMPARE(layers().layer(i).box(), QRect(100, 100, 100, 100));
        c_->LayOutViewKeyUp(Qt::Key_Control);
        QCOMPARE(view()->mouseMode(), LayerCanvas::MoveAndResize);
        // Releasing Control adds the angle to the record once. A later key release must not add it
        // again.
        QCOMPARE(layers().records.record(i).rotation, 90);
        c_->LayOutViewKeyUp(Qt::Key_Shift); // another key release adds nothing more
        QCOMPARE(layers().records.record(i).rotation, 90);
    }

    // ---- page size ----

    void paperChangeRescalesLayers()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
        // Sets the collage to 2835 x 2268, a ratio of 1.25. The page height is the page width
        // divided by that ratio, rounded.
        c_->StartupSetImageSize();
        QCOMPARE(page_.CollageWidth, 2835);
        QCOMPARE(page_.CollageHeight, 2268);
        const int w0 = page_.LayoutWidth, h0 = page_.LayoutHeight;
        QVERIFY(w0 > 0);
        QCOMPARE(page_.LayoutHeight, Round(w0 / (2835.0f / 2268.0f)));
        // This layer's centre is at (30 + 50, 40 + 30) = (80, 70).
        const int i = layers().addLayer(QImage(100, 60, QImage::Format_ARGB32_Premultiplied), QPoint(30, 40));

        find<QComboBox>("CBPaperSize")->setCurrentIndex(0); // 10 x 15: wider, so the width stays or shrinks
        QCOMPARE(page_.CollageWidth, 1701);
        // The layer's width and height are both scaled by the ratio of the new page width to the
        // old one.
        const float s = float(page_.LayoutWidth) / float(w0);
        QCOMPARE(layers().layer(i).Width, Round(double(100 * s)));
        QCOMPARE(layers().layer(i).Height, Round(double(60 * s)));
        // The centre follows the page of other proportions, so the layer keeps its place on it.
        const double fx = double(page_.LayoutWidth) / w0, fy = double(page_.LayoutHeight) / h0;
        const Layer &l = layers().layer(i);
        // The centre is scaled separately on each axis, with 1 pixel allowed for rounding.
        QVERIFY(qAbs(l.PosX + l.Width / 2.0 - 80 * fx) <= 1);
        QVERIFY(qAbs(l.PosY + l.Height / 2.0 - 70 * fy) <= 1);
        // Once the change is done, the previous width equals the current one, so the next change
        // scales from this page.
        QCOMPARE(page_.PreviousLayoutWidth, page_.LayoutWidth);
        QCOMPARE(view()->pageSize(), QSize(page_.LayoutWidth, page_.LayoutHeight));
    }

    void orientationPairsFollowEachOther()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
        c_->StartupSetImageSize();
        QSignalSpy sized(c_, &LayoutController::imageSizeSet);
        // RBPort on the Layout page and RBPortrait on the shapes page follow each other, and the
        // same holds for RBLandscape and RBLand.
        find<QRadioButton>("RBPort")->click();
        QVERIFY(find<QRadioButton>("RBPortrait")->isChecked());
        QVERIFY(page_.LayoutHeight > page_.LayoutWidth);
        QCOMPARE(page_.CollageWidth, 2835); // landscape values outside a creation
        QVERIFY(sized.count() >= 1);
        find<QRadioButton>("RBLandscape")->click();
        QVERIFY(find<QRadioButton>("RBLand")->isChecked());
        QVERIFY(page_.LayoutWidth > page_.LayoutHeight);
    }

    void previewIsThePageOnWhite()
    {
        const int i =
            layers().addLayer(QImage(100, 100, QImage::Format_ARGB32_Premultiplied), QPoint(550, 430));
        layers().layer(i).picture.fill(Qt::blue);
        c_->SyncLayoutMirrors();
        QSignalSpy rendered(c_, &LayoutController::layoutPreviewRendered);
        const QImage preview = c_->RenderLayoutPreview();
        QCOMPARE(preview.size(), QSize(600, 480));
        QCOMPARE(preview.pixelColor(10, 10), QColor(Qt::white));
        QCOMPARE(preview.pixelColor(599, 479), QColor(Qt::blue));
        QCOMPARE(rendered.count(), 1);
    }

    // ---- galleries ----

    void artworkGalleriesFill()
    {
        // A picture in the user subfolder and one at the top. The top-level file is expected first
        // in the gallery.
        SavePicture(folders_.DataFolder + QStringLiteral("Backgrounds/user/mine.png"), QSize(8, 8));
        SavePicture(folders_.DataFolder + QStringLiteral("Backgrounds/paper.png"), QSize(8, 8));
        SavePicture(folders_.DataFolder + QStringLiteral("Frames/gold.png"), QSize(8, 8));
        QDir().mkpath(folders_.ProjectsFolder + QStringLiteral("2024"));
        // The project file sits in a subfolder of the projects folder. Its caption drops the
        // extension.
        QVERIFY(WriteBytes(folders_.ProjectsFolder + QStringLiteral("2024/Holiday.psd"), "8BPS"));
        c_->FillArtworkGalleries();
        QCOMPARE(gallery("MultiBack")->count(), 2);
        QCOMPARE(QFileInfo(gallery("MultiBack")->fileName(0)).fileName(), QStringLiteral("paper.png"));
        QCOMPARE(gallery("MultiFrame")->count(), 1);
        // No Artwork folder is created, and that gallery must simply end up empty.
        QCOMPARE(gallery("MultiArtwork")->count(), 0); // a missing folder is an empty gallery
        QCOMPARE(gallery("MultiProj")->caption(0), QStringLiteral("Holiday"));
        QVERIFY(!gallery("MultiBack")->captionsVisible());
        QCOMPARE(LogTexts(), QStringList({iact(93)}));
    }

    void addButtonFollowsTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("background") << 0 << 142 << true;
        QTest::newRow("frame") << 1 << 143 << true;
        QTest::newRow("artwork") << 2 << 144 << true;
        // The shape and photo tabs show the same text, and their button is disabled.
        QTest::newRow("shape") << 3 << 47 << false;
        QTest::newRow("photos") << 4 << 47 << false;
        QTest::newRow("projects") << 5 << 46 << true;
    }
    void addButtonFollowsTheTab()
    {
        QFETCH(int, tab);
        QFETCH(int, slot);
        QFETCH(bool, enabled);
        auto *tabs = find<QTabWidget>("LayoutTab");
        // Switching to another tab first makes sure currentChanged fires even when the wanted tab
        // is already current.
        tabs->setCurrentIndex(tab == 0 ? 1 : 0);
        tabs->setCurrentIndex(tab);
        QCOMPARE(find<QPushButton>("AddBtn")->text(), iact(slot));
        QCOMPARE(find<QPushButton>("AddBtn")->isEnabled(), enabled);
    }

    void userArtworkWithCopies()
    {
        const QString picked = file(QStringLiteral("picked"));
        // Two files share the name same.png in different subfolders. After copying, the user
        // folder holds only two files, top.png and one same.png.
        SavePicture(picked + QStringLiteral("/a/same.png"), QSize(8, 8), Qt::red);
        SavePicture(picked + QStringLiteral("/b/same.png"), QSize(8, 8), Qt::blue);
        SavePicture(picked + QStringLiteral("/top.png"), QSize(8, 8));
        find<QCheckBox>("CBCopy")->setChecked(true);
        find<QTabWidget>("LayoutTab")->setCurrentIndex(2);
        // The fake folder prompt returns this folder.
        prompts_->texts << picked;
        find<QPushButton>("AddBtn")->click();
        QCOMPARE(prompts_->asked.first().kind, QStringLiteral("folder"));
        QCOMPARE(gallery("MultiArtwork")->count(), 3);
        // A file at the picked folder's top comes before the files in its subfolders.
        QCOMPARE(gallery("MultiArtwork")->fileName(0), picked + QStringLiteral("/top.png"));
        const QString user = folders_.DataFolder + QStringLiteral("Artwork/user/");
        QCOMPARE(QDir(user).entryList(QDir::Files).size(), 2);
        // The log names the copy in the user folder, taken from the last file copied.
        QCOMPARE(LogTexts().last(),
                 iact(102) + QStringLiteral(" \"Artwork/user\": ") + user + QStringLiteral("same.png"));

        QSignalSpy save(c_, &LayoutController::saveProjectRequested);
        find<QTabWidget>("LayoutTab")->setCurrentIndex(5);
        // On the projects tab the add button asks for the project to be saved instead of picking a
        // folder.
        find<QPushButton>("AddBtn")->click();
        QCOMPARE(save.count(), 1);
    }

    // Without copies the log names the last file the gallery took, where it is.
    void userArtworkWithoutCopiesNamesTheFile()
    {
        const QString picked = file(QStringLiteral("mine"));
        SavePicture(picked + QStringLiteral("/sky.png"), QSize(8, 8));
        find<QCheckBox>("CBCopy")->setChecked(false);
        find<QTabWidget>("LayoutTab")->setCurrentIndex(0);
        prompts_->texts << picked;
        find<QPushButton>("AddBtn")->click();
        QCOMPARE(LogTexts().last(),
                 iact(102) + QStringLiteral(" \"Backgrounds/user\": ") + picked + QStringLiteral("/sky.png"));
        // Without copying, nothing is written to the backgrounds user folder.
        QVERIFY(!QFileInfo::exists(folders_.DataFolder + QStringLiteral("Backgrounds/user/sky.png")));
    }

    void projectDropAsksForTheProject()
    {
        const QString psd = file(QStringLiteral("Holiday.psd"));
        QVERIFY(WriteBytes(psd, "8BPS"));
        QSignalSpy spy(c_, &LayoutController::projectDropRequested);
        drop(FromMultiProj, addTo("MultiProj", psd));
        QCOMPARE(spy.count(), 1);
        // The request carries the project path with its extension removed.
        QCOMPARE(spy.first().first().toString(), file(QStringLiteral("Holiday")));
    }
};

// Creates the application and runs every private slot as a test. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLayoutPage)
#include "tst_layoutpage.moc"
