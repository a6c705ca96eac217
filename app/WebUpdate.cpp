/*
 * Checks for a newer release and downloads its installer through a network plugin. The plugin is
 * loaded on the first transfer and cached for the whole process. CheckForAnUpdate fetches an
 * information page capped at 64 KiB, and finishInfo parses it and sends the version-comparison
 * signals. DownloadTheUpdate then streams the installer into a QSaveFile while hashing and
 * counting bytes. finishDownload commits the file only when the transfer, final address, size and
 * SHA-256 all pass, and may then open it. Each transfer's state lives in a shared_ptr held by the
 * callbacks given to the plugin, and every failure is reported through DownloadError.
 */
#include "app/WebUpdate.h"

#include "app/DesktopOpen.h"
#include "app/NetPluginApi.h"
#include "common/ProgramPlugin.h"
#include "common/TextFile.h"
#include "settings/LanguageIO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>

namespace mtv {

namespace {

// 64 * 1024 = 65536 bytes. If progress reports more than this, the update check is aborted.
constexpr qint64 kMaxPage = 64 * 1024;
// The qint64 cast keeps the product from overflowing int: 2 * 1024^3 = 2147483648, one more than
// the largest 32-bit int.
constexpr qint64 kMaxDownload = qint64(2) * 1024 * 1024 * 1024;

// Records a single load attempt per process. After a failure, `tried` stops any retry, and `error`
// lets each later call repeat the reason.
struct NetPluginState {
    QString fileOverride;
    bool tried = false;
    const NetPluginApi *api = nullptr;
    QString error; // why there is no api
};

// The update check runs on the user-interface thread only.
NetPluginState &NetState()
{
    static NetPluginState state;
    return state;
}

const NetPluginApi *NetApi(QString *error)
{
    NetPluginState &s = NetState();
    // Only the first call loads anything. Later calls return the cached table or the cached
    // failure.
    if (!s.tried) {
        s.tried = true;
        // A path set with UseNetPluginFile replaces the whole candidate list instead of adding to
        // it.
        const QStringList candidates = s.fileOverride.isEmpty() ? ProgramPluginCandidates(NetPluginFileName)
                                                                : QStringList{s.fileOverride};
        const PluginLoad load = LoadProgramPlugin(
            candidates, NetPluginEntryName,
            [](void (*entry)()) -> const void * {
                const auto *api =
                    static_cast<const NetPluginApi *>(reinterpret_cast<NetPluginEntry>(entry)());
                // The table is accepted only when its version and all three struct sizes match
                // this build's definitions. Otherwise null is handed back in place of the table.
                const bool fits =
                    api && api->version == NetPluginApiVersion && api->apiSize == sizeof(NetPluginApi) &&
                    api->endSize == sizeof(NetTransferEnd) && api->callsSize == sizeof(NetTransferCalls);
                return fits ? api : nullptr;
            },
            QStringLiteral("network support"), QStringLiteral("a network plugin"));
        s.api = static_cast<const NetPluginApi *>(load.api);
        s.error = load.error;
    }
    *error = s.error;
    return s.api;
}

// Loopback only: "localhost", ::1 or 127.x.y.z (QUrl keeps IPv4 addresses as dotted quads).
bool IsLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // Each part must parse as 0 to 255 in at most three characters and start with a digit.
        // This refuses forms such as "0001", or a part starting with a sign or space.
        if (!ok || value < 0 || value > 255 || part.size() > 3 || !part.front().isDigit())
            return false;
    }
    return true;
}

// Why a transfer ended without a usable answer, in the user's language.
QString TransferFailure(const NetTransferEnd &end, bool tooLarge)
{
    // Oversize is tested first: the abort that oversize triggers would otherwise be reported as a
    // cancel or timeout.
    if (tooLarge)
        return iact(176);
    if (end.outcome == NetTransferEnd::CancelledOrTimedOut)
        return iact(175);
    // Any other failure passes on the plugin's own message.
    return end.errorString;
}

} // namespace

const QString NetPluginFileName = QStringLiteral("libmontavigo-net.so");

void UseNetPluginFile(const QString &path)
{
    NetPluginState &s = NetState();
    // Resetting the whole state clears `tried`, so the next NetApi call loads again from the given
    // path.
    s = NetPluginState();
    s.fileOverride = path;
}

struct WebUpdate::Transfer {
    void *handle = nullptr; // the plugin's transfer while it runs
    QByteArray page;
    bool tooLarge = false;
};

WebUpdate::WebUpdate(QObject *parent) : QObject(parent)
{
    // By default the file's local URL is handed to the desktop opener. setOpener can replace this.
    opener_ = [this](const QString &path, std::function<void(bool)> done) {
        OpenWithDesktop(QUrl::fromLocalFile(path), this, std::move(done));
    };
}

WebUpdate::~WebUpdate()
{
    // The session is released through the plugin that made it. An unfinished download is
    // cancelled, so its partial file never reaches the target path.
    if (access_)
        net_->deleteAccess(access_);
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
    // https and file addresses are always allowed. Plain http is allowed only with the loopback
    // flag and a loopback host, and any other scheme is refused.
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    if (scheme == QLatin1String("http") && allowLoopbackHttp_)
        return IsLoopbackHost(url.host());
    return false;
}

std::shared_ptr<WebUpdate::Transfer>
WebUpdate::startTransfer(const QUrl &url, std::function<void(Transfer &, const QByteArray &)> data,
                         std::function<void(Transfer &, qint64, qint64)> progress,
                         std::function<void(Transfer &, const NetTransferEnd &)> finished)
{
    // The plugin is looked up lazily. When it is missing, the reason goes out through
    // DownloadError and the caller gets null.
    if (!net_) {
        QString why;
        net_ = NetApi(&why);
        if (!net_) {
            emit DownloadError(why);
            return nullptr;
        }
    }
    if (!access_)
        access_ = net_->newAccess();
    auto transfer = std::make_shared<Transfer>();
    NetTransferCalls calls;
    // Each callback holds its own copy of the shared_ptr, so the Transfer lives at least as long
    // as these callback objects.
    calls.data = [transfer, data](const QByteArray &chunk) { data(*transfer, chunk); };
    calls.progress = [transfer, progress](qint64 done, qint64 total) { progress(*transfer, done, total); };
    calls.finished = [transfer, finished](const NetTransferEnd &end) {
        // The handle is cleared before the caller's handler runs, so an abort after the end does
        // nothing.
        transfer->handle = nullptr;
        finished(*transfer, end);
    };
    transfer->handle = net_->get(access_, url, timeoutMs_, calls);
    return transfer;
}

void WebUpdate::abort(Transfer &transfer)
{
    // Aborting only makes sense while the plugin still holds a handle.
    if (transfer.handle)
        net_->abort(transfer.handle);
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
    startTransfer(
        infoUrl_,
        [](Transfer &t, const QByteArray &chunk) {
            // After the page is marked too large, further chunks are dropped rather than stored.
            if (!t.tooLarge)
                t.page += chunk;
        },
        [this](Transfer &t, qint64 done, qint64) {
            // For example, done = 70000 exceeds 65536: the transfer is marked and aborted once,
            // and finishInfo then reports the size failure.
            if (done > kMaxPage && !t.tooLarge) {
                t.tooLarge = true;
                abort(t);
            }
        },
        [this](Transfer &t, const NetTransferEnd &end) { finishInfo(t, end); });
}

void WebUpdate::finishInfo(const Transfer &transfer, const NetTransferEnd &end)
{
    QString error;
    if (transfer.tooLarge || end.outcome != NetTransferEnd::Done) {
        emit DownloadError(TransferFailure(end, transfer.tooLarge));
        return;
    }
    // The address the transfer ended at is held to the same rules as the requested one.
    if (!isAllowed(end.finalUrl)) {
        emit DownloadError(iact(174) + QStringLiteral(": ") + end.finalUrl.toDisplayString());
        return;
    }
    UpdateInfo parsed;
    UpdatePageFault fault = UpdatePageFault::None;
    if (!ParseUpdateInfo(transfer.page, &parsed, &error, &fault)) {
        // Said in the user's language: a page too large is what a transfer cut short says.
        emit DownloadError(fault == UpdatePageFault::NoProductOrVersion
                               ? iact(176) + QStringLiteral(" (") + iact(170) + QStringLiteral(")")
                               : iact(176));
        return;
    }
    // info_ is stored before any signal, so handlers can already read info() and the version.
    info_ = parsed;
    emit AfterGetInfo();
    // Only a positive comparison counts as newer. An equal or older version ends in NoUpdateFound.
    if (CompareVersions(info_.version, ownVersion_) > 0)
        emit UpdateAvailable(ownVersion_, info_.version);
    else
        emit NoUpdateFound();
}

void WebUpdate::DownloadTheUpdate(const QString &targetFolder)
{
    // target_ is non-null for exactly as long as a download is in progress.
    if (target_)
        return; // one download at a time
    if (!isAllowed(info_.download)) {
        emit DownloadError(iact(174) + QStringLiteral(": ") + info_.download.toDisplayString());
        return;
    }
    // The page must give a checksum and a size between 0 and 2 GiB inclusive. A size of 0 passes.
    if (info_.sha256.isEmpty() || info_.size < 0 || info_.size > kMaxDownload) {
        emit DownloadError(iact(176) + QStringLiteral(" (") + iact(169) + QStringLiteral(")"));
        return;
    }
    targetPath_ = QDir(targetFolder).filePath(ClientFileName());
    // With overwriting turned off, an existing file stops the download before anything is written.
    if (!uoOverwrite && QFile::exists(targetPath_)) {
        emit DownloadError(QLatin1Char('"') + QDir::toNativeSeparators(targetPath_) + QStringLiteral("\" ") +
                           iact(168));
        return;
    }
    // QSaveFile writes to a separate file and replaces targetPath_ only on commit.
    target_ = new QSaveFile(targetPath_);
    // Unbuffered: a full disk then reports its reason with the failing write.
    if (!target_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = target_->errorString();
        delete target_;
        target_ = nullptr;
        emit DownloadError(why);
        return;
    }
    // The hash, byte count and write error start fresh for each download.
    hash_ = new QCryptographicHash(QCryptographicHash::Sha256);
    received_ = 0;
    writeError_.clear();
    emit UpdateAvailable(ownVersion_, info_.version);
    emit BeforeDownload(targetPath_);

    const std::shared_ptr<Transfer> transfer = startTransfer(
        info_.download,
        [this](Transfer &t, const QByteArray &chunk) {
            if (!writeError_.isEmpty())
                return;
            received_ += chunk.size();
            // Bytes are counted before they are hashed or written. For example, with a size of
            // 1000 and chunks of 600 and 600, the second chunk gives 1200 and aborts before it
            // touches the file.
            if (received_ > info_.size) {
                writeError_ = iact(177);
                abort(t);
                return;
            }
            hash_->addData(chunk);
            if (!WriteAll(target_, chunk.constData(), chunk.size(), &writeError_))
                abort(t);
        },
        [this](Transfer &, qint64 done, qint64 total) {
            // When the plugin reports no positive total, the size from the page stands in as the
            // total.
            emit Download(total > 0 ? total : info_.size, done);
        },
        [this](Transfer &t, const NetTransferEnd &end) { finishDownload(t, end); });
    // A null transfer means DownloadError has already been sent, so the opened file is discarded.
    if (!transfer)
        dropTarget();
}

void WebUpdate::dropTarget()
{
    if (target_)
        target_->cancelWriting();
    delete target_;
    target_ = nullptr;
    delete hash_;
    hash_ = nullptr;
}

void WebUpdate::finishDownload(const Transfer &, const NetTransferEnd &end)
{
    // The first reason found wins, in this order: write error, transfer outcome, final address,
    // byte count, checksum, commit. commit runs only when every earlier check has passed.
    QString why = writeError_;
    if (why.isEmpty() && end.outcome != NetTransferEnd::Done)
        why = TransferFailure(end, false);
    if (why.isEmpty() && !isAllowed(end.finalUrl))
        why = iact(174) + QStringLiteral(": ") + end.finalUrl.toDisplayString();
    if (why.isEmpty() && received_ != info_.size)
        why = iact(177) + QStringLiteral(" (%1 / %2 bytes)").arg(received_).arg(info_.size);
    // The finished digest is compared byte for byte with the checksum from the page.
    if (why.isEmpty() && hash_->result() != info_.sha256)
        why = iact(177) + QStringLiteral(" (SHA-256)");
    if (why.isEmpty() && !target_->commit())
        why = target_->errorString();
    dropTarget();
    if (!why.isEmpty()) {
        emit DownloadError(why);
        return;
    }
    emit AfterDownload(targetPath_);
    // The file is opened only when uoRunUpdate is set and an opener exists.
    if (!uoRunUpdate || !opener_)
        return;
    // The path is copied, so the opener's callback keeps it even if targetPath_ changes later.
    const QString installer = targetPath_;
    opener_(installer, [this, installer](bool opened) {
        if (!opened) {
            // The file is good and stays: the user can start it from where it is.
            emit DownloadError(iact(167) + QStringLiteral(" \"") + QDir::toNativeSeparators(installer) +
                               QLatin1Char('"'));
            return;
        }
        // Termination is requested only after the installer was actually opened.
        if (uoTerminate)
            emit TerminateRequested();
    });
}

} // namespace mtv
