/*
 * Unit tests for shared helpers: rounding, seeded random numbers, the activity log's line format,
 * error flag and saved file, text decoding and line splitting, reading and writing text files, and
 * parsing of process memory figures. Each `_data` slot adds rows that `QFETCH` reads in the test
 * of the same name. The activity log is a process-wide singleton, so its tests clear it first and
 * put a fixed clock in place of the real one.
 */
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/SystemInfo.h"
#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;

class TestFunctions : public QObject {
    Q_OBJECT
private slots:
    // The rows pin half-to-even rounding: exact halves go to the nearest even integer (0.5 to 0,
    // 2.5 to 2, -2.5 to -2), while 2.51 rounds up to 3.
    void roundHalfToEven_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("229.49") << 90 * 2.55 << 229; // 229.49999... stays below the half
        QTest::newRow("2.51") << 2.51 << 3;
    }
    void roundHalfToEven()
    {
        QFETCH(double, x);
        QFETCH(int, expected);
        QCOMPARE(Round(x), expected);
    }

    // Seeding again with 42 must replay the same 20 draws; each draw of `Random(7)` lies in 0..6,
    // and `Random(0)` gives 0.
    void seededRandomRepeats()
    {
        RandomSource::instance().seed(42);
        QList<int> a;
        for (int i = 0; i < 20; ++i)
            a << Random(7);
        RandomSource::instance().seed(42);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(Random(7), a[i]);
        for (int v : a)
            QVERIFY(v >= 0 && v < 7);
        QCOMPARE(Random(0), 0);
    }

    // The rows show the flag follows "Warning" and "Error" with exactly that capitalisation:
    // "error", "WARNING" and German words leave it clear.
    void logLineFormatAndErrorFlag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marks");
        QTest::newRow("warning") << "Warning: the layer rotation could not be completed" << true;
        QTest::newRow("lower-case error") << "Internal error: XML document could not be read" << false;
        QTest::newRow("appended Error") << "Internal error: XML document could not be read (Error at line 3)" << true;
        QTest::newRow("plain") << "Application ready" << false;
        QTest::newRow("WARNING upper") << "WARNING everything" << false;
        QTest::newRow("German") << "Warnung: Fehler beim Lesen" << false;
    }
    void logLineFormatAndErrorFlag()
    {
        QFETCH(QString, text);
        QFETCH(bool, marks);
        ActivityLog &log = ActivityLog::instance();
        log.clear();
        // A fixed clock makes the "hh:mm:ss - " prefix known in advance; it is set back to nullptr
        // at the end so later tests get the real time.
        log.setClock([] { return QTime(9, 3, 7); });
        LogActivity(QStringLiteral("Application ready"));
        LogActivity(text);
        QCOMPARE(log.lines().first(), QStringLiteral("09:03:07 - Application ready"));
        QCOMPARE(log.lines().last(), QStringLiteral("09:03:07 - ") + text);
        QCOMPARE(log.errorsLogged(), marks);
        // Never cleared by later harmless lines.
        LogActivity(QStringLiteral("Application ready"));
        QCOMPARE(log.errorsLogged(), marks);
        log.setClock(nullptr);
    }

    void errorLogIsWrittenWithCrLf()
    {
        QTemporaryDir dir;
        ActivityLog &log = ActivityLog::instance();
        log.clear();
        log.setClock([] { return QTime(14, 3, 27); });
        LogActivity(QStringLiteral("Warning: ü"));
        const QString path = dir.filePath(QStringLiteral("montavigo_errorlog.txt"));
        QVERIFY(log.saveTo(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved log is UTF-8 (ü as C3 BC) and each line ends in CR LF.
        QCOMPARE(f.readAll(), QByteArray("14:03:27 - Warning: \xC3\xBC\r\n"));
        log.setClock(nullptr);
    }

    // A UTF-8 BOM is dropped, a UTF-16LE BOM makes the bytes read as two-byte units, and bytes
    // that are not valid UTF-8 are read as Windows-1252, where E9 is é and 80 is €.
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf8") << QByteArray("caf\xC3\xA9") << QStringLiteral("café");
        QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF" "a=1") << QStringLiteral("a=1");
        // The length 8 is given because the literal holds NUL bytes, which would end a plain C
        // string early.
        QTest::newRow("utf16le bom") << QByteArray("\xFF\xFE" "a\0=\0" "1\0", 8) << QStringLiteral("a=1");
        QTest::newRow("cp1252") << QByteArray("caf\xE9 \x80") << QStringLiteral("café €");
    }
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(DecodeText(bytes), expected);
    }

    void splitLinesTakesEveryLineEnd()
    {
        QCOMPARE(SplitLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
        // A closing line end adds no empty entry: "a\r\n\r\n" gives "a" and one blank line.
        QCOMPARE(SplitLines(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
    }

    // A missing file still counts as success, with `exists` set to false. A folder is refused with
    // an error text, and so is a file one byte over `MaxTextFileBytes`.
    void readTextFileRefusesWhatIsNotAFile()
    {
        QTemporaryDir dir;
        QString text, error;
        bool exists = true;
        QVERIFY(ReadTextFile(dir.filePath(QStringLiteral("missing.ini")), &text, &error, &exists));
        QVERIFY(!exists);
        QVERIFY(!ReadTextFile(dir.path(), &text, &error));
        QVERIFY(!error.isEmpty());
        QFile big(dir.filePath(QStringLiteral("big.ini")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // `resize` extends the file without the test writing its bytes.
        big.resize(MaxTextFileBytes + 1);
        big.close();
        QVERIFY(!ReadTextFile(big.fileName(), &text, &error));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.txt"));
        QVERIFY(WriteTextLines(path, {QStringLiteral("old")}));
        // With write permission removed from the folder, no new file can be created in it, yet the
        // old file keeps its own permissions.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool wrote = WriteTextLines(path, {QStringLiteral("new")}, &error);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A user who ignores permission bits can write here, so there is no failure left to check.
        if (wrote)
            QSKIP("running as a user who may write anywhere");
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old content, written with CR LF, must survive the failed write unchanged.
        QCOMPARE(f.readAll(), QByteArray("old\r\n"));
    }

    // `ProcKibibytes` takes the number after the named key in /proc status text and gives -1 when
    // the key is absent. The live figures are only checked to be positive.
    void procFiguresParse()
    {
        const QByteArray status = "Name:\tx\nVmRSS:\t  20480 kB\nVmSwap:\t0 kB\n";
        QCOMPARE(ProcKibibytes(status, "VmRSS"), qint64(20480));
        QCOMPARE(ProcKibibytes(status, "MemAvailable"), qint64(-1));
        const MemoryFigures m = GetMemoryFigures();
        QVERIFY(m.workingSetMiB > 0);
        QVERIFY(m.availableMiB > 0);
    }
};

QTEST_GUILESS_MAIN(TestFunctions)
#include "tst_functions.moc"
