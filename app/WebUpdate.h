#pragma once
// The update check: reads the update-information page, compares versions,
// and downloads the new installer with progress. Nothing downloaded is kept,
// let alone opened, unless its size and SHA-256 match the page.

#include "common/UpdateInfo.h"

#include <QObject>
#include <functional>
#include <memory>

class QSaveFile;
class QCryptographicHash;

namespace mtv {

struct NetPluginApi;
struct NetTransferEnd;

// The transfers run in a plugin loaded on the first check (see NetPluginApi.h),
// found beside the executable or in ../lib/montavigo/. Tests may name another
// file before the first check.
extern const QString NetPluginFileName;
void UseNetPluginFile(const QString &path);

class WebUpdate : public QObject {
    Q_OBJECT
public:
    explicit WebUpdate(QObject *parent = nullptr);
    ~WebUpdate() override;

    void setInfoUrl(const QUrl &url) { infoUrl_ = url; }
    QUrl infoUrl() const { return infoUrl_; }
    void setOwnVersion(const QString &v) { ownVersion_ = v; }
    QString ownVersion() const { return ownVersion_; }
    // Plain http to 127.0.0.1 / ::1 only; tests use it for a local server.
    void setAllowLoopbackHttp(bool allow) { allowLoopbackHttp_ = allow; }
    // How a verified download is opened (default: the desktop's opener, see
    // DesktopOpen.h); the opener calls done(false) when no program took it.
    using Opener = std::function<void(const QString &path, std::function<void(bool opened)> done)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    bool uoRunUpdate = false;
    bool uoTerminate = false;
    bool uoOverwrite = true;

    void CheckForAnUpdate();
    void DownloadTheUpdate(const QString &targetFolder);

    const UpdateInfo &info() const { return info_; }
    QString ProductName() const { return info_.product; }
    QString ClientFileName() const { return SafeDownloadName(info_.clientName); }
    QString ProductVersion() const { return info_.version; }

    bool isAllowed(const QUrl &url) const;

signals:
    void AfterGetInfo();
    void NoUpdateFound();
    void UpdateAvailable(const QString &current, const QString &newer);
    void BeforeDownload(const QString &fileName);
    void Download(qint64 total, qint64 done);
    void AfterDownload(const QString &fileName);
    // Every failure of the check or the download ends here, with its reason
    // in the user's language.
    void DownloadError(const QString &message);
    void TerminateRequested();

private:
    struct Transfer;
    // A transfer on the plugin, loaded with the first one; null (with DownloadError sent) when
    // there is no plugin. `finished` gets the transfer back, no longer running.
    std::shared_ptr<Transfer> startTransfer(const QUrl &url,
                                            std::function<void(Transfer &, const QByteArray &)> data,
                                            std::function<void(Transfer &, qint64, qint64)> progress,
                                            std::function<void(Transfer &, const NetTransferEnd &)> finished);
    void abort(Transfer &transfer);
    void dropTarget(); // the download's file (never committed here) and checksum
    void finishInfo(const Transfer &transfer, const NetTransferEnd &end);
    void finishDownload(const Transfer &transfer, const NetTransferEnd &end);

    const NetPluginApi *net_ = nullptr;
    void *access_ = nullptr; // the plugin's session, made with the first transfer
    QUrl infoUrl_;
    QString ownVersion_;
    UpdateInfo info_;
    bool allowLoopbackHttp_ = false;
    int timeoutMs_ = 15000;
    Opener opener_;
    QSaveFile *target_ = nullptr;
    QCryptographicHash *hash_ = nullptr;
    qint64 received_ = 0;
    QString targetPath_;
    QString writeError_;
};

} // namespace mtv
