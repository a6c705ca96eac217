// Saving never damages the file it replaces. Every writer of the program runs
// in a child process (tests/support/SafeWriteChild.cpp) and is stopped at
// several points of its write: at its first byte, half way, and at its very
// last byte. It is stopped three ways: by a file
// size limit (the write fails with EFBIG), by a real full file system (a
// small tmpfs, ENOSPC), and by being killed (SIGKILL) in the middle of the
// write. Each way leaves the old file byte for byte and no temporary file
// beside it, and a failure names the system's own reason.

#include "../support/FullDisk.h"
#include "../support/TestFiles.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using mtv::test::FullDisk;
using mtv::test::ReadBytes;
using mtv::test::WriteBytes;

namespace {

const char kOldBytes[] = "old contents\r\nsecond line \xC3\xA4\r\n\0binary tail";
const QByteArray kOld(kOldBytes, sizeof kOldBytes - 1);

struct ChildResult {
    int exitCode = -1;
    bool killed = false;
    QStringList out;
    QString err;
};

ChildResult Run(const QStringList &args)
{
    QProcess child;
    child.start(QStringLiteral(MTV_SAFEWRITE_CHILD), args);
    ChildResult r;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        r.err = QStringLiteral("the child did not finish");
        return r;
    }
    r.killed = child.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.killed ? -1 : child.exitCode();
    r.out =
        QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromLocal8Bit(child.readAllStandardError());
    return r;
}

// Where in the write the disk runs full or the process dies, as a share of
// the whole file; "last byte" stops it one byte short of the end.
enum class Point { First, Half, LastByte };

qint64 BytesAt(Point point, qint64 whole)
{
    switch (point) {
    case Point::First:
        return 0;
    case Point::Half:
        return whole / 2;
    case Point::LastByte:
        return whole - 1;
    }
    return 0;
}

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Point)

class TestSafeWrite : public QObject {
    Q_OBJECT

    QHash<QString, qint64> wholeSize_; // writer -> bytes of its file when nothing stops it

    // The size the writer's file has when nothing stops it (run once per writer).
    qint64 wholeSize(const QString &writer, const QString &fileName)
    {
        if (!wholeSize_.contains(writer)) {
            QTemporaryDir free;
            const ChildResult r = Run({writer, free.filePath(fileName), QStringLiteral("-1")});
            wholeSize_[writer] = r.exitCode == 0 ? QFileInfo(free.filePath(fileName)).size() : -1;
            if (r.exitCode != 0)
                qWarning("%s", qPrintable(r.out.join(QLatin1Char('\n')) + r.err));
        }
        return wholeSize_.value(writer);
    }

private slots:
    void stoppedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("reportsError");
        QTest::addColumn<Point>("point");
        struct Writer {
            const char *tag, *writer, *fileName;
            bool reportsError;
        };
        const Writer writers[] = {
            {"settings", "ini", "Montavigo.ini", true},
            {"library list", "lst", "Holidays.lst", true},
            {"error log", "log", "montavigo_errorlog.txt", true},
            {"project", "project", "Summer.xml", true},
            {"layered image", "psd", "Summer.psd", true},
            {"saved shape", "shape", "Heart.jpg", true},
            {"collage JPEG", "jpeg", "Collage.jpg", true},
            {"collage PNG", "png", "Collage.png", true},
            {"collage BMP", "bmp", "Collage.bmp", true},
            {"collage TIFF", "tiff", "Collage.tif", true},
            {"autosaved design", "snapshot", "design.snapshot", true},
            {"autosaved plan", "plan", "collage.plan", true},
            // The fallback language file is written silently; it must not be left half written.
            {"language fallback", "language", "Mtv_English.lan", false},
        };
        const std::pair<const char *, Point> points[] = {
            {"first byte", Point::First}, {"half way", Point::Half}, {"last byte", Point::LastByte}};
        for (const Writer &w : writers)
            for (const auto &[name, point] : points)
                QTest::addRow("%s, %s", w.tag, name)
                    << QString::fromLatin1(w.writer) << QString::fromLatin1(w.fileName) << w.reportsError
                    << point;
    }

    // A file size limit: the write that crosses it fails with EFBIG.
    void stoppedWriteKeepsOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(bool, reportsError);
        QFETCH(Point, point);
        const qint64 whole = wholeSize(writer, fileName);
        QVERIFY2(whole > 0, "the writer fails even without a limit");

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(WriteBytes(path, kOld));
        const ChildResult r = Run({writer, path, QString::number(BytesAt(point, whole))});
        QVERIFY2(!r.killed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(ReadBytes(path), kOld);
        QCOMPARE(FilesIn(dir.path()), QStringList{fileName});
        if (reportsError) {
            QCOMPARE(r.out.size(), 1);
            // The system's own reason for EFBIG, not Qt's "Unknown error".
            QVERIFY2(r.out.at(0).contains(QLatin1String("File too large")), qPrintable(r.out.at(0)));
        }
    }

    void fullDiskKeepsOldFile_data() { stoppedWriteKeepsOldFile_data(); }

    // A real full file system: the write that finds no room fails with ENOSPC.
    void fullDiskKeepsOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(bool, reportsError);
        QFETCH(Point, point);
        const qint64 whole = wholeSize(writer, fileName);
        QVERIFY2(whole > 0, "the writer fails even without a limit");

        // The child, started from this thread, sees the mount.
        FullDisk disk(whole + 1024 * 1024);
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString path = disk.filePath(fileName);
        QVERIFY(WriteBytes(path, kOld));
        QString why;
        // tmpfs hands out whole pages: the room left is rounded down to them, so
        // "last byte" leaves at most the file's last page missing.
        const qint64 room = BytesAt(point, whole) / 4096 * 4096;
        QVERIFY2(disk.leaveFree(room, &why), qPrintable(why));
        const ChildResult r = Run({writer, path, QStringLiteral("-1")});
        QVERIFY2(!r.killed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(ReadBytes(path), kOld);
        QCOMPARE(disk.files(), QStringList{fileName});
        if (reportsError) {
            QCOMPARE(r.out.size(), 1);
            const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
            QVERIFY2(r.out.at(0).contains(full), qPrintable(r.out.at(0)));
        }
    }

    void killedDuringSaveKeepsOldFile_data() { stoppedWriteKeepsOldFile_data(); }

    // The child is killed (SIGKILL) by the write that crosses the limit: mid-save,
    // with part of the new contents written and nothing cleaned up afterwards.
    void killedDuringSaveKeepsOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fileName);
        QFETCH(Point, point);
        const qint64 whole = wholeSize(writer, fileName);
        QVERIFY2(whole > 0, "the writer fails even without a limit");

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(WriteBytes(path, kOld));
        const ChildResult r =
            Run({writer, path, QString::number(BytesAt(point, whole)), QStringLiteral("kill")});
        QVERIFY2(r.killed, qPrintable(r.out.join(QLatin1Char('\n'))));
        QCOMPARE(ReadBytes(path), kOld);
        QCOMPARE(FilesIn(dir.path()), QStringList{fileName});
    }
};

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
