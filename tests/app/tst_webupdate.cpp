// The update check against a small HTTP server on 127.0.0.1 run by the test.

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/InfoWindow.h"
#include "app/WebUpdate.h"
#include "common/ActivityLog.h"
#include "common/UpdateInfo.h"
#include "settings/LanguageIO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// Serves fixed bodies by path; paths not in the map get no answer at all.
class TinyHttp : public QObject {
public:
    // Maps a request path as it appears in the request line, such as "/new.txt", to the exact
    // bytes sent back. Tests fill it before each check, and its entries carry over from one test
    // function to the next because the server lives as long as the test object.
    QMap<QString, QByteArray> bodies;
    // Listens on a loopback port chosen by the system; url() reads that port back with
    // serverPort().
    QTcpServer server;

    // Listening starts in the constructor, so the port is known before any test builds an address
    // from it.
    TinyHttp()
    {
        server.listen(QHostAddress::LocalHost);
        // Takes pending sockets in a loop, because one newConnection signal can stand for several
        // waiting connections.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // The socket is the context object of its own readyRead handler, so the connection
                // goes away with the socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Only the bytes that have arrived so far are read. The path is the second
                    // space-separated word, so "GET /new.txt HTTP/1.1" yields "/new.txt", and
                    // value(1) gives an empty path when the request has no space.
                    const QByteArray request = s->readAll();
                    const QString path = QString::fromLatin1(request.split(' ').value(1));
                    // Unknown paths, including an empty one, get neither an answer nor a close.
                    // The "/silent.txt" and "/nothing.txt" cases depend on this.
                    if (!bodies.contains(path))
                        return; // silence: the client must time out
                    const QByteArray body = bodies.value(path);
                    // Content-Length always equals the bytes actually sent, so a shortened or
                    // lengthened download is still a complete HTTP answer. It then differs only
                    // from the mxSize the page advertises.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Written data still pending is sent before the socket closes, so the whole
                    // body reaches the client.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
};

// Builds an update page of CRLF-ended key=value lines for the updater to parse. mxSha256 and
// mxSize are computed from payload, so serving other bytes at the download address produces a
// mismatch.
QByteArray Page(const QString &version, const QUrl &download, const QByteArray &payload, const QString &name)
{
    // The first arg() call fills %1 to %4 from strings in one pass; the second then fills the one
    // remaining placeholder, %5, with the byte count.
    return QStringLiteral("mxProduct=Montavigo\r\nmxVersion=%1\r\nmxDownload=%2\r\nmxClientSideName=%3\r\n"
                          "mxSha256=%4\r\nmxSize=%5\r\n")
        .arg(version, download.toString(), name,
             QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex()))
        .arg(payload.size())
        .toUtf8();
}

} // namespace

// TinyHttp and dir_ are shared by every test function, so served bodies and downloaded files
// accumulate between them. This is why each test uses its own file names.
class TestWebUpdate : public QObject {
    Q_OBJECT
    TinyHttp http_;
    // The folder every download in these tests is written into and checked in.
    QTemporaryDir dir_;
    // Set anew by init() before each test function; tests plan answers and typed texts on it and
    // read back what was asked.
    FakePrompts *prompts_ = nullptr;
    // 200009 bytes in all. Page() always advertises this size and hash, whatever bytes are
    // actually served.
    const QByteArray payload_ = QByteArray(200000, 'x') + "installer";

    struct Rig {
        // Declared before window so it is constructed first and destroyed last; the window is
        // given its address.
        WebUpdate updater;
        TForm2 window;
        QStringList opened;
        // temp is handed to the window; the tests pass dir_.path(), where downloads are expected
        // to land.
        Rig(const QString &temp) : window(&updater, temp)
        {
            updater.setOwnVersion(QStringLiteral("3.0.6.4"));
            updater.setAllowLoopbackHttp(true);
            updater.setTimeoutMs(800);
            // done(true) tells the updater the open worked, so a test reads opened to learn
            // whether a verified file would have been run.
            updater.setOpener([this](const QString &p, std::function<void(bool)> done) {
                opened << p;
                done(true);
            });
        }
        // Text of the window's QLabel with this object name.
        QString label(const char *name) { return window.findChild<QLabel *>(name)->text(); }
    };

private slots:
    // init() runs before each test function, so every test works with the object returned by a
    // fresh install().
    void init() { prompts_ = FakePrompts::install(); }

    void parsesPagesAndVersions()
    {
        UpdateInfo info;
        QVERIFY(!ParseUpdateInfo("mxVersion=1.0\n", &info));
        QVERIFY(ParseUpdateInfo("MXPRODUCT = X \r\nmxVersion=3.1\r\nmxSha256=zz\r\n", &info));
        QCOMPARE(info.product, QStringLiteral("X"));
        QVERIFY(info.sha256.isEmpty());
        QVERIFY(CompareVersions("3.0.10", "3.0.9") > 0);
        QCOMPARE(CompareVersions("3.0.6.4", "3.0.6.4"), 0);
        QVERIFY(CompareVersions("3.0.6", "3.0.6.4") < 0);
        QCOMPARE(SafeDownloadName("../../etc/passwd"), QStringLiteral("passwd"));
        QCOMPARE(SafeDownloadName(".."), QStringLiteral("update.bin"));
    }

    // By default https and local files pass, while plain http and other schemes do not. With
    // loopback http allowed, only loopback hosts pass over http: any 127.x address, localhost and
    // [::1]. A public address and names that only start like loopback stay refused.
    void onlySecureAddresses()
    {
        WebUpdate u;
        QVERIFY(u.isAllowed(QUrl("https://example.org/u.txt")));
        QVERIFY(u.isAllowed(QUrl::fromLocalFile("/tmp/u.txt")));
        QVERIFY(!u.isAllowed(QUrl("http://127.0.0.1/u.txt")));
        QVERIFY(!u.isAllowed(QUrl("ftp://example.org/u.txt")));
        u.setAllowLoopbackHttp(true);
        QVERIFY(u.isAllowed(QUrl("http://127.0.0.1/u.txt")));
        QVERIFY(!u.isAllowed(QUrl("http://192.0.2.1/u.txt")));
        // Loopback in its other spellings; names that only begin like it are not.
        for (const char *loopback : {"http://localhost:8080/u.txt", "http://[::1]/u.txt", "http://127.9.8.7/u.txt"})
            QVERIFY2(u.isAllowed(QUrl(loopback)), loopback);
        for (const char *other : {"http://127.0.0.1.example.org/u.txt", "http://127.example.org/u.txt",
                                  "http://[::2]/u.txt", "http://localhost.example.org/u.txt"})
            QVERIFY2(!u.isAllowed(QUrl(other)), other);
    }

    // The page offers exactly the rig's own version, so there is nothing to download and the
    // button stays disabled. The labels show the page's product and the version.
    void upToDate()
    {
        http_.bodies["/same.txt"] = Page("3.0.6.4", http_.url("/setup.exe"), payload_, "setup.exe");
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/same.txt"));
        rig.window.ShowWebUpdate();
        QTRY_COMPARE(rig.label("StatLbl"), QStringLiteral("Your version is up to date."));
        QCOMPARE(rig.label("DownLbl"), QStringLiteral("No need to download."));
        QCOMPARE(rig.label("W1Lbl"), QStringLiteral("Montavigo"));
        QCOMPARE(rig.label("W4Lbl"), QStringLiteral("3.0.6.4"));
        QVERIFY(!rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
    }

    // Answering No declines installing at once. The typed path only chooses the folder: the file
    // is stored under the page's mxClientSideName rather than the typed name, and nothing is
    // opened.
    void newerVersionDownloadsIntoTheChosenFolderUnderThePageName()
    {
        http_.bodies["/setup.exe"] = payload_;
        http_.bodies["/new.txt"] = Page("3.1.0.0", http_.url("/setup.exe"), payload_, "Montavigo-setup.exe");
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/new.txt"));
        rig.window.ShowWebUpdate();
        QTRY_COMPARE(rig.label("StatLbl"), QStringLiteral("There is a new version available."));
        QVERIFY(rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());

        const QString folder = dir_.filePath("chosen");
        QDir().mkpath(folder);
        prompts_->answers = {Answer::No};
        prompts_->texts = {folder + "/my own name.exe"};
        rig.window.findChild<QPushButton *>("DownBtn")->click();
        // No wait is needed before this check: the install question has already been asked when
        // click() returns.
        QCOMPARE(prompts_->asked[0].text,
                 QStringLiteral("Do you wish to install the update?\rIf yes, please save you work before continuing."));
        QTRY_COMPARE(rig.label("DownLbl"), QStringLiteral("Download completed."));
        QVERIFY(QFile::exists(folder + "/Montavigo-setup.exe"));
        QVERIFY(!QFile::exists(folder + "/my own name.exe"));
        QVERIFY(rig.opened.isEmpty());
    }

    // The page names a .deb file, so the save dialog's filter is built from that extension, and
    // the dialog is typed as a save dialog.
    void cancelledSaveDownloadsNothing()
    {
        // A Linux download: the save dialog offers files of its kind, not Windows programs.
        http_.bodies["/new.txt"] = Page("3.1.0.0", http_.url("/setup.exe"), payload_, "cancel.deb");
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/new.txt"));
        rig.window.ShowWebUpdate();
        QTRY_VERIFY(rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
        prompts_->answers = {Answer::No};
        rig.window.DownBtnClick(); // the save dialog is cancelled (no planned text)
        QCOMPARE(prompts_->asked.last().kind, QStringLiteral("save"));
        QCOMPARE(prompts_->asked.last().filter, QStringLiteral("DEB files|*.deb|All files|*"));
        // Gives any download that might have started 200 ms to appear before the folder is
        // checked.
        QTest::qWait(200);
        QVERIFY(QDir(dir_.path()).entryList({"cancel.deb"}).isEmpty());
        QVERIFY(rig.window.isVisible());
    }

    void tamperedDownloadIsNeverOpened()
    {
        // Only the first five bytes differ from the payload, so the size still matches mxSize and
        // only the SHA-256 check can tell them apart.
        http_.bodies["/evil.exe"] = QByteArray(payload_).replace(0, 5, "EVIL!");
        http_.bodies["/tampered.txt"] = Page("3.2.0.0", http_.url("/evil.exe"), payload_, "evil.exe");
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/tampered.txt"));
        QSignalSpy errors(&rig.updater, &WebUpdate::DownloadError);
        QSignalSpy terminate(&rig.updater, &WebUpdate::TerminateRequested);
        rig.window.ShowWebUpdate();
        QTRY_VERIFY(rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
        // Yes asks for installing right away, the path on which a passing check would lead to
        // opening the file.
        prompts_->answers = {Answer::Yes}; // install at once
        rig.window.DownBtnClick();
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY2(errors[0][0].toString().contains("checksum"), qPrintable(errors[0][0].toString()));
        QVERIFY(rig.opened.isEmpty());
        QCOMPARE(terminate.count(), 0);
        // A file that fails the check is not left behind under its page name.
        QVERIFY(!QFile::exists(dir_.filePath("evil.exe")));
    }

    // When the bytes match, the file is saved under its page name in dir_ and handed to the
    // opener, and TerminateRequested is emitted once.
    void verifiedInstallIsOpenedAndEndsTheProgram()
    {
        http_.bodies["/setup.exe"] = payload_;
        http_.bodies["/install.txt"] = Page("3.2.0.0", http_.url("/setup.exe"), payload_, "install.exe");
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/install.txt"));
        QSignalSpy terminate(&rig.updater, &WebUpdate::TerminateRequested);
        rig.window.ShowWebUpdate();
        QTRY_VERIFY(rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
        prompts_->answers = {Answer::Yes};
        rig.window.DownBtnClick();
        QTRY_COMPARE(terminate.count(), 1);
        QCOMPARE(rig.opened, QStringList{dir_.filePath("install.exe")});
    }

    // A verified installer that no program opens (xdg-open exits 3): the user is
    // told where the file is, and the program stays.
    void installerThatCannotBeOpenedSaysWhereItIs()
    {
        // A fake xdg-open that exits with status 3 is put first on PATH, so the updater's default
        // opener fails.
        QTemporaryDir bin;
        QFile launcher(bin.filePath("xdg-open"));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\nexit 3\n");
        launcher.close();
        launcher.setPermissions(launcher.permissions() | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        // Restores PATH when the test function ends, including after a failed check.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        http_.bodies["/setup.run"] = payload_;
        http_.bodies["/unopened.txt"] = Page("3.2.0.0", http_.url("/setup.run"), payload_, "unopened.run");
        // No Rig here, so the updater keeps its default opener, which reaches the fake xdg-open.
        WebUpdate updater; // with the program's own opener
        updater.setOwnVersion(QStringLiteral("3.0.6.4"));
        updater.setAllowLoopbackHttp(true);
        updater.setTimeoutMs(800);
        updater.setInfoUrl(http_.url("/unopened.txt"));
        QSignalSpy info(&updater, &WebUpdate::UpdateAvailable);
        QSignalSpy errors(&updater, &WebUpdate::DownloadError);
        QSignalSpy terminate(&updater, &WebUpdate::TerminateRequested);
        updater.CheckForAnUpdate();
        QTRY_COMPARE(info.count(), 1);
        // Asks for the verified installer to be run and the program ended; the failed open must
        // leave the ending undone.
        updater.uoRunUpdate = updater.uoTerminate = true;
        updater.DownloadTheUpdate(dir_.path());
        // A longer limit, since both the download and the external process have to finish.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 4000);
        const QString installer = dir_.filePath("unopened.run");
        // The error is a language text followed by the full path in quotes, and the verified file
        // stays on disk.
        QCOMPARE(errors[0][0].toString(), iact(167) + QStringLiteral(" \"") + installer + QLatin1Char('"'));
        QCOMPARE(test::ReadBytes(installer), payload_);
        QCOMPARE(terminate.count(), 0);
    }

    // The reasons a page or a download is refused come in the user's language.
    void refusalsSpeakTheUsersLanguage()
    {
        // Loads the German language file from the source tree. The guard restores the built-in
        // default afterwards, so later tests see English texts.
        CurrentLanguage() = ReadLanguageFile(QStringLiteral(MTV_SOURCE_DIR "/Languages/Deutsch.lan"));
        const auto english =
            qScopeGuard([] { CurrentLanguage() = LanguageFromLines(DefaultLanguageLines()); });
        // A page with only a download address, so the check itself fails and gives the first
        // error.
        http_.bodies["/nameless.txt"] = "mxDownload=https://example.org/x.run\r\n";
        // Usable for the check, which emits AfterGetInfo, but it has no mxSha256 or mxSize, so the
        // download is refused.
        http_.bodies["/unchecked.txt"] =
            "mxProduct=Montavigo\r\nmxVersion=3.3\r\nmxDownload=https://example.org/x.run\r\n"
            "mxClientSideName=x.run\r\n";
        WebUpdate updater;
        updater.setAllowLoopbackHttp(true);
        updater.setTimeoutMs(800);
        QSignalSpy errors(&updater, &WebUpdate::DownloadError);
        updater.setInfoUrl(http_.url("/nameless.txt"));
        updater.CheckForAnUpdate();
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(),
                 QStringLiteral("Die Seite mit den Versionsangaben ist unbrauchbar "
                                "(die Versionsseite nennt kein Produkt und keine Version)"));

        updater.setInfoUrl(http_.url("/unchecked.txt"));
        QSignalSpy found(&updater, &WebUpdate::AfterGetInfo);
        updater.CheckForAnUpdate();
        QTRY_COMPARE(found.count(), 1);
        updater.DownloadTheUpdate(dir_.path());
        // No QTRY: the refusal is already emitted when DownloadTheUpdate returns.
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors[1][0].toString(),
                 QStringLiteral("Die Seite mit den Versionsangaben ist unbrauchbar "
                                "(die Versionsseite nennt keine Prüfsumme und Größe für den Download)"));

        // there.run already holds four bytes and uoOverwrite is off, so the download is refused at
        // once and "mine" stays unchanged.
        http_.bodies["/there.txt"] = Page("3.3", http_.url("/setup.run"), payload_, "there.run");
        QVERIFY(test::WriteBytes(dir_.filePath("there.run"), "mine"));
        updater.setInfoUrl(http_.url("/there.txt"));
        updater.CheckForAnUpdate();
        QTRY_COMPARE(found.count(), 2);
        updater.uoOverwrite = false;
        updater.DownloadTheUpdate(dir_.path());
        QCOMPARE(errors.count(), 3);
        QCOMPARE(errors[2][0].toString(),
                 QLatin1Char('"') + dir_.filePath("there.run") + QStringLiteral("\" ist bereits vorhanden"));
        QCOMPARE(test::ReadBytes(dir_.filePath("there.run")), QByteArray("mine"));
    }

    // Nothing is served at "/nothing.txt", so the request hangs. ShowWebUpdate must return within
    // 500 ms, and the 800 ms timeout later yields one error.
    void silentServerNeverBlocks()
    {
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/nothing.txt"));
        QSignalSpy errors(&rig.updater, &WebUpdate::DownloadError);
        QElapsedTimer t;
        t.start();
        rig.window.ShowWebUpdate();
        QVERIFY(t.elapsed() < 500); // returns at once; the answer comes later
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    }

    // Every way the check can fail ends with a line in the window and in the log.
    void failedChecksSaySo_data()
    {
        // "" none; "closed" a port nobody listens on; "no plugin" with the network plugin missing
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");  // how DownLbl starts
        // An empty address leaves nothing to fetch.
        QTest::newRow("no address configured") << "" << "No update address is configured";
        QTest::newRow("address not secure") << "http://updates.example/x.txt"
                                            << "The address is not a secure address: http://updates.example/x.txt";
        QTest::newRow("network error") << "closed" << "Connection refused";
        QTest::newRow("no answer in time") << "/silent.txt" << "The web site did not answer in time";
        QTest::newRow("bad page") << "/garbage.txt" << "The update page cannot be used";
        QTest::newRow("page too large") << "/huge.txt" << "The update page cannot be used";
        QTest::newRow("network plugin missing")
            << "no plugin" << "network support is not installed (libmontavigo-net.so not found";
    }
    // Every row must end in the same state: a failure status, a reason starting DownLbl, an empty
    // progress bar, a disabled button and a matching last log line.
    void failedChecksSaySo()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        http_.bodies["/garbage.txt"] = "<html><body>Not found</body></html>";
        http_.bodies["/huge.txt"] = QByteArray(200 * 1024, 'x');
        QUrl url;
        const auto restorePlugin = qScopeGuard([] { UseNetPluginFile(QString()); });
        // Points the loader at a plugin file that does not exist, so the check fails even though
        // the address is served. The guard restores the default with an empty name.
        if (address == QLatin1String("no plugin")) {
            UseNetPluginFile(dir_.filePath(QStringLiteral("gone/libmontavigo-net.so")));
            url = http_.url(QStringLiteral("/garbage.txt"));
        } else if (address == QLatin1String("closed")) {
            // The server is destroyed when this block ends, so the port it held is free and
            // connecting to it is refused.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/x.txt").arg(gone.serverPort()));
        } else if (address.startsWith(QLatin1Char('/'))) {
            url = http_.url(address);
        } else {
            url = QUrl(address);
        }
        // Cleared so that log.last() below is the line written for this row.
        ActivityLog::instance().clear();
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(url);
        rig.window.ShowWebUpdate();
        // The 5000 ms limit covers the row that waits out the 800 ms timeout.
        QTRY_COMPARE_WITH_TIMEOUT(rig.label("StatLbl"), QStringLiteral("Warning: the update check failed"), 5000);
        QVERIFY2(rig.label("DownLbl").startsWith(reason), qPrintable(rig.label("DownLbl")));
        QCOMPARE(rig.label("W3Lbl"), QStringLiteral("3.0.6.4")); // always shown
        QCOMPARE(rig.window.findChild<QProgressBar *>("ProgBar")->value(), 0);
        QVERIFY(!rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
        const QStringList log = ActivityLog::instance().lines();
        QVERIFY(!log.isEmpty());
        QVERIFY2(log.last().contains(QStringLiteral("Warning: the update check failed: ") + reason),
                 qPrintable(log.last()));
    }

    void failedDownloadsSaySo_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("detail");
        // The three rows are: bytes changed with the size kept, which mentions SHA-256; only the
        // first 1000 bytes, where the message puts the received count first; and four extra bytes,
        // where the empty detail matches any text.
        QTest::newRow("tampered") << QByteArray(payload_).replace(0, 5, "EVIL!") << "(SHA-256)";
        QTest::newRow("cut short") << payload_.left(1000) << "(1000 / ";
        QTest::newRow("too long") << payload_ + "more" << "";
    }
    // The served bytes vary by row while the page always advertises payload_. Every row must end
    // with the download failed, no file kept and nothing opened.
    void failedDownloadsSaySo()
    {
        QFETCH(QByteArray, served);
        QFETCH(QString, detail);
        http_.bodies["/bad.exe"] = served;
        http_.bodies["/bad.txt"] = Page("3.2.0.0", http_.url("/bad.exe"), payload_, "bad.exe");
        ActivityLog::instance().clear();
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/bad.txt"));
        rig.window.ShowWebUpdate();
        QTRY_VERIFY(rig.window.findChild<QPushButton *>("DownBtn")->isEnabled());
        prompts_->answers = {Answer::Yes};
        rig.window.DownBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(rig.label("StatLbl"), QStringLiteral("Warning: the download failed"), 5000);
        const QString why = rig.label("DownLbl");
        QVERIFY2(why.startsWith(QStringLiteral("The download does not match the size or checksum")), qPrintable(why));
        QVERIFY2(why.contains(detail), qPrintable(why));
        QCOMPARE(rig.window.findChild<QProgressBar *>("ProgBar")->value(), 0);
        QVERIFY(rig.opened.isEmpty());
        QVERIFY(!QFile::exists(dir_.filePath("bad.exe")));
        QVERIFY(ActivityLog::instance().lines().last().contains(QStringLiteral("Warning: the download failed: ")));
    }

    // Whatever the page says is shown as it is written, never as rich text.
    void pageTextsArePlainText()
    {
        // The product value holds markup, including an image from a local file. The label must
        // show these characters exactly as written, and every label in the window uses plain text.
        http_.bodies["/rich.txt"] = "mxProduct=<b>Bold</b><img src=\"file:///etc/x.png\">\r\nmxVersion=1.0\r\n";
        Rig rig(dir_.path());
        rig.updater.setInfoUrl(http_.url("/rich.txt"));
        rig.window.ShowWebUpdate();
        QTRY_COMPARE(rig.label("W1Lbl"), QStringLiteral("<b>Bold</b><img src=\"file:///etc/x.png\">"));
        for (QLabel *l : rig.window.findChildren<QLabel *>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
