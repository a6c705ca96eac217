#pragma once
// The recovery files of running instances: root/<start time>-<pid>/, one
// folder per instance, with a lock file held for as long as the instance runs.
// A folder whose lock nobody holds was left by an instance that did not end
// normally (a crash, a kill, a power cut): the next start may offer its files.
// A live instance's folder is never offered, and two instances never write
// into the same folder.
//
//   RecoveryFolder mine(dataRoot + "Recovery/");
//   for (ClaimedRecovery &left : ClaimLeftRecoveries(root)) ...offer left.path...
//   QString folder = mine.ensure(&error);   // made and locked on first use
//   ...write files into folder...
//   mine.remove();                          // normal end

#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

namespace mtv {

class RecoveryFolder {
public:
    explicit RecoveryFolder(const QString &root);
    ~RecoveryFolder(); // releases the lock; the files stay for the next start
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    // This instance's folder (ending with "/"), made and locked on the first
    // call; empty with *error when it cannot be made or locked.
    QString ensure(QString *error);
    bool exists() const { return lock_ != nullptr; }
    QString path() const { return path_; }
    // The folder and its files go: the instance ended normally.
    void remove();

private:
    QString root_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// A folder left behind, locked now by the caller until it is dropped.
struct ClaimedRecovery {
    QString path; // ends with "/"
    std::shared_ptr<QLockFile> lock;
};

// The folders under root whose instance is gone, newest first. Their locks are
// taken, so a second instance starting at the same time offers none of them.
QList<ClaimedRecovery> ClaimLeftRecoveries(const QString &root);

// Removes a claimed folder with its files (restored, or declined).
void RemoveRecovery(const ClaimedRecovery &claimed);

} // namespace mtv
