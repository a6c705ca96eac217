#include "common/RecoveryFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mtv {

namespace {

const QString kLockName = QStringLiteral("lock");

// Only a dead owner makes a lock stale, never its age: an instance may run for days.
std::unique_ptr<QLockFile> MakeLock(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

RecoveryFolder::RecoveryFolder(const QString &root) : root_(root) {}

RecoveryFolder::~RecoveryFolder() = default;

QString RecoveryFolder::ensure(QString *error)
{
    if (lock_)
        return path_;
    // Start time first, so names sort by age; the pid keeps two starts in the same millisecond apart.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
                         QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    const QString path = root_ + name + QLatin1Char('/');
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot create the folder %1").arg(path);
        return {};
    }
    auto lock = MakeLock(path);
    if (!lock->tryLock(0)) {
        *error = QStringLiteral("cannot lock the folder %1").arg(path);
        return {};
    }
    path_ = path;
    lock_ = std::move(lock);
    return path_;
}

void RecoveryFolder::remove()
{
    if (!lock_)
        return;
    lock_->unlock();
    lock_.reset();
    QDir(path_).removeRecursively();
    path_.clear();
}

QList<ClaimedRecovery> ClaimLeftRecoveries(const QString &root)
{
    QList<ClaimedRecovery> out;
    QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString &name : names) {
        const QString path = root + name + QLatin1Char('/');
        std::shared_ptr<QLockFile> lock = MakeLock(path);
        // Held by a live instance (another process, or this one): not ours to offer.
        if (!lock->tryLock(0))
            continue;
        out.append({path, lock});
    }
    return out;
}

void RemoveRecovery(const ClaimedRecovery &claimed)
{
    if (claimed.lock)
        claimed.lock->unlock();
    QDir(claimed.path).removeRecursively();
}

} // namespace mtv
