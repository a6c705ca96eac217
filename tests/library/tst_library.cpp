// The picture library in the main window: explorer operations, drops, Delete image, saved
// libraries, start-up and picture details, against small pictures in temporary folders.

#include "../support/ExifFixture.h"
#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/Skins.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "common/Folders.h"
#include "common/Functions.h"
#include "common/ui/ThumbnailList.h"
#include "library/LibraryState.h"
#include "library/ui/AddPage.h"
#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibMgtPage.h"
#include "library/ui/LibraryController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace mtv;
using mtv::test::FakePrompts;

class TestLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir *root_ = nullptr;
    // Captured once, before init points TMPDIR into each test's own root.
    QString systemTemp_;
    // As used below: queued texts answer name prompts, queued answers answer questions, and asked
    // records each prompt shown with its kind and text.
    FakePrompts *prompts_ = nullptr;

    QString home() const { return root_->filePath(QStringLiteral("home")); }
    QString desktop() const { return home() + QStringLiteral("/Desktop/"); }
    // Lies under XDG_DATA_HOME as set in init, so saved library files land inside the temporary
    // root.
    QString libraries() const { return root_->filePath(QStringLiteral("data/Orvel/Montavigo/Libraries/")); }

    // A folder under the temporary root, with small pictures of the given names.
    QString pictures(const QString &name, const QStringList &files) const
    {
        // The returned folder ends in '/', so callers append file names directly.
        const QString dir = root_->filePath(name) + QLatin1Char('/');
        QDir().mkpath(dir);
        for (const QString &f : files) {
            // Every picture is 30 x 20, which the size and detail checks below expect.
            QImage img(30, 20, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            // Saved by content type; the name decides only what the library sees.
            img.save(dir + f, f.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "JPEG");
        }
        return dir;
    }

    std::unique_ptr<TForm1> start()
    {
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        // Each call builds a new main window; resetting the pointer destroys it, so a second start
        // reads only what the first left on disk.
        return std::make_unique<TForm1>(nullptr, env);
    }

    QStringList logTexts() const
    {
        QStringList out;
        for (const QString &l : ActivityLog::instance().lines())
            out << l.mid(11); // drop "hh:nn:ss - "
        return out;
    }

    static ThumbnailList *library(TForm1 *w) { return w->libraryController()->libraryView(); }
    static ThumbnailList *photos(TForm1 *w) { return w->libraryController()->photosView(); }
    static QSlider *numberBar(TForm1 *w) { return w->findChild<QSlider *>(QStringLiteral("NumberBar")); }
    static QString text(TForm1 *w, const char *label)
    {
        return w->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    static QComboBox *librariesBox(TForm1 *w)
    {
        return w->findChild<QComboBox *>(QStringLiteral("CBLibraries"));
    }
    // The user picks entry index from the box's list, as a click in the open list does.
    static void choose(QComboBox *box, int index)
    {
        // Opening the popup and pressing Return goes through the user's choice, so picking the
        // entry already shown still counts as a choice; setting the box's current index directly
        // would not.
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    // An unknown name gives -1 from findText and so an invalid model index.
    static void choose(QComboBox *box, const QString &name) { choose(box, box->findText(name)); }
    static void press(TForm1 *w, const char *button)
    {
        w->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
    }
    static void browse(TForm1 *w, const QString &folder)
    {
        w->libraryController()->explorer()->setPath(folder);
    }
    static QStringList files(ThumbnailList *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->fileName(i);
        return out;
    }

    // Library, gallery, counters and labels after an operation that uses every picture.
    static void checkCounters(TForm1 *w, int n)
    {
        QCOMPARE(library(w)->count(), n);
        // The number bar never goes below 1: with n = 0 its maximum and value are 1 while Label10
        // reads "0/0".
        QCOMPARE(numberBar(w)->maximum(), std::max(1, n));
        QCOMPARE(numberBar(w)->value(), std::max(1, n));
        QCOMPARE(text(w, "Label10"), QStringLiteral("%1/%1").arg(n));
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: %1").arg(n));
    }

private slots:
    void initTestCase() { systemTemp_ = QDir::tempPath(); }
    // Each test gets a fresh root, deleted again in cleanup.
    void init()
    {
        // TMPDIR points into the previous test's root, gone by now: start from the system's.
        root_ = new QTemporaryDir(systemTemp_ + QStringLiteral("/tst_library-XXXXXX"));
        QDir().mkpath(root_->filePath(QStringLiteral("data")));
        QDir().mkpath(root_->filePath(QStringLiteral("tmp")));
        QDir().mkpath(desktop());
        // Data, configuration, temporary files and home are all redirected before any window
        // starts, so the Desktop a first start scans is the one made here.
        qputenv("XDG_DATA_HOME", root_->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", root_->filePath(QStringLiteral("config")).toUtf8());
        qputenv("TMPDIR", root_->filePath(QStringLiteral("tmp")).toUtf8());
        qputenv("HOME", home().toUtf8());
        // Clearing the log keeps logTexts to this test's lines, and the fixed seed makes random
        // picks repeatable.
        ActivityLog::instance().clear();
        prompts_ = FakePrompts::install();
        ActivateSkin(DefaultSkin);
        RandomSource::instance().seed(7);
    }
    void cleanup()
    {
        delete root_;
        root_ = nullptr;
    }

    void firstStartMakesInitialLibraryFromDesktop()
    {
        // Names are given out of order and a text file sits beside them: the library comes out
        // sorted, a before b, without the text file.
        pictures(QStringLiteral("home/Desktop"), {"b.png", "a.jpg"});
        test::WriteBytes(desktop() + QStringLiteral("notes.txt"), "x");
        auto w = start();
        const QStringList expected = {desktop() + QStringLiteral("a.jpg"),
                                      desktop() + QStringLiteral("b.png")};
        QCOMPARE(files(library(w.get())), expected);
        QCOMPARE(files(photos(w.get())), expected);
        // The list file holds one UTF-8 path per line, each line ended by CRLF, the last one
        // included.
        QCOMPARE(test::ReadBytes(libraries() + QStringLiteral("InitialLib.lst")),
                 (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        QCOMPARE(librariesBox(w.get())->count(), 1);
        QCOMPARE(librariesBox(w.get())->itemText(0), QStringLiteral("InitialLib"));
        const QStringList log = logTexts();
        // chopped(1) drops the trailing '/', since the log names the folder without it.
        QVERIFY(log.contains(QStringLiteral("Folder added to collage: ") + desktop().chopped(1)));
        QVERIFY(log.contains(QStringLiteral("Amount of collage images: 2")));
        // Finding the libraries must be logged before the application reports it is ready.
        QVERIFY(log.indexOf(QStringLiteral("Libraries found: 1")) <
                log.indexOf(QStringLiteral("Application ready")));

        // A second start finds the library and leaves the picture library empty.
        w.reset();
        ActivityLog::instance().clear();
        w = start();
        QCOMPARE(library(w.get())->count(), 0);
        QVERIFY(logTexts().contains(QStringLiteral("Libraries found: 1")));
    }

    void defaultLibraryWithMissingFilesOpensAtActivation()
    {
        const QString dir = pictures(QStringLiteral("pics"), {});
        QStringList lines;
        // 25 lines are written, but every fifth file (4, 9, 14, 19, 24) is never created, so 20 of
        // them exist.
        for (int i = 0; i < 25; ++i) {
            const QString name = QStringLiteral("photo %1.jpg").arg(i);
            if (i % 5 != 4)
                pictures(QStringLiteral("pics"), {name});
            lines << dir + name;
        }
        QDir().mkpath(libraries());
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("Default 25.lst"),
                                 (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()));
        auto w = start();
        // Nothing is loaded before the window is shown; the default library opens once start-up
        // completes after show.
        QCOMPARE(library(w.get())->count(), 0);
        w->show();
        QTRY_VERIFY(w->startupDone());
        // The views hold only the 20 files that exist, while the number bar and Label10 count all
        // 25 lines.
        QCOMPARE(library(w.get())->count(), 20);
        QCOMPARE(photos(w.get())->count(), 20);
        // The photos view captions drop the extension; the library view keeps it.
        QCOMPARE(photos(w.get())->caption(0), QStringLiteral("photo 0"));
        QCOMPARE(library(w.get())->caption(0), QStringLiteral("photo 0.jpg"));
        QCOMPARE(numberBar(w.get())->maximum(), 25);
        QCOMPARE(numberBar(w.get())->value(), 25);
        QCOMPARE(text(w.get(), "Label10"), QStringLiteral("25/25"));
        // The language file's text loses its trailing blank; the separator follows it all the same.
        QVERIFY(logTexts().contains(iact(27) + QStringLiteral(": Default 25")));
        // The thumbnails come in afterwards, off the user-interface thread, once the list is in sight.
        QVERIFY(!library(w.get())->thumbnailLoaded(0));
        // Showing the library page puts the list in sight; QTRY then waits for the background
        // loading.
        w->SelectPage(TForm1::LibMgtPage);
        QTRY_VERIFY(library(w.get())->thumbnailLoaded(0));
        QCOMPARE(library(w.get())->imageSize(0), QSize(30, 20));
    }

    void openingReadsUtf16AndSavedTwiceOpensSecondFile()
    {
        const QString dir = pictures(QStringLiteral("Fotos ü"), {"één.jpg", "zwei.png"});
        QDir().mkpath(libraries());
        // The list is written in UTF-16LE with a byte-order mark, and must be read with its
        // accented names intact.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QString text = dir + QStringLiteral("één.jpg\r\n") + dir + QStringLiteral("zwei.png\r\n");
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("Reise.lst"), utf16.encode(text)));
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("Other.lst"), QByteArray()));
        auto w = start();
        QComboBox *box = librariesBox(w.get());
        // The empty Other library is opened first, so choosing Reise afterwards is a change of
        // entry.
        choose(box, QStringLiteral("Other"));
        QCOMPARE(library(w.get())->count(), 0);
        choose(box, QStringLiteral("Reise"));
        QCOMPARE(files(library(w.get())),
                 (QStringList{dir + QStringLiteral("één.jpg"), dir + QStringLiteral("zwei.png")}));

        // Saved twice under one name: listed twice, one file holding the second content.
        prompts_->texts = {QStringLiteral("Trip"), QStringLiteral("Trip")};
        press(w.get(), "SaveLibBtn");
        // Removing the first picture between the saves makes the second file differ: it holds
        // zwei.png alone.
        library(w.get())->removeAt(0);
        press(w.get(), "SaveLibBtn");
        // Trip appears twice as the last two entries, the newer one current.
        QCOMPARE(box->findText(QStringLiteral("Trip")), box->count() - 2);
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("Trip"));
        QCOMPARE(box->currentIndex(), box->count() - 1);
        QCOMPARE(library(w.get())->count(), 1); // selecting the new entry did not reopen it
        // The saved file is UTF-8 even though the library was read from UTF-16.
        QCOMPARE(test::ReadBytes(libraries() + QStringLiteral("Trip.lst")),
                 (dir + QStringLiteral("zwei.png\r\n")).toUtf8());
        QVERIFY(logTexts().contains(QStringLiteral("Library \"Trip\" has successfully been saved")));
        QCOMPARE(prompts_->asked.last().text, QStringLiteral("Library name"));
        // The earlier Trip entry names the same file, so opening it gives the second save's
        // content.
        choose(box, box->count() - 2);
        QCOMPARE(files(library(w.get())), QStringList{dir + QStringLiteral("zwei.png")});
    }

    // At start the box shows the first saved library without opening it; choosing
    // that very entry from the list opens it, and choosing it again reads it again.
    void choosingTheShownLibraryOpensIt()
    {
        const QString dir = pictures(QStringLiteral("trip"), {"a.jpg", "b.jpg"});
        QDir().mkpath(libraries());
        QVERIFY(test::WriteBytes(
            libraries() + QStringLiteral("Trip.lst"),
            (dir + QStringLiteral("a.jpg\r\n") + dir + QStringLiteral("b.jpg\r\n")).toUtf8()));
        auto w = start();
        w->show();
        QTRY_VERIFY(w->startupDone());
        QComboBox *box = librariesBox(w.get());
        // The box shows the first saved library but the picture library is still empty.
        QCOMPARE(box->currentText(), QStringLiteral("Trip"));
        QCOMPARE(library(w.get())->count(), 0);
        choose(box, QStringLiteral("Trip"));
        QCOMPARE(files(library(w.get())),
                 (QStringList{dir + QStringLiteral("a.jpg"), dir + QStringLiteral("b.jpg")}));
        QCOMPARE(photos(w.get())->count(), 2);
        // The last log line is language text 27 followed by the library's name.
        QCOMPARE(logTexts().last(), iact(27) + QStringLiteral(": Trip"));

        // The list file changed on disk: choosing the entry shown reads it again.
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("Trip.lst"),
                                 (dir + QStringLiteral("b.jpg\r\n")).toUtf8()));
        choose(box, QStringLiteral("Trip"));
        QCOMPARE(files(library(w.get())), QStringList{dir + QStringLiteral("b.jpg")});
    }

    void invalidNameFailsAndStaysListed()
    {
        auto w = start();
        // A name containing '/' cannot be saved as a file, yet it is listed; the warning ends with
        // a reason in parentheses and no folder "a" appears.
        prompts_->texts = {QStringLiteral("a/b")};
        press(w.get(), "SaveLibBtn");
        QComboBox *box = librariesBox(w.get());
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("a/b"));
        const QStringList log = logTexts();
        QVERIFY2(log.last().startsWith(QStringLiteral("Warning: new library \"a/b\" could not be saved (")),
                 qPrintable(log.last()));
        QVERIFY(log.last().endsWith(QLatin1Char(')')));
        QVERIFY(!QFileInfo::exists(libraries() + QStringLiteral("a")));
    }

    void removingLibraryKeepsPictures()
    {
        pictures(QStringLiteral("home/Desktop"), {"a.jpg", "b.jpg"});
        auto w = start();
        QCOMPARE(library(w.get())->count(), 2);
        // The first removal is declined, so the file stays; the second is confirmed and deletes
        // it.
        prompts_->answers = {Answer::No, Answer::Yes};
        press(w.get(), "RomLibBtn");
        QVERIFY(QFileInfo::exists(libraries() + QStringLiteral("InitialLib.lst")));
        press(w.get(), "RomLibBtn");
        QCOMPARE(prompts_->asked.last().text,
                 QStringLiteral("Do you want to remove and delete library \"InitialLib\"? "));
        QVERIFY(!QFileInfo::exists(libraries() + QStringLiteral("InitialLib.lst")));
        QCOMPARE(librariesBox(w.get())->count(), 0);
        // The library list is gone from the box, but the pictures already in the library stay.
        QCOMPARE(library(w.get())->count(), 2);
    }

    void sameFolderTwiceKeepsEachFileOnce()
    {
        auto w = start();
        // x.txt is no picture, so the folder holds three.
        const QString dir = pictures(QStringLiteral("trip"), {"1.jpg", "2.jpg", "3.png", "x.txt"});
        browse(w.get(), dir);
        // Adding the same folder twice must still leave three pictures, not six.
        press(w.get(), "AddfolderBtn");
        press(w.get(), "AddfolderBtn");
        checkCounters(w.get(), 3);
        QCOMPARE(photos(w.get())->count(), 3);
        QCOMPARE(logTexts().last(), QStringLiteral("Amount of collage images: 3"));
        QVERIFY(logTexts().contains(QStringLiteral("Folder added to collage: ") + dir.chopped(1)));
    }

    // The controller is built without a main window: a bare widget tree with the two pages and a
    // list named MultiPhoto, plus a readiness callback.
    void duplicatesStayDuringStartup()
    {
        const QString dir = pictures(QStringLiteral("start"), {"1.jpg", "2.jpg"});
        QWidget root;
        new AddPage(&root);
        new LibMgtPage(&root);
        (new ThumbnailList(&root))->setObjectName(QStringLiteral("MultiPhoto"));
        LibraryState state;
        Folders folders;
        folders.DesktopFolder = dir;
        bool ready = false;
        // The callback reads ready by reference, so setting it later changes how the next
        // AddFolder behaves.
        LibraryController ctl(&root, state, folders, [&] { return ready; });
        ctl.AddFolder();
        ctl.AddFolder();
        // While not ready, both adds are kept in full, duplicates included: 4 in each view and
        // available.
        QCOMPARE(ctl.libraryView()->count(), 4);
        QCOMPARE(ctl.photosView()->count(), 4);
        QCOMPARE(state.AvailableCount, 4);
        ready = true;
        // Once ready, a further add leaves each file listed once and the use count at 2.
        ctl.AddFolder();
        QCOMPARE(files(ctl.libraryView()), (QStringList{dir + "1.jpg", dir + "2.jpg"}));
        QCOMPARE(state.UseCount, 2);
    }

    void addFileFollowsSelection()
    {
        auto w = start();
        const QString dir = pictures(QStringLiteral("sel"), {"1.jpg", "2.jpg"});
        // A sub-folder beside the two pictures gives the details view three rows.
        QDir().mkpath(dir + QStringLiteral("folder"));
        browse(w.get(), dir);
        // With nothing selected, the log line carries an empty name and the counters stay at 0.
        press(w.get(), "AddfileBtn");
        QVERIFY(logTexts().contains(QStringLiteral("File added to collage: ")));
        checkCounters(w.get(), 0);

        // Selected folders add nothing.
        auto *details = w->findChild<QTreeView *>(QStringLiteral("ExplorerDetails"));
        // Waits until the folder model has listed all three rows before selecting them.
        QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 3);
        details->selectAll();
        press(w.get(), "AddfileBtn");
        QStringList added = files(library(w.get()));
        // Sorted because the order in which the selection adds files is not fixed.
        added.sort();
        QCOMPARE(added, (QStringList{dir + "1.jpg", dir + "2.jpg"}));
        QCOMPARE(files(photos(w.get())), files(library(w.get())));
        const QStringList log = logTexts();
        QVERIFY(std::any_of(log.begin(), log.end(), [&](const QString &l) {
            return l.startsWith(QStringLiteral("File added to collage: ") + dir);
        }));
        checkCounters(w.get(), 2);
    }

    void removeFolderTakesOnlyItsOwnFiles()
    {
        auto w = start();
        // Both folders hold a 1.jpg, so removal must go by folder and not by file name.
        const QString a = pictures(QStringLiteral("A"), {"1.jpg", "2.jpg"});
        const QString b = pictures(QStringLiteral("B"), {"1.jpg"});
        browse(w.get(), a);
        press(w.get(), "AddfolderBtn");
        browse(w.get(), b);
        press(w.get(), "AddfolderBtn");
        browse(w.get(), a);
        press(w.get(), "RemovefolderBtn");
        QCOMPARE(files(library(w.get())), QStringList{b + "1.jpg"});
        QCOMPARE(files(photos(w.get())), QStringList{b + "1.jpg"});
        checkCounters(w.get(), 1);
    }

    void replaceAllWithEmptyFolder()
    {
        auto w = start();
        const QString full = pictures(QStringLiteral("full"), {"1.jpg", "2.jpg"});
        const QString empty = pictures(QStringLiteral("empty"), {});
        browse(w.get(), full);
        // Replacing with a folder of pictures and then with an empty one must empty the library
        // and the photos view.
        press(w.get(), "ReplaceallBtn");
        checkCounters(w.get(), 2);
        browse(w.get(), empty);
        press(w.get(), "ReplaceallBtn");
        checkCounters(w.get(), 0);
        QCOMPARE(photos(w.get())->count(), 0);
        QVERIFY(logTexts().contains(QStringLiteral("All images replaced with: ") + empty.chopped(1)));
    }

    void randomSelectOnOnePicture()
    {
        auto w = start();
        const QString dir = pictures(QStringLiteral("one"), {"only.jpg"});
        browse(w.get(), dir);
        // With one picture in the folder, the random pick must take it.
        press(w.get(), "RandomBtn");
        QCOMPARE(files(library(w.get())), QStringList{dir + "only.jpg"});
        checkCounters(w.get(), 1);
        QVERIFY(logTexts().contains(QStringLiteral("File added to collage: ") + dir + "only.jpg"));
    }

    void dropReplacesLibraryOnly()
    {
        auto w = start();
        // The drop mixes plain and upper-case extensions, a folder with a dot in its name, an
        // empty file named like a picture, and a whole folder.
        const QString dir = pictures(QStringLiteral("drop"), {"a.jpg", "UPPER.JPG"});
        pictures(QStringLiteral("drop/Trip.2020"), {"in.jpg"});
        const QString album = pictures(QStringLiteral("drop/album"), {"x.png", "y.JPG"});
        test::WriteBytes(dir + QStringLiteral("broken.jpg"), {});
        browse(w.get(), album);
        press(w.get(), "AddfolderBtn");
        // The number bar is set to 1 before the drop; afterwards its value stays 1 while its
        // maximum becomes 3.
        numberBar(w.get())->setValue(1);

        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p :
             {dir + "a.jpg", dir + "UPPER.JPG", dir + "Trip.2020", dir + "broken.jpg", album})
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        // The drop goes where the drag entered and was accepted.
        QWidget *target = library(w.get())->viewport();
        // The drag enter must be accepted, or the drop that follows would not be taken.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);

        // Of the dropped items only a.jpg and the album's two pictures end up in the library, with
        // one warning shown for an unsupported file.
        QCOMPARE(files(library(w.get())), (QStringList{dir + "a.jpg", album + "x.png", album + "y.JPG"}));
        QCOMPARE(prompts_->asked.size(), 1);
        QCOMPARE(prompts_->asked[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->asked[0].text, QStringLiteral("Unsupported image file"));
        // The photos view keeps what it held before the drop.
        QCOMPARE(files(photos(w.get())), (QStringList{album + "x.png", album + "y.JPG"}));
        QCOMPARE(numberBar(w.get())->maximum(), 3);
        QCOMPARE(numberBar(w.get())->value(), 1);
        QCOMPARE(text(w.get(), "Label10"), QStringLiteral("3/3"));
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 3"));
    }

    void deleteImageAndDetails()
    {
        auto w = start();
        const QString dir = pictures(QStringLiteral("del"), {"a.png", "b.jpg", "c.jpg"});
        browse(w.get(), dir);
        press(w.get(), "AddfolderBtn");
        ThumbnailList *lib = library(w.get());

        // The file was just made, so the date shown is today's.
        lib->setSelectedIndex(0);
        QCOMPARE(text(w.get(), "Label1"), QStringLiteral("Name: a.png"));
        QCOMPARE(text(w.get(), "Label3"), QStringLiteral("Size in pixels: 30 x 20"));
        QCOMPARE(text(w.get(), "Label12"),
                 QStringLiteral("Date: ") +
                     QLocale().toString(QDate::currentDate(), QStringLiteral("dd MMM yyyy")));
        QVERIFY(w->findChild<QWidget *>("CBUseVideo")->isHidden());
        // A picture that records when it was taken shows that date instead of the file's.
        QVERIFY(test::WriteExif(dir + "c.jpg", QStringLiteral("2021:07:04 10:20:30")));
        lib->setSelectedIndex(2);
        QCOMPARE(text(w.get(), "Label12"),
                 QStringLiteral("Date: ") + QLocale().toString(QDate(2021, 7, 4), QStringLiteral("dd MMM yyyy")));

        // Deleting b.jpg shrinks the library and counters to 2, while the photos view keeps all
        // three.
        lib->setSelectedIndex(1);
        w->findChild<QAction *>(QStringLiteral("Deleteimg1"))->trigger();
        QCOMPARE(files(lib), (QStringList{dir + "a.png", dir + "c.jpg"}));
        QCOMPARE(photos(w.get())->count(), 3);
        QCOMPARE(numberBar(w.get())->maximum(), 2);
        QCOMPARE(numberBar(w.get())->value(), 2);
        QCOMPARE(text(w.get(), "Label10"), QStringLiteral("2/2"));
        QCOMPARE(w->statusLine()->panelText(1), QStringLiteral("Images: 2"));

        // Nothing selected: nothing goes.
        lib->setSelectedIndex(-1);
        w->findChild<QAction *>(QStringLiteral("Deleteimg1"))->trigger();
        QCOMPARE(lib->count(), 2);
    }

    void changedLibraryIsNotReplacedWithoutAsking()
    {
        const QString dir = pictures(QStringLiteral("lib"), {"a.jpg", "b.jpg", "c.jpg"});
        QDir().mkpath(libraries());
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("A.lst"), (dir + QStringLiteral("a.jpg\r\n")).toUtf8()));
        QVERIFY(test::WriteBytes(libraries() + QStringLiteral("B.lst"), (dir + QStringLiteral("b.jpg\r\n")).toUtf8()));
        auto w = start();
        QComboBox *box = librariesBox(w.get());
        choose(box, QStringLiteral("A"));
        const int asked = int(prompts_->asked.size());
        // Moving from the unchanged library A to B asks nothing.
        choose(box, QStringLiteral("B")); // unchanged: no question
        QCOMPARE(int(prompts_->asked.size()), asked);
        QCOMPARE(files(library(w.get())), QStringList{dir + QStringLiteral("b.jpg")});

        browse(w.get(), dir);
        // Adding the folder changes the library to three pictures.
        press(w.get(), "AddfolderBtn");
        const QStringList changed = files(library(w.get()));
        QCOMPARE(changed.size(), 3);

        // Cancel: the changed library stays, and so does the entry shown.
        prompts_->answers = {Answer::Cancel};
        choose(box, QStringLiteral("A"));
        QCOMPARE(prompts_->asked.last().kind, QStringLiteral("question"));
        QCOMPARE(prompts_->asked.last().text, iact(179));
        QVERIFY(prompts_->asked.last().withCancel);
        QCOMPARE(files(library(w.get())), changed);
        QCOMPARE(box->currentText(), QStringLiteral("B"));

        // Yes: saved under a new name first, then the chosen one opens.
        prompts_->answers = {Answer::Yes};
        prompts_->texts = {QStringLiteral("Kept")};
        choose(box, QStringLiteral("A"));
        QCOMPARE(files(library(w.get())), QStringList{dir + QStringLiteral("a.jpg")});
        QCOMPARE(box->currentText(), QStringLiteral("A"));
        QCOMPARE(test::ReadBytes(libraries() + QStringLiteral("Kept.lst")),
                 (changed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

        // No: the changes go.
        press(w.get(), "AddfolderBtn");
        prompts_->answers = {Answer::No};
        choose(box, QStringLiteral("B"));
        QCOMPARE(files(library(w.get())), QStringList{dir + QStringLiteral("b.jpg")});
    }

    void explorerTreeShowsTheChosenFolder()
    {
        auto w = start();
        // Shown at a fixed size so the tree is visible and has room for its rows.
        w->resize(1051, 654);
        w->show();
        w->SelectPage(TForm1::AddPage);
        // A folder four levels down, so the tree has to open several levels to show it.
        const QString deep = pictures(QStringLiteral("x/y/z/deep"), {"p.jpg"});
        browse(w.get(), deep);
        auto *tree = w->findChild<QTreeView *>(QStringLiteral("ExplorerTree"));
        QVERIFY(tree && tree->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(tree->currentIndex().isValid() &&
                                     tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()).center()),
                                 5000);
        QCOMPARE(QDir(tree->model()->data(tree->currentIndex(), QFileSystemModel::FilePathRole).toString()),
                 QDir(deep));
    }

    void explorerFolderAndThumbnailSize()
    {
        auto w = start();
        const QString dir = pictures(QStringLiteral("seen"), {"1.jpg", "2.jpg"});
        QDir().mkpath(dir + QStringLiteral("sub"));
        // Files whose names pass the mask but that hold no picture.
        QVERIFY(test::WriteBytes(dir + QStringLiteral("0 broken.jpg"), QByteArray("not a picture at all")));
        QVERIFY(test::WriteBytes(dir + QStringLiteral("3 empty.png"), QByteArray()));
        auto *ctl = w->libraryController();
        QSignalSpy preview(ctl, &LibraryController::previewRequested);
        browse(w.get(), dir);
        QCOMPARE(w->folders().PictureFolder, dir);
        // The sub-folder and the broken files are listed, but they are no pictures:
        // neither counted nor previewed.
        QCOMPARE(text(w.get(), "Label4"), QStringLiteral("2 Pictures"));
        // The broken file named "0 broken.jpg" sorts first yet is skipped, so the one preview asks
        // for 1.jpg with a count of 2.
        QCOMPARE(preview.size(), 1);
        QCOMPARE(preview[0][0].toString(), dir + QStringLiteral("1.jpg"));
        QCOMPARE(preview[0][1].toInt(), 2);

        // A folder holding only a sub-folder: no pictures, nothing to preview.
        const QString onlySub = pictures(QStringLiteral("nothing"), {});
        QDir().mkpath(onlySub + QStringLiteral("inner"));
        browse(w.get(), onlySub);
        QCOMPARE(text(w.get(), "Label4"), QStringLiteral("0 Pictures"));
        // A folder without pictures adds no preview request, so the count stays at 1.
        QCOMPARE(preview.size(), 1);

        // The slider value goes straight to the library view's thumbnail size.
        w->findChild<QSlider *>(QStringLiteral("LibThumbSize"))->setValue(222);
        QCOMPARE(library(w.get())->thumbSize(), 222);

        // The thumbnail button toggles the explorer between its two views, starting from the
        // details view.
        QVERIFY(!ctl->explorer()->thumbnailView());
        press(w.get(), "ThumbBtn");
        QVERIFY(ctl->explorer()->thumbnailView());
        press(w.get(), "ThumbBtn");
        QVERIFY(!ctl->explorer()->thumbnailView());
    }
};

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
