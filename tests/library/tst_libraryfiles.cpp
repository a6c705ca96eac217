// Saved-library files, folder reading, the path tests and the shared list steps, against real
// files in a temporary folder.

#include "../support/TestFiles.h"

#include "library/FolderListing.h"
#include "library/LibraryFiles.h"
#include "library/LibraryOperations.h"
#include "library/LibraryState.h"
#include "library/PictureDetails.h"

#include <QDir>
#include <QImage>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

namespace {

// A list the operations can work on without widgets.
class PlainList final : public PictureList {
public:
    // Parallel lists: entry i of paths belongs with entry i of captions, and append and removeAt
    // change both together so they stay the same length.
    QStringList paths, captions;
    int count() const override { return int(paths.size()); }
    QString fileName(int i) const override { return paths.value(i); }
    void append(const QString &p, const QString &c) override
    {
        paths << p;
        captions << c;
    }
    void removeAt(int i) override
    {
        // An index outside the list is ignored rather than asserted, so an operation may ask a
        // shorter list to drop an index it does not have.
        if (i < 0 || i >= count())
            return;
        paths.removeAt(i);
        captions.removeAt(i);
    }
    void clear() override { paths.clear(), captions.clear(); }
    QString caption(int i) const override { return captions.value(i); }
    void setCaption(int i, const QString &c) override { captions[i] = c; }
};

// WriteBom puts a byte-order mark before the text, so the reader sees UTF-16 bytes exactly as a
// file saved with a mark would look, in the chosen byte order.
QByteArray Utf16(const QString &text, QStringConverter::Encoding e)
{
    QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
    return enc.encode(text);
}

} // namespace

class TestLibraryFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // One temporary folder is shared by all slots, so each test uses its own file names; the
    // trailing slash lets tests append a file name directly, as the library calls expect.
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

private slots:
    // The writer adds ".lst" to the name, stores UTF-8 with no byte-order mark, and ends every
    // line, the last one included, with CR LF; reading the file back must give the same list.
    void writeUsesCrLfWithoutBom()
    {
        const QStringList lines = {QStringLiteral("/pics/a b.jpg"), QStringLiteral("/pics/Ärger ü.png")};
        QString error;
        QVERIFY(WriteLibraryList(folder(), QStringLiteral("Ferien 2020"), lines, &error));
        const QByteArray bytes = test::ReadBytes(folder() + QStringLiteral("Ferien 2020.lst"));
        QCOMPARE(bytes, QStringLiteral("/pics/a b.jpg\r\n/pics/Ärger ü.png\r\n").toUtf8());
        QStringList back;
        QVERIFY(ReadLibraryList(folder() + QStringLiteral("Ferien 2020.lst"), &back, &error));
        QCOMPARE(back, lines);
    }

    // The rows cover byte-order-mark detection, non-UTF-8 bytes, plain LF endings, a last line
    // with no terminator, kept empty lines, and a zero-byte file that still reads successfully as
    // an empty list.
    void readHonoursEncodingAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QString text = QStringLiteral("/p/é 1.jpg\r\n/p/2.jpg\r\n");
        const QStringList two = {QStringLiteral("/p/é 1.jpg"), QStringLiteral("/p/2.jpg")};
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << two;
        QTest::newRow("utf-16 le bom") << Utf16(text, QStringConverter::Utf16LE) << two;
        QTest::newRow("utf-16 be bom") << Utf16(text, QStringConverter::Utf16BE) << two;
        // A lone 0xE9 byte is not valid UTF-8, yet it must come back as "é", so without a mark the
        // reader has to handle this single-byte code page.
        QTest::newRow("windows-1252") << QByteArray("/p/\xE9 1.jpg\r\n/p/2.jpg\r\n") << two;
        QTest::newRow("lf and no last terminator")
            << QByteArray("/p/a.jpg\n/p/b.jpg") << QStringList{"/p/a.jpg", "/p/b.jpg"};
        // An empty line between entries is kept as an empty entry, while the final CR LF does not
        // add an empty last entry.
        QTest::newRow("empty line in the middle counts")
            << QByteArray("/p/a.jpg\r\n\r\n/p/b.jpg\r\n") << QStringList{"/p/a.jpg", "", "/p/b.jpg"};
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void readHonoursEncodingAndLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = folder() + QStringLiteral("read.lst");
        QVERIFY(test::WriteBytes(path, bytes));
        QStringList got;
        QString error;
        QVERIFY(ReadLibraryList(path, &got, &error));
        QCOMPARE(got, lines);
    }

    // On failure the output list is emptied even though it held "stale", and an error text is set;
    // a folder whose name ends in ".lst" is refused just like a missing file.
    void readRefusesWhatIsNoList()
    {
        QStringList got{"stale"};
        QString error;
        QVERIFY(!ReadLibraryList(folder() + QStringLiteral("none.lst"), &got, &error));
        QVERIFY(got.isEmpty());
        QVERIFY(!error.isEmpty());
        QDir().mkpath(folder() + QStringLiteral("folder.lst"));
        QVERIFY(!ReadLibraryList(folder() + QStringLiteral("folder.lst"), &got, &error));

        // Binary content reads as whatever lines it holds, without harm.
        QByteArray junk(4096, '\0');
        // Because 131 is odd, the values of i*131+7 modulo 256 run through every byte value in
        // each 256 steps, so the 4096 bytes hold NUL, CR and LF sixteen times each.
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 131 + 7) & 0xff);
        QVERIFY(test::WriteBytes(folder() + QStringLiteral("junk.lst"), junk));
        QVERIFY(ReadLibraryList(folder() + QStringLiteral("junk.lst"), &got, &error));
        QVERIFY(!got.isEmpty());
    }

    // The rows are an empty name, dot names, a name with a separator, one that climbs out of the
    // folder, and one with an embedded NUL.
    void invalidNamesFailWithoutWriting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("escape") << QStringLiteral("../outside");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    }
    // The list folder is "sub" inside a fresh temporary folder, so a name like "../outside" that
    // escaped would leave a file in the parent; both folders are checked to be empty.
    void invalidNamesFailWithoutWriting()
    {
        QFETCH(QString, name);
        QTemporaryDir libs;
        QDir().mkpath(libs.filePath(QStringLiteral("sub")));
        QString error;
        QVERIFY(!WriteLibraryList(libs.path() + QStringLiteral("/sub/"), name, {QStringLiteral("/x.jpg")},
                                  &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(libs.filePath(QStringLiteral("sub")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                     .size(),
                 0);
        QCOMPARE(QDir(libs.path()).entryList(QDir::Files).size(), 0);
    }

    // Only regular files ending in ".lst" count, and names come back without that suffix; the
    // folder "Folder.lst" and "notes.txt" are left out. The result is sorted because the test does
    // not rely on its order.
    void listsNamesOfRegularListFiles()
    {
        QTemporaryDir libs;
        const QString f = libs.path() + QLatin1Char('/');
        QVERIFY(WriteLibraryList(f, QStringLiteral("One"), {}, nullptr));
        QVERIFY(WriteLibraryList(f, QStringLiteral("Two words"), {}, nullptr));
        QDir().mkpath(f + QStringLiteral("Folder.lst"));
        test::WriteBytes(f + QStringLiteral("notes.txt"), "x");
        QStringList names = ListLibraryNames(f);
        names.sort();
        QCOMPARE(names, (QStringList{"One", "Two words"}));

        QString error;
        QVERIFY(DeleteLibraryList(f, QStringLiteral("One"), &error));
        // Deleting a list that no longer exists still returns true.
        QVERIFY(DeleteLibraryList(f, QStringLiteral("One"), &error)); // already gone: no error
        QCOMPARE(ListLibraryNames(f), QStringList{"Two words"});
    }

    // FolderFiles keeps files with accepted extensions in any letter case, skips hidden files,
    // text files and folders, does not go into "Zoo", and orders numbers by value, so img2 comes
    // before img10.
    void foldersReadFlatInExplorerOrder()
    {
        QTemporaryDir d;
        const QString f = d.path() + QLatin1Char('/');
        for (const char *name : {"img10.jpg", "img2.JPG", "b.png", "a.txt", ".hidden.jpg", "c.mp4", "d.Tiff"})
            test::WriteBytes(f + QString::fromLatin1(name), "x");
        QDir().mkpath(f + QStringLiteral("Zoo"));
        QDir().mkpath(f + QStringLiteral("album.jpg")); // a folder, whatever its name
        test::WriteBytes(f + QStringLiteral("Zoo/inside.jpg"), "x");

        QStringList names;
        for (const QString &p : FolderFiles(f, AcceptedExtensionList()))
            names << QFileInfo(p).fileName();
        QCOMPARE(names, (QStringList{"b.png", "c.mp4", "d.Tiff", "img2.JPG", "img10.jpg"}));

        names.clear();
        // ExplorerItems puts folders before files, even a folder named "album.jpg", and orders
        // "album.jpg" before "Zoo" regardless of case.
        for (const QString &p : ExplorerItems(f))
            names << QFileInfo(p).fileName();
        QCOMPARE(names,
                 (QStringList{"album.jpg", "Zoo", "b.png", "c.mp4", "d.Tiff", "img2.JPG", "img10.jpg"}));
        // A folder that does not exist gives an empty list rather than an error.
        QVERIFY(FolderFiles(f + QStringLiteral("missing"), AcceptedExtensionList()).isEmpty());
    }

    // The drop filter accepts only lower-case extensions, while the video test ignores case; the
    // extension is taken from the last path part, so "/p.q/name" has none.
    void dropFilterAndVideoTest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("dropAccepted");
        QTest::addColumn<bool>("video");
        QTest::newRow("jpg") << "/p/a.jpg" << true << false;
        QTest::newRow("upper-case JPG") << "/p/a.JPG" << false << false;
        QTest::newRow("tiff") << "/p/a.tiff" << true << false;
        QTest::newRow("folder with a dot") << "/p/Trip.2020" << false << false;
        QTest::newRow("same, trailing slash") << "/p/Trip.2020/" << false << false;
        QTest::newRow("text") << "/p/a.txt" << false << false;
        QTest::newRow("mp4") << "/p/clip.mp4" << true << true;
        QTest::newRow("avi") << "/p/clip.avi" << true << true;
        QTest::newRow("mov") << "/p/clip.mov" << true << true;
        QTest::newRow("upper-case MOV is a video all the same") << "/p/PHONE.MOV" << false << true;
        QTest::newRow("upper-case MP4 too") << "/p/CLIP.MP4" << false << true;
        QTest::newRow("mixed-case Avi too") << "/p/clip.Avi" << false << true;
        QTest::newRow("upper-case JPG is no video") << "/p/IMG.JPG" << false << false;
        QTest::newRow("dot in folder only") << "/p.q/name" << false << false;
    }
    void dropFilterAndVideoTest()
    {
        QFETCH(QString, path);
        QFETCH(bool, dropAccepted);
        QFETCH(bool, video);
        QCOMPARE(PassesDropFilter(path), dropAccepted);
        QCOMPARE(IsVideoPath(path), video);
        // IsVideoPath and LibraryState::IsVideoFile must agree on every row.
        QCOMPARE(LibraryState::IsVideoFile(path), video);
    }

    void duplicatesKeepFirstInBothLists()
    {
        PlainList lib, photos;
        for (const char *p : {"/a.jpg", "/b.jpg", "/a.jpg", "/A.jpg", "/b.jpg", "/c.jpg", "/a.jpg"})
            lib.append(QString::fromLatin1(p), QString());
        for (int i = 0; i < 5; ++i) // the gallery lags behind after a drop
            photos.append(lib.paths[i], QString::number(i));
        // Paths compare with case, so "/A.jpg" stays. In lib (a, b, a, A, b, c, a) indices 2, 4
        // and 6 go, which gives 3. photos has only the first five entries, so it loses indices 2
        // and 4 and keeps captions 0, 1 and 3.
        QCOMPARE(RemoveDuplicateEntries(lib, photos), 3);
        QCOMPARE(lib.paths, (QStringList{"/a.jpg", "/b.jpg", "/A.jpg", "/c.jpg"}));
        QCOMPARE(photos.captions, (QStringList{"0", "1", "3"}));
    }

    void removeMatchingTakesOneEntryPerItem()
    {
        PlainList lib, photos;
        for (const char *p : {"/f/a.jpg", "/g/a.jpg", "/f/a.jpg", "/f/b.jpg"}) {
            lib.append(QString::fromLatin1(p), QString());
            photos.append(QString::fromLatin1(p), QString());
        }
        // Each item removes just the first matching entry: "/f/a.jpg" takes index 0 and leaves the
        // later copy, "/f/b.jpg" goes, and "/f/sub" and "/f/c.jpg" match nothing, which gives 2.
        // photos is trimmed in step with lib.
        QCOMPARE(RemoveMatchingEntries(lib, photos, {"/f/a.jpg", "/f/b.jpg", "/f/sub", "/f/c.jpg"}), 2);
        QCOMPARE(lib.paths, (QStringList{"/g/a.jpg", "/f/a.jpg"}));
        QCOMPARE(photos.paths, lib.paths);
    }

    void addStepSkipsWhatIsNoFile()
    {
        QTemporaryDir d;
        const QString pic = d.filePath(QStringLiteral("x y.png"));
        // QImage::save picks PNG from the ".png" suffix, so the file is a real decodable picture.
        QImage(4, 4, QImage::Format_RGB32).save(pic);
        PlainList lib;
        // Only an existing file is appended, with its full file name as caption; a folder and a
        // missing path are refused and leave the list unchanged.
        QVERIFY(AddPictureFile(lib, pic));
        QVERIFY(!AddPictureFile(lib, d.path()));
        QVERIFY(!AddPictureFile(lib, d.filePath(QStringLiteral("gone.jpg"))));
        QCOMPARE(lib.paths, QStringList{pic});
        QCOMPARE(lib.captions, QStringList{"x y.png"});
        // ShortCaption drops the extension from the file name, and for "/p/a.b" the test expects
        // an empty string.
        QCOMPARE(ShortCaption(pic), QStringLiteral("x y"));
        QCOMPARE(ShortCaption(QStringLiteral("/p/a.b")), QString());
    }

    void detailsOfAPicture()
    {
        QTemporaryDir d;
        const QString pic = d.filePath(QStringLiteral("p.png"));
        QImage(30, 20, QImage::Format_RGB32).save(pic);
        // The size comes from the file header and must match the 30 by 20 image that was saved.
        QCOMPARE(PictureSizeFromHeader(pic), QSize(30, 20));
        QVERIFY(IsDecodablePicture(pic));
        test::WriteBytes(d.filePath(QStringLiteral("empty.jpg")), {});
        // A zero-byte file and a folder both fail the decode test.
        QVERIFY(!IsDecodablePicture(d.filePath(QStringLiteral("empty.jpg"))));
        QVERIFY(!IsDecodablePicture(d.path()));
        // The file was just written, so its date formatted as "dd MMM yyyy" in English must equal
        // today's date in the same format; a missing file gives an empty string with the default
        // locale.
        const QString date = FileDateText(pic, QLocale(QLocale::English));
        QCOMPARE(date,
                 QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("dd MMM yyyy")));
        QCOMPARE(FileDateText(d.filePath(QStringLiteral("none"))), QString());
    }
};

// Runs all private slots as tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestLibraryFiles)
#include "tst_libraryfiles.moc"
