// Saving never damages the file it replaces: a write stopped by a full disk
// (a file size limit in a child process) or by the process being killed
// leaves the old file byte for byte, and a failure names its real reason.
// The child runs each writer of the program (tests/support/SafeWriteChild.cpp).

#include "../support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


using mtv::test::ReadBytes;
using mtv::test::WriteBytes;

namespace {

const char kOldBytes[] = "old contents\r\nsecond line \xC3\xA4\r\n\0binary tail";
const QByteArray kOld(kOldBytes, sizeof kOldBytes - 1);

QStringList Run(const QStringList &args, int *exitCode)
{
    QProcess child;
    child.start(QStringLiteral(MTV_SAFEWRITE_CHILD), args);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        *exitCode = -1;
        return {QString::fromLocal8Bit(child.readAllStandardError())};
    }
    *exitCode = child.exitCode();
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("reportsError");
        QTest::newRow("settings") << "ini" << "Montavigo.ini" << qint64(64 * 1024) << true;
        QTest::newRow("library list") << "lst" << "Holidays.lst" << qint64(64 * 1024) << true;
        QTest::newRow("error log") << "log" << "montavigo_errorlog.txt" << qint64(64 * 1024) << true;
        QTest::newRow("project") << "project" << "Summer.xml" << qint64(64 * 1024) << true;
        QTest::newRow("layered image") << "psd" << "Summer.psd" << qint64(64 * 1024) << true;
        QTest::newRow("saved shape") << "shape" << "Heart.jpg" << qint64(64 * 1024) << true;
        // The fallback language file is written silently; it must not be left half written.
        QTest::newRow("language fallback") << "language" << "Mtv_English.lan" << qint64(4 * 1024) << false;
    }

    void fullDiskKeepsOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(qint64, limit);
        QFETCH(bool, reportsError);

        // Without the limit the writer succeeds and writes more than the limit allows.
        QTemporaryDir free;
        int code = 0;
        QStringList out = Run({writer, free.filePath(fileName), QStringLiteral("-1")}, &code);
        QVERIFY2(code == 0, qPrintable(out.join(QLatin1Char('\n'))));
        QVERIFY(QFileInfo(free.filePath(fileName)).size() > limit);

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(WriteBytes(path, kOld));
        out = Run({writer, path, QString::number(limit)}, &code);
        QCOMPARE(code, 1);
        QCOMPARE(ReadBytes(path), kOld);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
        if (reportsError) {
            QCOMPARE(out.size(), 1);
            const QString error = out.at(0);
            // The system's own reason for EFBIG, not Qt's "Unknown error".
            QVERIFY2(error.contains(QLatin1String("File too large")), qPrintable(error));
        }
    }

    void killedDuringSaveKeepsOldFile_data() { fullDiskKeepsOldFile_data(); }

    void killedDuringSaveKeepsOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(qint64, limit);

        // The child is killed (SIGKILL) by the write that crosses the limit:
        // mid-save, with part of the new contents written.
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(WriteBytes(path, kOld));
        QProcess child;
        child.start(QStringLiteral(MTV_SAFEWRITE_CHILD),
                    {writer, path, QString::number(limit), QStringLiteral("kill")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(ReadBytes(path), kOld);
    }
};

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
