#pragma once
// The update-information page: plain text lines "field=value" naming the
// product, its version and its download. The download is only ever opened
// when its size and SHA-256 match what the page promises.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace mtv {

struct UpdateInfo {
    QString product;       // mxProduct
    QString version;       // mxVersion, e.g. "3.0.7.1"
    QUrl download;         // mxDownload
    QString clientName;    // mxClientSideName: file name on the user's disk
    QString runParameters; // mxRunParameters
    QString redirection;   // mxRedirection
    QString changes[3];    // mxChanges, mxChanges2, mxChanges3
    QString author, email; // mxAuthor, mxEmail
    QByteArray sha256;     // mxSha256: 32 bytes
    qint64 size = -1;      // mxSize in bytes
};

// Why a page was refused, for callers that word it in the user's language.
enum class UpdatePageFault { None, TooLarge, NoProductOrVersion };

// Parses a page. False (with *error, and *fault) when it lacks the product or
// the version, or is too large to be a page of ours (64 KiB).
bool ParseUpdateInfo(const QByteArray &page, UpdateInfo *info, QString *error = nullptr,
                     UpdatePageFault *fault = nullptr);

// Compares dotted versions numerically: <0, 0, >0. Missing parts count as 0;
// a part that is not a number compares as 0.
int CompareVersions(const QString &a, const QString &b);

// The file name a download may take: the last path component of name, never
// a path, never "." or "..", never empty (then "update.bin").
QString SafeDownloadName(const QString &name);

} // namespace mtv
