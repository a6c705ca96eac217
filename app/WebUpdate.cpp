#include "app/WebUpdate.h"

#include "common/TextFile.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

namespace mtv {

namespace {

constexpr qint64 kMaxPage = 64 * 1024;
constexpr qint64 kMaxDownload = qint64(2) * 1024 * 1024 * 1024;

} // namespace

WebUpdate::WebUpdate(QObject *parent) : QObject(parent), net_(new QNetworkAccessManager(this))
{
    opener_ = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

WebUpdate::~WebUpdate()
{
    if (target_)
        target_->cancelWriting();
    delete target_;
    delete hash_;
}

bool WebUpdate::isAllowed(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    if (scheme == QLatin1String("http") && allowLoopbackHttp_) {
        const QHostAddress host(url.host());
        return host.isLoopback() || url.host() == QLatin1String("localhost");
    }
    return false;
}

void WebUpdate::CheckForAnUpdate()
{
    if (!isAllowed(infoUrl_)) {
        emit DownloadError(QStringLiteral("the update address is not a secure address"));
        return;
    }
    QNetworkRequest req(infoUrl_);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs_);
    QNetworkReply *reply = net_->get(req);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 done, qint64) {
        if (done > kMaxPage)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishInfo(reply); });
}

void WebUpdate::finishInfo(QNetworkReply *reply)
{
    reply->deleteLater();
    QString error;
    if (reply->error() != QNetworkReply::NoError) {
        emit DownloadError(reply->errorString());
        return;
    }
    if (!isAllowed(reply->url())) {
        emit DownloadError(QStringLiteral("the update page moved to an address that is not secure"));
        return;
    }
    UpdateInfo parsed;
    if (!ParseUpdateInfo(reply->readAll(), &parsed, &error)) {
        // A page we cannot use changes nothing on screen.
        emit DownloadError(error);
        return;
    }
    info_ = parsed;
    emit AfterGetInfo();
    if (CompareVersions(info_.version, ownVersion_) > 0)
        emit UpdateAvailable(ownVersion_, info_.version);
    else
        emit NoUpdateFound();
}

void WebUpdate::DownloadTheUpdate(const QString &targetFolder)
{
    if (target_)
        return; // one download at a time
    if (!isAllowed(info_.download)) {
        emit DownloadError(QStringLiteral("the download address is not a secure address"));
        return;
    }
    if (info_.sha256.isEmpty() || info_.size < 0 || info_.size > kMaxDownload) {
        emit DownloadError(QStringLiteral("the update page gives no checksum and size for the download"));
        return;
    }
    targetPath_ = QDir(targetFolder).filePath(ClientFileName());
    if (!uoOverwrite && QFile::exists(targetPath_)) {
        emit DownloadError(QStringLiteral("%1 exists already").arg(targetPath_));
        return;
    }
    target_ = new QSaveFile(targetPath_);
    // Unbuffered: a full disk then reports its reason with the failing write.
    if (!target_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = target_->errorString();
        delete target_;
        target_ = nullptr;
        emit DownloadError(why);
        return;
    }
    hash_ = new QCryptographicHash(QCryptographicHash::Sha256);
    received_ = 0;
    writeError_.clear();
    emit UpdateAvailable(ownVersion_, info_.version);
    emit BeforeDownload(targetPath_);

    QNetworkRequest req(info_.download);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs_);
    QNetworkReply *reply = net_->get(req);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const QByteArray chunk = reply->readAll();
        received_ += chunk.size();
        if (received_ > info_.size) {
            writeError_ = QStringLiteral("the download is larger than announced");
            reply->abort();
            return;
        }
        hash_->addData(chunk);
        if (!WriteAll(target_, chunk.constData(), chunk.size(), &writeError_))
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 done, qint64 total) { emit Download(total > 0 ? total : info_.size, done); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishDownload(reply); });
}

void WebUpdate::finishDownload(QNetworkReply *reply)
{
    reply->deleteLater();
    QString why = writeError_;
    if (why.isEmpty() && reply->error() != QNetworkReply::NoError)
        why = reply->errorString();
    if (why.isEmpty() && !isAllowed(reply->url()))
        why = QStringLiteral("the download moved to an address that is not secure");
    if (why.isEmpty() && received_ != info_.size)
        why = QStringLiteral("the download has %1 bytes, the page announced %2").arg(received_).arg(info_.size);
    if (why.isEmpty() && hash_->result() != info_.sha256)
        why = QStringLiteral("the download does not match its checksum");
    if (why.isEmpty() && !target_->commit())
        why = target_->errorString();
    else if (!why.isEmpty())
        target_->cancelWriting();
    delete target_;
    target_ = nullptr;
    delete hash_;
    hash_ = nullptr;
    if (!why.isEmpty()) {
        emit DownloadError(why);
        return;
    }
    emit AfterDownload(targetPath_);
    if (uoRunUpdate && opener_ && opener_(targetPath_) && uoTerminate)
        emit TerminateRequested();
}

} // namespace mtv
