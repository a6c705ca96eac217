// The program as started from the command line maps only the shared libraries
// its window needs: the video decoder (FFmpeg and the hundred libraries behind
// it) waits until a video is opened, the network (Qt Network with Kerberos and
// the proxy library) until the user checks for an update, the face search
// (OpenCV's object detection) until photos are searched, and an image-format
// plugin until a picture in its format is read.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestStartupLibraries : public QObject {
    Q_OBJECT

private slots:
    void shownWindowMapsFewLibraries()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MONTAVIGO_STARTUP_PROBE"), QStringLiteral("libraries"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MTV_PROGRAM), {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        const QStringList mapped = QString::fromLocal8Bit(program.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(mapped.size() > 5, qPrintable(mapped.join(QLatin1Char(' '))));
        // The sanitizer build (scripts/test.sh) links the AddressSanitizer and UBSan runtimes
        // into every program: they are not the program's own and are not counted.
        static const QRegularExpression sanitizerRuntime(QStringLiteral("/lib(a|ub|l|t|hwa)san\\.so"));
        QStringList libraries;
        for (const QString &library : mapped)
            if (!sanitizerRuntime.match(library).hasMatch())
                libraries << library;
        // 166 before the video decoder became a plugin, 88 before the window's PNG icons stopped
        // loading every image-format plugin and the network became a plugin too; 65 after (74
        // while the face search was linked into the program, before it became a plugin).
        QVERIFY2(libraries.size() <= 70, qPrintable(QStringLiteral("%1 libraries: ").arg(libraries.size()) +
                                                    libraries.join(QLatin1Char(' '))));
        // What must wait for its first use, each with the libraries it pulls in. (The JPEG
        // plugin may come early, with a gallery thumbnail read on another thread; a TIFF, WebP
        // or MNG plugin only comes when Qt is made to ask every plugin about a picture.)
        for (const QString &library : libraries) {
            for (const char *later :
                 {"libavformat", "libmontavigo-video", "libmontavigo-net", "libQt6Network",
                  "libmontavigo-faces", "libopencv_objdetect", "/libqtiff.so", "/libqwebp.so", "/libqmng.so"})
                QVERIFY2(!library.contains(QLatin1String(later)), qPrintable(library));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartupLibraries)
#include "tst_startuplibs.moc"
