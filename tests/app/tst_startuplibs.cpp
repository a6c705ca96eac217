// The program as started from the command line maps only the shared libraries
// its window needs: the video decoder (FFmpeg and the hundred libraries behind
// it) waits until a video is opened.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TestStartupLibraries : public QObject {
    Q_OBJECT

private slots:
    void shownWindowMapsFewLibrariesAndNoVideoDecoder()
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
        const QStringList libraries = QString::fromLocal8Bit(program.readAllStandardOutput())
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(libraries.size() > 5, qPrintable(libraries.join(QLatin1Char(' '))));
        // FFmpeg's chain alone was 134 of 166. What remains above 70 is Qt probing every image
        // plugin for the style's standard icons, OpenCV's numeric libraries and libtiff's codecs.
        QVERIFY2(libraries.size() <= 90, qPrintable(QStringLiteral("%1 libraries: ").arg(libraries.size()) +
                                                    libraries.join(QLatin1Char(' '))));
        for (const QString &library : libraries) {
            QVERIFY2(!library.contains(QLatin1String("libavformat")), qPrintable(library));
            QVERIFY2(!library.contains(QLatin1String("libmontavigo-video")), qPrintable(library));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartupLibraries)
#include "tst_startuplibs.moc"
