// Projects in the whole window: a design saved and reopened through the
// Projects gallery, the name rule, refused and half-readable projects, saving
// over an existing pair, deleting and refreshing.

#include "../support/ImageChecks.h"
#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "common/ActivityLog.h"
#include "common/ThumbnailLoader.h"
#include "common/ui/ThumbnailList.h"
#include "layout/LayerStack.h"
#include "layout/Placement.h"
#include "layout/ProjectFile.h"
#include "layout/PsdFile.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace mtv;
using mtv::test::Pattern;
using mtv::test::FakePrompts;

namespace {

// Cuts the time stamp from each log line, so tests compare the text with iact strings and ignore
// when the line was logged.
QStringList LogTexts()
{
    QStringList texts;
    for (const QString &l : ActivityLog::instance().lines())
        texts << l.mid(11); // after "hh:nn:ss - "
    return texts;
}

// The text of the 22 option elements a document stores for o, in order.
QStringList OptionTexts(const ProjectOptions &o)
{
    // Writes a document for o with an empty stack and reads its options back as text. depth counts
    // nesting, so depth 2 means a direct child of the root; name and layers are skipped.
    // readElementText consumes the element up to its end tag, so its EndElement never arrives and
    // depth is lowered here instead.
    QXmlStreamReader r(WriteProjectXmlBytes(QStringLiteral("x"), o, LayerStack()));
    QStringList texts;
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement && ++depth == 2 && r.name() != QLatin1String("name") &&
            r.name() != QLatin1String("layers")) {
            texts << r.readElementText();
            --depth;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return texts;
}

// Converts both sides to one format so a picture compares equal by its pixels even when loading
// gave it another format; a null image stays null.
QImage Comparable(const QImage &img)
{
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Tests projects through a started main window; init builds a fresh window and folders for every
// test, so no test sees another's files.
class TestProjectWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    FakePrompts *prompts_ = nullptr;
    // The window lives under root_'s folders, which is why cleanup destroys it before deleting
    // root_.
    std::unique_ptr<TForm1> w_;

    QString program() const { return root_->filePath(QStringLiteral("program/")); }
    QString art(const QString &name) const { return root_->filePath(QStringLiteral("art/") + name); }
    // Valid only once start() has made the window, since the folder comes from it.
    QString projects() const { return w_->folders().ProjectsFolder; }
    LayoutController *layout() const { return w_->layoutController(); }
    ProjectController *projectsUi() const { return w_->projectController(); }
    ThumbnailList *gallery(int source) const { return layout()->gallery(source); }
    // Finds a window child by object name and type; it returns null if either does not match, and
    // the callers use the result unchecked.
    template <typename T> T *control(const char *name) const
    {
        return w_->findChild<T *>(QString::fromLatin1(name));
    }

    void ship()
    {
        // The language files next to the test program are copied into the program folder so the
        // window finds its texts at start-up.
        const QString languages = QCoreApplication::applicationDirPath() + QStringLiteral("/Languages/");
        QDir().mkpath(program() + QStringLiteral("Languages"));
        for (const QString &f : QDir(languages).entryList(QDir::Files))
            QFile::copy(languages + f, program() + QStringLiteral("Languages/") + f);
        QDir().mkpath(program() + QStringLiteral("Data/Backgrounds"));
        QVERIFY(Pattern(40, 30, 200).save(program() + QStringLiteral("Data/Backgrounds/back0.png")));
        // The disc shape is a black ellipse on white, shipped as the only shape picture; discItem
        // finds it in the Shape gallery by its file name.
        QImage disc(200, 160, QImage::Format_RGB32);
        disc.fill(Qt::white);
        QPainter p(&disc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(40, 20, 120, 110);
        p.end();
        QDir().mkpath(program() + QStringLiteral("Data/Shapes"));
        QVERIFY(disc.save(program() + QStringLiteral("Data/Shapes/disc.png")));
        // The five art pictures lie outside the program folder, so dropping them tests files from
        // anywhere; photo1 is landscape (64x40) and photo2 portrait (36x52).
        QDir().mkpath(root_->filePath(QStringLiteral("art")));
        QVERIFY(Pattern(90, 60, 10).save(art(QStringLiteral("back.png"))));
        QVERIFY(Pattern(70, 50, 90, true).save(art(QStringLiteral("frame.png"))));
        QVERIFY(Pattern(30, 20, 150).save(art(QStringLiteral("art.png"))));
        QVERIFY(Pattern(64, 40, 250).save(art(QStringLiteral("photo1.png"))));
        QVERIFY(Pattern(36, 52, 300).save(art(QStringLiteral("photo2.png"))));
    }

    // Returns false if start-up is not done within 20 seconds, so init fails instead of testing a
    // half-started window.
    bool start()
    {
        StartupEnvironment env;
        env.programFolder = program();
        w_ = std::make_unique<TForm1>(nullptr, env);
        w_->show();
        return QTest::qWaitFor([&] { return w_->startupDone(); }, 20000);
    }

    // A drop of file from the gallery of source, as a double click does it.
    int drop(int source, const QString &file)
    {
        ThumbnailList *g = gallery(source);
        // The file is appended to the gallery first, so any picture can be dropped, not only the
        // gallery's own items.
        const int item = g->appendFile(file, QFileInfo(file).fileName());
        layout()->ArtworkDblClick(source, item);
        // The dropped layer is taken to be the top one, at count - 1.
        return layout()->layers().count() - 1;
    }

    void click(const char *name) { control<QAbstractButton>(name)->click(); }

    // Queues the typed path as the save dialog's answer; the result is true only when SaveProject
    // took it, so a dialog never shown leaves the text queued and gives false.
    bool save(const QString &typed)
    {
        prompts_->texts << typed;
        projectsUi()->SaveProject();
        return prompts_->texts.isEmpty();
    }

    // Opens the project as a user does who lets the design shown go, unsaved or not.
    void open(const QString &base)
    {
        ThumbnailList *g = gallery(FromMultiProj);
        for (int i = 0; i < g->count(); ++i)
            if (g->fileName(i) == base + QStringLiteral(".psd")) {
                const qsizetype asked = prompts_->asked.size();
                // Prepended so it answers the first question asked, ahead of answers a test queued
                // for later questions.
                prompts_->answers.prepend(Answer::No); // Discard
                layout()->ArtworkDblClick(FromMultiProj, i);
                // Only a changed design is asked about; an answer not taken is none for later questions.
                for (qsizetype k = asked; k < prompts_->asked.size(); ++k)
                    if (prompts_->asked[k].kind == QLatin1String("unsaved")) {
                        // The unsaved question is removed from the record, so tests counting
                        // prompts around open() see only those the project itself caused.
                        prompts_->asked.removeAt(k);
                        return;
                    }
                // No unsaved question was asked, so the unused No is taken back and later answers
                // keep their order.
                prompts_->answers.removeFirst();
                return;
            }
        // Fails when the project's .psd is not in the Projects gallery, since open() finds a
        // project only through it.
        QFAIL(qPrintable(QStringLiteral("%1.psd is not in the Projects gallery").arg(base)));
    }

    // Everything the document stores, as the window shows it now.
    QByteArray designText() const
    {
        // Two states of the window are equal for the document exactly when these texts are equal.
        return WriteProjectXmlBytes(QStringLiteral("d"), projectsUi()->currentOptions(), layout()->layers());
    }

    // A document beside existing artwork: background, the disc shape, artwork.
    QString writeProject(const QString &name, const ProjectOptions &o, int shapeIndex = 1)
    {
        // Layers have null pictures and set boxes: a 300x200 page and two 40x30 layers, one at
        // (-7, 30). With shapeIndex 1 the shape is layer 1 and the artwork layer 2; otherwise they
        // swap and the shape's file becomes "2". The disc item's index is stored in the shape
        // record.
        LayerStack s;
        s.addLayer(QImage(), QPoint(0, 0));
        s.layer(0).Width = 300;
        s.layer(0).Height = 200;
        s.addLayer(QImage(), QPoint(20, 10));
        s.addLayer(QImage(), QPoint(-7, 30));
        s.layer(1).Width = s.layer(2).Width = 40;
        s.layer(1).Height = s.layer(2).Height = 30;
        const int disc = discItem();
        s.records.resize(3);
        s.records.setRecord(0, {KindBackground, art(QStringLiteral("back.png")), 0, 0, false, false});
        const LayerRecord shape{KindShape, QString::number(shapeIndex), 0, disc, false, false};
        const LayerRecord artwork{KindArtwork, art(QStringLiteral("art.png")), 0, 0, true, false};
        s.records.setRecord(1, shapeIndex == 1 ? shape : artwork);
        s.records.setRecord(2, shapeIndex == 1 ? artwork : shape);
        // Returns an empty string if writing the document fails, which the callers check.
        const QString base = projects() + name;
        if (!WriteProjectXml(base, o, s))
            return QString();
        // A copy of the shipped PNG is put under the .psd name, so the pair exists and the
        // Projects gallery lists it.
        QFile::copy(program() + QStringLiteral("Data/Backgrounds/back0.png"), base + QStringLiteral(".psd"));
        // The gallery is refreshed so open() can find the new project.
        projectsUi()->RefreshProjectList();
        return base;
    }

    // Returns -1 when the disc is not in the Shape gallery; init fails then, so tests can use the
    // index directly.
    int discItem() const
    {
        ThumbnailList *shapes = gallery(FromMultiShape);
        for (int i = 0; i < shapes->count(); ++i)
            if (shapes->fileName(i).endsWith(QStringLiteral("disc.png")))
                return i;
        return -1;
    }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        mtv::test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
        // Shipping content before start() matters: the galleries are filled at start-up from what
        // the program folder holds then.
        ship();
        QVERIFY(start());
        QVERIFY(projectsUi());
        QVERIFY(discItem() >= 0);
    }

    void cleanup()
    {
        // The window goes first, as it uses folders inside root_.
        w_.reset();
        root_.reset();
    }

    void designSurvivesSaveAndReopen_data()
    {
        QTest::addColumn<bool>("drawnShape");
        QTest::addColumn<QString>("backgroundMode");
        QTest::addColumn<bool>("crop");
        QTest::newRow("gallery shape, fill, cropped") << false << "RBFull" << true;
        QTest::newRow("drawn shape, stretch, not cropped") << true << "RBStretch" << false;
    }
    // Builds a full design through the controls, saves it, replaces it with another design and
    // other options, reopens the project, and checks that text, pictures and the page come back as
    // saved.
    void designSurvivesSaveAndReopen()
    {
        QFETCH(bool, drawnShape);
        QFETCH(QString, backgroundMode);
        QFETCH(bool, crop);

        // Options first: the page size and the background mode shape what the drops make.
        control<QComboBox>("CBPaperSize")->setCurrentIndex(4);
        click("RBPort");
        click(backgroundMode.toLatin1().constData());
        control<QComboBox>("FrameComboBox")->setCurrentIndex(2);
        control<QComboBox>("ColorBox")->setCurrentIndex(3);
        control<QAbstractSlider>("SizeBar")->setValue(150);
        control<QAbstractSlider>("HueBar")->setValue(-40);
        control<QAbstractSlider>("ShadeDepthBar")->setValue(7);
        // The colour is set through the button's property, not a dialog, so no prompt is needed.
        control<QAbstractButton>("BackColShape")->setProperty("selectedColour", QColor(10, 200, 30));
        control<QAbstractButton>("CBCrop")->setChecked(crop);

        drop(FromMultiBack, art(QStringLiteral("back.png")));
        if (drawnShape) {
            const QSize page(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight);
            QImage drawing(page, QImage::Format_RGB32);
            drawing.fill(Qt::white);
            QPainter p(&drawing);
            // A black rectangle on a white page-sized drawing; PutDrawnShape returns the layer it
            // was put in, which must be layer 1, the shape layer.
            p.fillRect(page.width() / 4, page.height() / 3, page.width() / 3, page.height() / 4, Qt::black);
            p.end();
            QCOMPARE(PutDrawnShape(layout()->layers(), drawing, layout()->ShapeLayerIndex()), 1);
            // The stack was changed directly, so the views are synced to show the same layers.
            layout()->SyncLayoutMirrors();
            click("RBMultiple"); // an artwork collage hides the shape
        } else {
            layout()->ArtworkDblClick(FromMultiShape, discItem());
        }
        drop(FromMultiFrame, art(QStringLiteral("frame.png")));
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        drop(FromMultiPhoto, art(QStringLiteral("photo1.png")));
        // photo1 is turned left and mirrored both ways; the record checked below must show
        // rotation 90 and both flips.
        click("RotLeftBtn");
        click("FlipHorBtn");
        click("FlipVerBtn");
        const int photo2 = drop(FromMultiPhoto, art(QStringLiteral("photo2.png")));
        click("RotRightBtn");
        click("FlipHorBtn");
        // Partly off the page, to the left and above.
        layout()->layers().layer(photo2).PosX = -15;
        layout()->layers().layer(photo2).PosY = -9;
        layout()->SyncLayoutMirrors();

        const LayerStack before = layout()->layers();
        // Six layers: page, shape, frame, artwork and the two photos.
        QCOMPARE(before.count(), 6);
        QCOMPARE(before.records.record(1).type, quint32(drawnShape ? KindDrawnShape : KindShape));
        QCOMPARE(before.records.record(4),
                 LayerRecord({KindPhoto, art(QStringLiteral("photo1.png")), 90, 1, true, true}));
        const QByteArray text = designText();
        const QSize page(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight);

        QVERIFY(save(projects() + QStringLiteral("Summer")));
        const QString base = projects() + QStringLiteral("Summer");
        // The log names the project by base name only, without folder or extension.
        QVERIFY(LogTexts().contains(iact(60) + QStringLiteral(" \"Summer\" ") + iact(61)));

        // The layered image: one layer per layout layer at its place, the page as composite.
        PsdDocument psd;
        QString error;
        QVERIFY2(LoadPsd(base + QStringLiteral(".psd"), &psd, &error), qPrintable(error));
        QCOMPARE(psd.size, page);
        QCOMPARE(psd.layers.size(), before.count());
        for (int i = 0; i < before.count(); ++i) {
            const QRect box = before.layer(i).box();
            // With cropping, a layer is stored clipped to the page: photo2 at (-15, -9) then
            // starts at (0, 0) and loses 15 columns and 9 rows.
            const QRect stored = crop ? box & QRect(QPoint(0, 0), page) : box;
            QCOMPARE(QRect(psd.layers[i].position, psd.layers[i].image.size()), stored);
        }
        // The composite must equal the flattened stack; converting both to RGB32 leaves alpha out
        // of the comparison.
        QCOMPARE(psd.composite.convertToFormat(QImage::Format_RGB32),
                 before.flatten(page).convertToFormat(QImage::Format_RGB32));
        // scripts/check-psd-viewers.sh opens these pairs with other programs.
        if (qEnvironmentVariableIsSet("MTV_PSD_SAMPLE_DIR")) {
            // The sample name is the data tag up to its first comma with spaces turned to hyphens,
            // for example "gallery-shape" or "drawn-shape".
            const QString out = qEnvironmentVariable("MTV_PSD_SAMPLE_DIR") + QLatin1Char('/') +
                                QString::fromLatin1(QTest::currentDataTag())
                                    .section(QLatin1Char(','), 0, 0)
                                    .replace(QLatin1Char(' '), QLatin1Char('-'));
            for (const QString &ext : {QStringLiteral(".psd"), QStringLiteral(".xml")}) {
                // QFile::copy does not overwrite, so the previous sample is removed first.
                QFile::remove(out + ext);
                QVERIFY(QFile::copy(base + ext, out + ext));
            }
        }

        // Another design and other options in between.
        click("DelAllBtn");
        drop(FromMultiBack, art(QStringLiteral("frame.png")));
        control<QComboBox>("CBPaperSize")->setCurrentIndex(1);
        click("RBLand");
        click("RBTiles");
        click("RBFollow");
        control<QAbstractSlider>("SizeBar")->setValue(20);
        control<QAbstractButton>("BackColShape")->setProperty("selectedColour", QColor(Qt::black));
        // The design in between must differ, or reopening could not show that anything was
        // restored.
        QVERIFY(designText() != text);

        ActivityLog::instance().clear();
        const qsizetype asked = prompts_->asked.size();
        open(base);
        // open() removes the unsaved question, so an unchanged count means reopening a good
        // project asked nothing else.
        QCOMPARE(prompts_->asked.size(), asked);
        for (const QString &line : LogTexts())
            QVERIFY2(!line.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(line));

        // Records, positions, sizes and options as saved, on a page of the same size.
        QCOMPARE(QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight), page);
        // Options, records, positions and sizes all match the saved design.
        QCOMPARE(designText(), text);
        // The pictures as they were: the 90 degree turns and the mirrors are exact.
        const LayerStack &after = layout()->layers();
        QCOMPARE(after.count(), before.count());
        for (int i = 0; i < before.count(); ++i) {
            QCOMPARE(after.layer(i).Visible, before.layer(i).Visible);
            QVERIFY2(Comparable(after.layer(i).picture) == Comparable(before.layer(i).picture),
                     qPrintable(QStringLiteral("layer %1").arg(i)));
        }
        QCOMPARE(layout()->collageView()->stack().count(), before.count());

        // A later page change refits this design's background, not the one shown before it.
        control<QComboBox>("CBPaperSize")->setCurrentIndex(0);
        const int W = w_->pageState().LayoutWidth, H = w_->pageState().LayoutHeight;
        QVERIFY(QSize(W, H) != page);
        const QImage source = LoadLayerPicture(art(QStringLiteral("back.png")));
        const QImage expected = backgroundMode == QLatin1String("RBFull")
                                    ? FillPictureToPage(source, W, H)
                                    : ResamplePicture(source, QSize(W, H), LayoutFilter::Bicubic);
        QCOMPARE(Comparable(layout()->layers().layer(0).picture), Comparable(expected));
    }

    // Only a lowercase ".xml" at the very end is dropped from the typed name; any other case or
    // position stays part of the base.
    void nameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("base");
        QTest::newRow("no extension") << "Summer"
                                      << "Summer";
        QTest::newRow(".xml") << "Summer.xml"
                              << "Summer";
        QTest::newRow(".XML is part of the name") << "Summer.XML"
                                                  << "Summer.XML";
        QTest::newRow(".xml inside the name") << "Summer.xml.old"
                                              << "Summer.xml.old";
    }
    void nameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, base);
        QVERIFY(save(projects() + typed));
        // The folder holds exactly the pair, listed by name, so no file named with the typed
        // extension was made.
        QCOMPARE(QDir(projects()).entryList(QDir::Files, QDir::Name),
                 QStringList({base + QStringLiteral(".psd"), base + QStringLiteral(".xml")}));
        // The last prompt was the save dialog, with its title.
        const mtv::test::Asked &asked = prompts_->asked.last();
        QCOMPARE(asked.kind, QStringLiteral("save"));
        QCOMPARE(asked.text, QStringLiteral("Save file"));
        QVERIFY(
            LogTexts().contains(iact(60) + QStringLiteral(" \"") + base + QStringLiteral("\" ") + iact(61)));

        // After a save the captions lose the extension; a refresh shows it again.
        ThumbnailList *g = gallery(FromMultiProj);
        QCOMPARE(g->count(), 1);
        QCOMPARE(g->caption(0), base);
        projectsUi()->RefreshProjectList();
        QCOMPARE(g->count(), 1);
        QCOMPARE(g->caption(0), base + QStringLiteral(".psd"));
    }

    void cancelledSaveWritesNothing()
    {
        // Nothing is queued, so the fake dialog is cancelled; no file and no success line may
        // follow.
        projectsUi()->SaveProject(); // no answer planned: the dialog is cancelled
        QVERIFY(QDir(projects()).entryList(QDir::Files).isEmpty());
        QVERIFY(LogTexts().filter(iact(61)).isEmpty());
    }

    void missingArtworkRefusesTheProject_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<int>("shapeIndex");
        QTest::addColumn<bool>("refused");
        // Rows remove a picture the project names, or put the shape at layer 2 so its file is "2";
        // only the first row must open.
        QTest::newRow("all there, shape file \"1\"") << QString() << 1 << false;
        QTest::newRow("background moved away") << "back.png" << 1 << true;
        QTest::newRow("artwork moved away") << "art.png" << 1 << true;
        QTest::newRow("shape at index 2 names file \"2\"") << QString() << 2 << true;
    }
    void missingArtworkRefusesTheProject()
    {
        QFETCH(QString, removed);
        QFETCH(int, shapeIndex);
        QFETCH(bool, refused);
        const QString base = writeProject(QStringLiteral("Trip"), ProjectOptions(), shapeIndex);
        QVERIFY(!base.isEmpty());
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(art(removed)));
        const QByteArray text = designText();
        const QImage page0 = layout()->layers().layer(0).picture;
        // Prompts from writing the project are cleared, so only those caused by opening it are
        // counted.
        prompts_->asked.clear();

        open(base);
        if (refused) {
            QCOMPARE(prompts_->asked.size(), 1);
            QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
            // Every missing file is named, in the box and in the log.
            const QString missing =
                removed.isEmpty() ? QStringLiteral("\"2\"") : QLatin1Char('"') + art(removed) + QLatin1Char('"');
            // The warning is three parts joined by carriage returns: two message lines, then the
            // missing names.
            QCOMPARE(prompts_->asked[0].text, iact(111) + QLatin1Char('\r') + iact(112) + QLatin1Char('\r') + missing);
            QVERIFY(LogTexts().contains(iact(111) + QStringLiteral(" (") + missing + QLatin1Char(')')));
            // A refused project leaves the design shown, its text and its page picture, as it was.
            QCOMPARE(designText(), text);
            QCOMPARE(layout()->layers().layer(0).picture, page0);
        } else {
            QVERIFY(prompts_->asked.isEmpty());
            QCOMPARE(layout()->layers().count(), 3);
            QCOMPARE(layout()->layers().records.record(0).file, art(QStringLiteral("back.png")));
            QCOMPARE(layout()->layers().records.record(1).type, quint32(KindShape));
            QVERIFY(!layout()->layers().layer(1).picture.isNull());
            // Opening a project with a shape layer selects the shape's gallery item.
            QCOMPARE(layout()->state().SelectedItem, discItem());
        }
    }

    void optionsStopAtTheFirstBadOne_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // Options are applied in document order up to the first bad one: follow is the ninth, so
        // eight are applied; enlarge the fifth, four; a paper size not in the list stops at once;
        // a missing hue, the eighteenth, leaves seventeen.
        QTest::addColumn<int>("applied"); // options read into their controls, in document order
        QTest::newRow("all good, colour 16777215") << QByteArray() << QByteArray() << 22;
        QTest::newRow("follow is maybe") << QByteArray("<follow>False") << QByteArray("<follow>maybe") << 8;
        QTest::newRow("enlarge not a number")
            << QByteArray("<enlarge>150") << QByteArray("<enlarge>1x0") << 4;
        QTest::newRow("paper size not an item") << QByteArray("<size>4") << QByteArray("<size>42") << 0;
        QTest::newRow("hue missing") << QByteArray("<hue>-30</hue>") << QByteArray() << 17;
    }
    void optionsStopAtTheFirstBadOne()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, applied);
        // Every option away from what the window shows now.
        ProjectOptions o;
        o.size = 4;
        o.frame = 2;
        o.intensity = 55;
        o.depth = 7;
        o.enlarge = 150;
        o.maxrot = 30;
        o.back = true;
        o.colour = 16777215;
        o.follow = false;
        o.resize = 6;
        o.rimthick = 8;
        o.orientation = false;
        o.type = false;
        o.tiles = false;
        o.fill = true;
        o.effect = 2;
        o.hue = -30;
        o.saturation = 40;
        o.blur = 3;
        o.sharpness = 5;
        o.contrast = -20;
        // The window's colour is made red, so the project's white (16777215) differs from it.
        control<QAbstractButton>("BackColShape")->setProperty("selectedColour", QColor(Qt::red));
        const ProjectOptions window = projectsUi()->currentOptions();
        const QStringList was = OptionTexts(window);
        const QStringList stored = OptionTexts(o);
        // The last applied option and the first unapplied one must differ between project and
        // window, or the check below could not tell where reading stopped; with none applied,
        // index 0 is used.
        QVERIFY(stored[qMax(0, applied - 1)] != was[qMax(0, applied - 1)]);
        if (applied < 22)
            QVERIFY(stored[applied] != was[applied]);

        const QString base = writeProject(QStringLiteral("Opts"), o);
        QFile f(base + QStringLiteral(".xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray doc = f.readAll();
        f.close();
        if (!from.isEmpty()) {
            QVERIFY(doc.contains(from));
            // Replaces every occurrence; each from text appears once, and an empty to removes the
            // hue element entirely.
            doc.replace(from, to);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(doc);
            f.close();
        }
        ActivityLog::instance().clear();
        open(base);

        const QStringList now = OptionTexts(projectsUi()->currentOptions());
        // Options before the stop hold the project's values, those after it keep the window's.
        for (int k = 0; k < 22; ++k)
            QVERIFY2(now[k] == (k < applied ? stored[k] : was[k]),
                     qPrintable(QStringLiteral("%1: %2").arg(ProjectOptionNames()[k], now[k])));
        // A line for the bad option is logged exactly when reading stopped early.
        const bool logged = !LogTexts().filter(iact(113) + QStringLiteral(" (")).isEmpty();
        QCOMPARE(logged, applied < 22);
        // The layers load whatever happened to the options.
        QCOMPARE(layout()->layers().count(), 3);
        QCOMPARE(layout()->layers().records.record(2).file, art(QStringLiteral("art.png")));
        // With every option applied, the page shows the project's white and keeps the background
        // picture aside, and the portrait paper setting makes the page taller than wide.
        if (applied == 22) {
            QCOMPARE(control<QAbstractButton>("BackColShape")->property("selectedColour").value<QColor>(),
                     QColor(Qt::white));
            // "No background": the page shows the colour, the picture is kept for later.
            const QImage page0 = layout()->layers().layer(0).picture;
            QImage white(page0.size(), page0.format());
            white.fill(Qt::white);
            QCOMPARE(page0, white);
            QVERIFY(layout()->state().BackgroundCopy != white);
            // The page follows the project's paper size and orientation.
            QVERIFY(w_->pageState().LayoutHeight > w_->pageState().LayoutWidth);
            QVERIFY(control<QAbstractButton>("RBPortrait")->isChecked());
        }
    }

    void savingOverAProjectKeepsTheOldPairUntilTheNewIsComplete()
    {
        const QString base = projects() + QStringLiteral("Summer");
        QVERIFY(save(base));
        // A dropped artwork makes the next save differ from the first.
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        QFile xml(base + QStringLiteral(".xml"));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray first = xml.readAll();
        xml.close();

        // Over the old pair: asked first; both replaced, no backup left.
        prompts_->answers << Answer::Yes;
        QVERIFY(save(base));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray second = xml.readAll();
        xml.close();
        QVERIFY(second != first);
        QCOMPARE(QDir(projects()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("Summer.psd"), QStringLiteral("Summer.xml")}));

        // The layered image cannot be written: the document is the previous one again.
        QVERIFY(QFile::remove(base + QStringLiteral(".psd")));
        QVERIFY(QDir().mkdir(base + QStringLiteral(".psd")));
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        ActivityLog::instance().clear();
        prompts_->asked.clear();
        prompts_->answers << Answer::Yes;
        QVERIFY(save(base));
        QCOMPARE(prompts_->asked.last().kind, QStringLiteral("warning"));
        QVERIFY(prompts_->asked.last().text.contains(QStringLiteral("Summer.psd")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QCOMPARE(xml.readAll(), second);
        xml.close();
        QVERIFY(!LogTexts().contains(iact(60) + QStringLiteral(" \"Summer\" ") + iact(61)));
        // The listing still shows the pair: the folder named Summer.psd and the untouched
        // document.
        QCOMPARE(QDir(projects()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("Summer.psd"), QStringLiteral("Summer.xml")}));

        // The document cannot be written: logged, the layered image is still written.
        QVERIFY(QDir().rmdir(base + QStringLiteral(".psd")));
        QVERIFY(QFile::remove(base + QStringLiteral(".xml")));
        QVERIFY(QDir().mkdir(base + QStringLiteral(".xml")));
        ActivityLog::instance().clear();
        prompts_->answers << Answer::Yes;
        QVERIFY(save(base));
        QCOMPARE(LogTexts().filter(iact(109) + QStringLiteral(" (")).size(), 1);
        QVERIFY(!LogTexts().contains(iact(60) + QStringLiteral(" \"Summer\" ") + iact(61)));
        QVERIFY(QFileInfo(base + QStringLiteral(".psd")).isFile());
    }

    // Saving under an existing name asks first; No keeps the old pair byte for byte.
    void savingOverAProjectAsksFirst()
    {
        const QString base = projects() + QStringLiteral("Summer");
        // Saved with ".xml" typed, which names the same pair as without it.
        QVERIFY(save(base + QStringLiteral(".xml")));
        const QByteArray xml = mtv::test::ReadBytes(base + QStringLiteral(".xml"));
        const QByteArray psd = mtv::test::ReadBytes(base + QStringLiteral(".psd"));
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        prompts_->asked.clear();
        prompts_->answers << Answer::No;
        QVERIFY(save(base)); // typed without ".xml": the same pair
        // Two prompts: the save dialog, then the replace question.
        QCOMPARE(prompts_->asked.size(), 2);
        QCOMPARE(prompts_->asked[1].kind, QStringLiteral("question"));
        // The question names both files in quotes, then a carriage return and the question.
        QCOMPARE(prompts_->asked[1].text, QStringLiteral("\"%1.xml\", \"%1.psd\"\r").arg(base) +
                                              QStringLiteral("already exist. Do you want to replace them?"));
        QCOMPARE(mtv::test::ReadBytes(base + QStringLiteral(".xml")), xml);
        QCOMPARE(mtv::test::ReadBytes(base + QStringLiteral(".psd")), psd);

        prompts_->answers << Answer::Yes;
        QVERIFY(save(base));
        QVERIFY(mtv::test::ReadBytes(base + QStringLiteral(".xml")) != xml);

        // A new name asks nothing.
        prompts_->asked.clear();
        // A new name needs only the save dialog.
        QVERIFY(save(projects() + QStringLiteral("Winter")));
        QCOMPARE(prompts_->asked.size(), 1);
    }

    // The Projects gallery shows each project's design, read from its layered image.
    void projectGalleryShowsPreviews()
    {
        drop(FromMultiBack, art(QStringLiteral("back.png")));
        QVERIFY(save(projects() + QStringLiteral("Summer")));
        ThumbnailList *g = gallery(FromMultiProj);
        QCOMPARE(g->count(), 1);
        const QImage page = layout()->layers().flatten(
            QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight), Qt::white);
        // The thumbnail is first decoded straight from the .psd, so a bad file fails here with its
        // error, not as a timeout below.
        const ThumbnailResult direct = ThumbnailLoader::decode(g->fileName(0), 88);
        QVERIFY2(direct.ok(), qPrintable(direct.error));
        // The gallery's tab is shown before waiting, as the thumbnail is awaited only while its
        // gallery is on screen.
        w_->SelectPage(TForm1::LayoutPage);
        control<QTabWidget>("LayoutTab")->setCurrentIndex(5);
        g->scrollToTop();
        QTRY_VERIFY_WITH_TIMEOUT(!g->thumbnail(0).isNull(), 10000);
        const QImage thumb = g->thumbnail(0).convertToFormat(QImage::Format_RGB32);
        // The thumbnail fits in 88x88 and keeps the page's width-to-height ratio within 3 percent
        // points.
        QVERIFY(thumb.width() <= 88 && thumb.height() <= 88);
        QVERIFY(qAbs(100.0 * thumb.width() / thumb.height() - 100.0 * page.width() / page.height()) < 3);
        const QImage small = page.scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        // A point halfway across and a third down is compared with the smoothly shrunk page; the
        // three channel differences together must stay under 60.
        const QRgb a = thumb.pixel(thumb.width() / 2, thumb.height() / 3);
        const QRgb b = small.pixel(small.width() / 2, small.height() / 3);
        QVERIFY(qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 60);
    }

    // A project that cannot describe its page, or whose layered image does
    // not hold its drawn shape, is refused with a message; the design stays.
    void unusableProjectsLeaveTheDesign_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("message");
        // WIDTH is replaced by the page's real width below, so only layer 0's width changes; ART
        // by the artwork path.
        QTest::newRow("page of width 0, no layered image")
            << QByteArray("<width>WIDTH</width>") << QByteArray("<width>0</width>") << 191;
        QTest::newRow("absurd page, no layered image")
            << QByteArray("<width>WIDTH</width>") << QByteArray("<width>900000</width>") << 191;
        QTest::newRow("layer count disagrees") << QByteArray("</layers>")
                                               << QByteArray("<layer nr=\"9\"><type>4</type><xpos>0</xpos><ypos>0</ypos>"
                                                             "<width>5</width><height>5</height><rotation>0</rotation>"
                                                             "<vflip>False</vflip><hflip>False</hflip><picture>0</picture>"
                                                             "<file>ART</file></layer></layers>")
                                               << 192;
        // "PSD" marks the row that replaces the layered image with a 20x20 PNG, which lacks the
        // drawn shape.
        QTest::newRow("drawn shape missing from the image") << QByteArray("PSD") << QByteArray("gone") << 192;
    }
    void unusableProjectsLeaveTheDesign()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, message);
        // A design with a drawn shape, saved.
        QImage drawing(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter(&drawing).fillRect(10, 10, 30, 20, Qt::black);
        // A drawn shape puts layer 1's content in the layered image only, which the "PSD" row
        // depends on.
        PutDrawnShape(layout()->layers(), drawing, 1);
        const QString base = projects() + QStringLiteral("Odd");
        QVERIFY(save(base));
        QByteArray doc = mtv::test::ReadBytes(base + QStringLiteral(".xml"));
        if (from == "PSD") {
            QVERIFY(QFile::remove(base + QStringLiteral(".psd")));
            QVERIFY(Pattern(20, 20, 5).save(base + QStringLiteral(".psd"), "PNG"));
        } else {
            from.replace("WIDTH", QByteArray::number(w_->pageState().LayoutWidth));
            to.replace("ART", art(QStringLiteral("art.png")).toUtf8());
            QVERIFY(doc.contains(from));
            // Only the first occurrence is replaced, and layer 0 is written first, so its width is
            // the one changed.
            doc.replace(doc.indexOf(from), from.size(), to);
            QVERIFY(mtv::test::WriteBytes(base + QStringLiteral(".xml"), doc));
            // With its layered image the page is known whatever layer 0 says.
            if (message == 191)
                QVERIFY(QFile::remove(base + QStringLiteral(".psd")));
        }
        // The design shown is changed after saving, so an unchanged design afterwards shows the
        // refused project was not applied.
        drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        const QByteArray text = designText();
        const QImage page0 = layout()->layers().layer(0).picture;
        prompts_->asked.clear();
        // Read directly rather than through the gallery, so no unsaved question is asked and the
        // one prompt is the refusal iact(message).
        projectsUi()->ReadProjectXml(base);
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->asked[0].text, iact(message));
        QCOMPARE(designText(), text);
        QCOMPARE(layout()->layers().layer(0).picture, page0);
    }

    // Layer 0 is the page: the rotate and mirror buttons leave it alone, and a
    // project whose layer 0 was changed by hand opens on the page its layered
    // image was saved on, with every layer in place, and says so.
    void theBackgroundIsThePage()
    {
        drop(FromMultiBack, art(QStringLiteral("back.png")));
        const int artwork = drop(FromMultiArtwork, art(QStringLiteral("art.png")));
        layout()->layers().layer(artwork).PosX = 40;
        layout()->layers().layer(artwork).PosY = 25;
        layout()->SyncLayoutMirrors();
        const QRect page(0, 0, w_->pageState().LayoutWidth, w_->pageState().LayoutHeight);

        // A click on an empty part of the page selects layer 0.
        layout()->LayOutViewLayerNotify(0, LayerCanvas::ielSelected);
        QCOMPARE(layout()->state().CurrentLayer, quint16(0));
        const QImage background = layout()->layers().layer(0).picture;
        const LayerRecord record = layout()->layers().records.record(0);
        const int steps = layout()->history().undoCount();
        // Each button runs on layer 0; box, picture, record and the undo count must all stay, so
        // the buttons neither change the page nor record a step.
        for (const char *button : {"RotLeftBtn", "RotRightBtn", "FlipHorBtn", "FlipVerBtn", "RotLeftBtn"})
            click(button);
        QCOMPARE(layout()->layers().layer(0).box(), page);
        QCOMPARE(layout()->layers().layer(0).picture, background);
        QCOMPARE(layout()->layers().records.record(0), record);
        QCOMPARE(layout()->history().undoCount(), steps);

        const QString base = projects() + QStringLiteral("Edited");
        QVERIFY(save(base));
        const QByteArray saved = designText();
        QByteArray xml = mtv::test::ReadBytes(base + QStringLiteral(".xml"));
        // The first width and height in the document are layer 0's, changed to 100x80 to describe
        // a page the layered image contradicts.
        for (const auto &[from, to] :
             {std::pair{QByteArray("<width>") + QByteArray::number(page.width()), QByteArray("<width>100")},
              std::pair{QByteArray("<height>") + QByteArray::number(page.height()),
                        QByteArray("<height>80")}}) {
            QVERIFY(xml.contains(from));
            xml.replace(xml.indexOf(from), from.size(), to); // the first is layer 0's
        }
        QVERIFY(mtv::test::WriteBytes(base + QStringLiteral(".xml"), xml));

        // The design is cleared so everything after reopening comes from the project.
        click("DelAllBtn");
        ActivityLog::instance().clear();
        prompts_->asked.clear();
        open(base);
        QCOMPARE(prompts_->asked.size(), 1);
        // Exactly one message, also logged once, says layer 0 was put back on the page.
        QCOMPARE(prompts_->asked[0].text, iact(199));
        QVERIFY(iact(199).startsWith(QStringLiteral("The background layer")));
        QCOMPARE(LogTexts().filter(iact(199)).size(), 1);
        QCOMPARE(designText(), saved);
        // The artwork keeps (40, 25): the design was not scaled to the wrong 100x80 page.
        QCOMPARE(layout()->layers().layer(artwork).box().topLeft(), QPoint(40, 25));
    }

    // A layered image of another depth or colour mode is refused for that reason.
    void layeredImageOfAnotherFormatSaysWhy_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        // In the PSD header the bits per channel are the 16-bit field at byte 22 and the colour
        // mode the one at byte 24, where 4 means CMYK.
        QTest::newRow("16 bits per channel") << 22 << 16 << iact(197) + QStringLiteral(" 16");
        QTest::newRow("CMYK") << 24 << 4 << iact(198) + QStringLiteral(" CMYK");
    }
    void layeredImageOfAnotherFormatSaysWhy()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QString, message);
        QImage drawing(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter(&drawing).fillRect(10, 10, 30, 20, Qt::black);
        PutDrawnShape(layout()->layers(), drawing, 1);
        const QString base = projects() + QStringLiteral("Deep");
        QVERIFY(save(base));
        QByteArray psd = mtv::test::ReadBytes(base + QStringLiteral(".psd"));
        // PSD fields are big-endian, so the high byte is written first.
        psd[offset] = char(value >> 8);
        psd[offset + 1] = char(value & 0xFF);
        QVERIFY(mtv::test::WriteBytes(base + QStringLiteral(".psd"), psd));
        prompts_->asked.clear();
        projectsUi()->ReadProjectXml(base);
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].text, message);
    }

    // Undo after opening a project brings back the design and every option
    // shown before it; redo the project's.
    void undoingAProjectBringsItsOptionsBack()
    {
        // The project is saved as an artwork collage with larger size and another colour; the
        // options changed afterwards are the ones undo must bring back.
        drop(FromMultiBack, art(QStringLiteral("back.png")));
        click("RBMultiple");
        control<QAbstractSlider>("SizeBar")->setValue(150);
        control<QComboBox>("ColorBox")->setCurrentIndex(2);
        const QString base = projects() + QStringLiteral("Options");
        QVERIFY(save(base));
        const ProjectOptions project = projectsUi()->currentOptions();

        click("RBFollow");
        click("BackBox");
        control<QAbstractSlider>("SizeBar")->setValue(40);
        control<QComboBox>("ColorBox")->setCurrentIndex(0);
        const ProjectOptions before = projectsUi()->currentOptions();
        const QImage shown =
            layout()->layers().flatten(QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight));
        // Both states must differ, or undo and redo could not be told apart.
        QVERIFY(!(before == project));

        // Opening is one undo step, which brings back both the earlier options and the earlier
        // picture.
        open(base);
        QVERIFY(projectsUi()->currentOptions() == project);
        click("LayoutUndoBtn");
        QVERIFY(projectsUi()->currentOptions() == before);
        QCOMPARE(layout()->layers().flatten(QSize(w_->pageState().LayoutWidth, w_->pageState().LayoutHeight)),
                 shown);
        // Redo restores the project with its artwork collage: the back box off and the shape layer
        // hidden.
        click("LayoutRedoBtn");
        QVERIFY(projectsUi()->currentOptions() == project);
        QVERIFY(!control<QAbstractButton>("BackBox")->isChecked());
        QVERIFY(!layout()->layers().layer(layout()->ShapeLayerIndex()).Visible);
    }

    void deleteProject_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteProject()
    {
        QFETCH(bool, yes);
        const QString base = projects() + QStringLiteral("Summer");
        QVERIFY(save(projects() + QStringLiteral("Autumn")));
        QVERIFY(save(base));
        ThumbnailList *g = gallery(FromMultiProj);
        QCOMPARE(g->count(), 2);
        // The gallery order is not assumed; Summer's item is picked by name.
        const int item = g->fileName(0).endsWith(QStringLiteral("Summer.psd")) ? 0 : 1;
        // DeleteProject acts on the selected gallery item, set here directly.
        layout()->state().SelectedItem = item;
        prompts_->answers << (yes ? Answer::Yes : Answer::No);
        ActivityLog::instance().clear();

        projectsUi()->DeleteProject();
        // The question names the base without folder, between two message parts.
        QCOMPARE(prompts_->asked.last().text, iact(32) + QStringLiteral("\r \"Summer\" ") + iact(33));
        QCOMPARE(QFileInfo::exists(base + QStringLiteral(".xml")), !yes);
        QCOMPARE(QFileInfo::exists(base + QStringLiteral(".psd")), !yes);
        QVERIFY(QFileInfo::exists(projects() + QStringLiteral("Autumn.xml")));
        // Only the chosen project goes, and only on Yes; Autumn stays either way.
        QCOMPARE(g->count(), yes ? 1 : 2);
        QCOMPARE(
            LogTexts().contains(iact(34) + QStringLiteral(" \"") + base + QStringLiteral("\" ") + iact(35)),
            yes);
    }
};

// Needs a full application, since these tests show the main window.
QTEST_MAIN(TestProjectWindow)
#include "tst_projectwindow.moc"
