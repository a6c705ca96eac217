// The installed program: `cmake --install` into a temporary prefix, then the
// installed executables started from a folder outside the build tree find
// their language files and shipped content through ../share/montavigo/.

#include "../support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one program run; exitCode stays -1 when the run timed out or did not end normally.
struct Run {
    int exitCode = -1;
    QString out, err;
};

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // prefix_ is the install prefix and work_ is the working folder of every run; both lie inside
    // root_ and are set in initTestCase.
    QString prefix_, work_;

    QString Path(const QString &name) const { return root_.filePath(name); }

    // Runs program in the work folder with the user's folders inside the test's own.
    Run Start(const QString &program, const QStringList &args, const QStringList &extraEnv = {})
    {
        // Every user folder and the temp folder point into the test's own tree, so the programs
        // never read or write the real profile; the offscreen platform lets the window start
        // without a display.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Each entry is "NAME=value", split at its first '=' only, so "A=b=c" sets A to "b=c".
        for (const QString &pair : extraEnv)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_);
        p.start(program, args);
        Run r;
        // After 90 seconds the process is killed and then waited for, so it is not left behind;
        // the run is then reported with "timed out" and exit code -1.
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("timed out");
            return r;
        }
        // A crash reports -1 even when the process also has an exit code.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        QDir dir(root_.path());
        // work/photos receives the generated input photos of the create runs.
        for (const char *sub : {"prefix", "work", "home", "data", "config", "tmp", "work/photos"})
            QVERIFY(dir.mkpath(QString::fromLatin1(sub)));
        prefix_ = Path(QStringLiteral("prefix"));
        work_ = Path(QStringLiteral("work"));
        // The work folder must lie outside the build and source trees, so a run cannot find files
        // through paths of the build.
        QVERIFY(!work_.startsWith(QStringLiteral(MTV_BINARY_DIR)) && !work_.startsWith(QStringLiteral(MTV_SOURCE_DIR)));
        QProcess install;
        // Installs the built tree into the temporary prefix; a failure shows cmake's stderr, and
        // the whole install may take up to 120 seconds.
        install.start(QStringLiteral(MTV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(MTV_BINARY_DIR), QStringLiteral("--prefix"), prefix_});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    }

    void installsTheDesktopIntegration_data()
    {
        QTest::addColumn<QString>("file");
        // One row per file the install must produce; the row name is the relative path.
        for (const char *file :
             {"bin/montavigo", "bin/montavigo-cli", "share/montavigo/Languages/English.lan",
              "share/montavigo/Languages/Deutsch.lan", "share/montavigo/help/index.html",
              "share/montavigo/help/screenshots/main-window.png", "share/montavigo/Data/Shapes/heart.png",
              "share/applications/org.montavigo.Montavigo.desktop",
              "share/metainfo/org.montavigo.Montavigo.metainfo.xml",
              "share/icons/hicolor/scalable/apps/org.montavigo.Montavigo.svg",
              "share/icons/hicolor/48x48/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/16x16/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/22x22/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/24x24/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/32x32/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/64x64/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/128x128/apps/org.montavigo.Montavigo.png",
              "share/icons/hicolor/256x256/apps/org.montavigo.Montavigo.png", "share/man/man1/montavigo.1.gz",
              "share/man/man1/montavigo-cli.1.gz", "share/bash-completion/completions/montavigo-cli"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void installsTheDesktopIntegration()
    {
        QFETCH(QString, file);
        const QFileInfo info(prefix_ + QLatin1Char('/') + file);
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        // The backreference matches only square size folders: "/48x48/apps/" matches with side 48,
        // so the PNG there must be 48 by 48; the scalable SVG folder does not match and is only
        // checked for being a non-empty file.
        static const QRegularExpression iconSize(QStringLiteral("/(\\d+)x\\1/apps/"));
        const QRegularExpressionMatch m = iconSize.match(file);
        if (m.hasMatch()) {
            const int side = m.captured(1).toInt();
            QCOMPARE(QImage(info.filePath()).size(), QSize(side, side));
        }
    }

    // Every picture an installed help page shows is installed with it.
    void helpPagesShowTheirPictures()
    {
        const QDir help(prefix_ + QStringLiteral("/share/montavigo/help"));
        // Captures the double-quoted src of each img tag; it is resolved against the help folder,
        // so the sources are taken as relative paths.
        static const QRegularExpression img(QStringLiteral("<img[^>]*\\bsrc=\"([^\"]+)\""));
        const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() > 5);
        int pictures = 0;
        for (const QString &page : pages) {
            QFile f(help.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            // pictures is counted in the loop's increment, once per matched img tag.
            for (auto it = img.globalMatch(html); it.hasNext(); ++pictures) {
                const QString src = it.next().captured(1);
                QVERIFY2(QFileInfo(help.filePath(src)).isFile(), qPrintable(page + QStringLiteral(": ") + src));
            }
        }
        // Checks that at least one picture was found, so the check cannot pass merely because the
        // pattern matched nothing.
        QVERIFY(pictures > 0);
    }

    // The menu entry and the software-centre metadata claim the same file types.
    void desktopEntryAndMetadataClaimTheSameTypes()
    {
        QFile desktop(prefix_ + QStringLiteral("/share/applications/org.montavigo.Montavigo.desktop"));
        QFile meta(prefix_ + QStringLiteral("/share/metainfo/org.montavigo.Montavigo.metainfo.xml"));
        QVERIFY(desktop.open(QIODevice::ReadOnly) && meta.open(QIODevice::ReadOnly));
        QStringList fromDesktop;
        for (const QByteArray &line : desktop.readAll().split('\n'))
            if (line.startsWith("MimeType="))
                fromDesktop = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList fromMeta;
        static const QRegularExpression type(QStringLiteral("<mediatype>([^<]+)</mediatype>"));
        for (auto it = type.globalMatch(QString::fromUtf8(meta.readAll())); it.hasNext();)
            fromMeta << it.next().captured(1);
        // Both lists are sorted so that only the set and count of types matter, not their order; a
        // duplicate on one side makes the lists differ.
        fromDesktop.sort();
        fromMeta.sort();
        QVERIFY(!fromDesktop.isEmpty());
        QCOMPARE(fromMeta, fromDesktop);
    }

    void installedCommandLineRuns()
    {
        const QString cli = prefix_ + QStringLiteral("/bin/montavigo-cli");
        Run r = Start(cli, {QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // The version line must match exactly, including its newline, with nothing on stderr.
        QCOMPARE(r.out, QStringLiteral("montavigo-cli 3.0.6.4\n"));
        QCOMPARE(r.err, QString());

        // A shipped shape by name: found in the install's share folder.
        for (int i = 0; i < 3; ++i) {
            QImage photo(640, 480, QImage::Format_RGB32); // prints above 150 dpi: nothing to warn about
            photo.fill(QColor::fromHsv(i * 100, 200, 200));
            QVERIFY(photo.save(work_ + QStringLiteral("/photos/%1.jpg").arg(i)));
        }
        r = Start(cli, {"create", "--photos", "photos", "--shape", "heart", "--paper", "10x15", "--quality", "1",
                        "--out", "heart.png", "--yes"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        // The output must be 567 by 378, which is the 3:2 landscape proportion of the 10x15 paper.
        QCOMPARE(QImage(work_ + QStringLiteral("/heart.png")).size(), QSize(567, 378));
    }

    // The window, started and closed at once, lays down the shipped gallery content in the user's
    // data folder and finds the language files (else it would write its built-in English to the
    // temp folder and warn).
    void installedWindowFindsItsFiles()
    {
        // The window program also answers --version and exits without opening a window.
        const Run version = Start(prefix_ + QStringLiteral("/bin/montavigo"), {QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("montavigo 3.0.6.4\n"));
        // The probe variable goes in through extraEnv.
        const Run r = Start(prefix_ + QStringLiteral("/bin/montavigo"), {},
                            {QStringLiteral("MONTAVIGO_STARTUP_PROBE=1")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(!QFile::exists(Path(QStringLiteral("tmp/Mtv_English.lan"))));
        // The galleries read the installed content where it is: the profile
        // gets its folders, and no copy of the shipped files.
        const QString data = Path(QStringLiteral("data/Orvel/Montavigo/Data"));
        QVERIFY(QFileInfo(data).isDir());
        QDirIterator copied(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The data folder must exist but hold no file, hidden ones included; a failure names the
        // first file found.
        QVERIFY2(!copied.hasNext(), qPrintable(copied.hasNext() ? copied.next() : QString()));
        QVERIFY2(!r.err.contains(QLatin1String("not found")), qPrintable(r.err));
    }

    // Last: with its share folder gone, the program says where it looked.
    void missingDataFolderIsNamed()
    {
        // This removes the installed share folder and the user's data, so it only works as the
        // last test; QtTest runs the slots in the order they are declared.
        QVERIFY(QDir(prefix_ + QStringLiteral("/share/montavigo")).removeRecursively());
        QVERIFY(QDir(Path(QStringLiteral("data"))).removeRecursively());
        const Run r = Start(prefix_ + QStringLiteral("/bin/montavigo-cli"),
                            {"create", "--photos", "photos", "--shape", "heart", "--out", "never.png"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("montavigo-cli: no shapes were found (looked in ")), qPrintable(r.err));
        // cleanPath normalises the prefix so the expected folder text matches how the program
        // prints it.
        QVERIFY2(r.err.contains(QDir::cleanPath(prefix_ + QStringLiteral("/share/montavigo")) +
                                QStringLiteral("/Data/Shapes/")),
                 qPrintable(r.err));
    }
};

// The test process runs without a GUI application object; the programs under test are started as
// separate processes.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
