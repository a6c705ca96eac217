#pragma once
// A small file system of its own that a test fills up, to see what a writer
// does when the disk runs full in the middle of a save: the old file must stay
// as it was, nothing half-written may be left, and the message must be the
// file system's own.
//
// The file system is a tmpfs mounted in a mount namespace private to this
// process: no other process sees it, and it goes away with the process even
// when a test crashes. Mounting needs root (tests and CI run as root). A test
// must fail, not skip, when it cannot have one: check mounted() and report
// error().
//
// The namespace belongs to the thread that first makes a FullDisk (the test's
// main thread) and to the threads and processes it starts afterwards: threads
// started before it do not see the mount, so write from the test's thread or
// from a child process started by it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mtv::test {

class FullDisk {
public:
    // Mounts an empty tmpfs of about `bytes` (whole pages) in a fresh folder.
    explicit FullDisk(qint64 bytes)
    {
        if (!mountPoint_.isValid()) {
            error_ = QStringLiteral("no folder to mount on: %1").arg(mountPoint_.errorString());
            return;
        }
        if (!EnterPrivateNamespace(&error_))
            return;
        const QByteArray where = QFile::encodeName(mountPoint_.path());
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            error_ = QStringLiteral("mounting a tmpfs on %1 failed: %2")
                         .arg(mountPoint_.path(), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return mounted_; }
    QString error() const { return error_; }
    QString path() const { return mountPoint_.path(); }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    qint64 freeBytes() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Takes all free room but `room` bytes with a filler file (real bytes: a
    // sparse file would take nothing). False with the reason when it cannot.
    bool leaveFree(qint64 room, QString *why)
    {
        const qint64 take = freeBytes() - room;
        if (take <= 0)
            return true;
        const int fd = ::open(QFile::encodeName(filePath(QString::fromLatin1(FillerName))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        const QByteArray block(64 * 1024, '\xA5');
        qint64 left = take;
        while (left > 0) {
            const ssize_t n = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
            if (n <= 0) {
                *why = QString::fromLocal8Bit(std::strerror(errno));
                ::close(fd);
                return false;
            }
            left -= n;
        }
        ::close(fd);
        return true;
    }

    // What the file system holds besides the filler, hidden files included.
    QStringList files() const
    {
        QStringList names =
            QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QString::fromLatin1(FillerName));
        return names;
    }

private:
    static constexpr const char *FillerName = "filler.bin";

    // Once per process: a mount namespace of our own, its mounts private so
    // that nothing mounted here reaches the rest of the machine.
    static bool EnterPrivateNamespace(QString *why)
    {
        static const pid_t thread = ::gettid();
        if (::gettid() != thread) {
            *why = QStringLiteral("a full disk is only for the thread that made the first one");
            return false;
        }
        static const QString failure = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace of our own: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QStringLiteral("the mounts could not be made private: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return QString();
        }();
        *why = failure;
        return failure.isEmpty();
    }

    QTemporaryDir mountPoint_;
    QString error_;
    bool mounted_ = false;
};

} // namespace mtv::test
