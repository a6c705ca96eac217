#include "app/WebUpdate.h"

#include "common/TextFile.h"
#include "settings/LanguageIO.h"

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
const char *const kTooLarge = "mtvTooLarge";

// Why a transfer ended without a usable answer, in the user's language.
QString TransferFailure(const QNetworkReply *reply)
{
    if (reply->property(kTooLarge).toBool())
        return iact(176);
    // A transfer timeout ends the reply as cancelled.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return iact(175);
    return reply->errorString();
}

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
    if (infoUrl_.isEmpty()) {
        emit DownloadError(iact(173));
        return;
    }
    if (!isAllowed(infoUrl_)) {
        emit DownloadError(iact(174) + QStringLiteral(": ") + infoUrl_.toDisplayString());
        return;
    }
    QNetworkRequest req(infoUrl_);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs_);
    QNetworkReply *reply = net_->get(req);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 done, qint64) {
        if (done > kMaxPage) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishInfo(reply); });
}

void WebUpdate::finishInfo(QNetworkReply *reply)
{
    reply->deleteLater();
    QString error;
    if (reply->error() != QNetworkReply::NoError) {
        emit DownloadError(TransferFailure(reply));
        return;
    }
    if (!isAllowed(reply->url())) {
        emit DownloadError(iact(174) + QStringLiteral(": ") + reply->url().toDisplayString());
        return;
    }
    UpdateInfo parsed;
    if (!ParseUpdateInfo(reply->readAll(), &parsed, &error)) {
        emit DownloadError(iact(176) + QStringLiteral(" (") + error + QStringLiteral(")"));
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
        emit DownloadError(iact(174) + QStringLiteral(": ") + info_.download.toDisplayString());
        return;
    }
    if (info_.sha256.isEmpty() || info_.size < 0 || info_.size > kMaxDownload) {
        emit DownloadError(iact(176) + QStringLiteral(" (no checksum and size for the download)"));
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
            writeError_ = iact(177);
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
        why = TransferFailure(reply);
    if (why.isEmpty() && !isAllowed(reply->url()))
        why = iact(174) + QStringLiteral(": ") + reply->url().toDisplayString();
    if (why.isEmpty() && received_ != info_.size)
        why = iact(177) + QStringLiteral(" (%1 / %2 bytes)").arg(received_).arg(info_.size);
    if (why.isEmpty() && hash_->result() != info_.sha256)
        why = iact(177) + QStringLiteral(" (SHA-256)");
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
