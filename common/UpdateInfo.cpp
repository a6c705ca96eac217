/*
 * Reads the update page's key=value lines into an UpdateInfo, orders dotted version strings and
 * reduces a download name to a bare file name. ParseUpdateInfo decodes the page with DecodeText
 * and splits it with SplitLines, reporting a failure both as text and as an UpdatePageFault.
 */
#include "common/UpdateInfo.h"

#include "common/TextFile.h"

#include <QStringList>

namespace mtv {

bool ParseUpdateInfo(const QByteArray &page, UpdateInfo *info, QString *error, UpdatePageFault *fault)
{
    *info = UpdateInfo();
    if (fault)
        *fault = UpdatePageFault::None;
    // Both outputs are optional; fail fills whichever was given and returns false.
    auto fail = [error, fault](UpdatePageFault kind, const QString &why) {
        if (error)
            *error = why;
        if (fault)
            *fault = kind;
        return false;
    };
    // The 64 KiB limit is checked on the raw bytes, before any decoding.
    if (page.size() > 64 * 1024)
        return fail(UpdatePageFault::TooLarge, QStringLiteral("the update page is too large"));
    for (const QString &raw : SplitLines(DecodeText(page))) {
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // Lines without '=' or with '=' first are skipped; the value runs from the first '=', so
        // it may itself contain '='.
        if (eq <= 0)
            continue;
        // Keys are trimmed and compared case-insensitively; unknown keys are ignored and a
        // repeated key keeps its last value.
        const QString key = raw.left(eq).trimmed().toLower();
        const QString value = raw.mid(eq + 1).trimmed();
        if (key == QLatin1String("mxproduct"))
            info->product = value;
        else if (key == QLatin1String("mxversion"))
            info->version = value;
        else if (key == QLatin1String("mxdownload"))
            info->download = QUrl(value, QUrl::StrictMode);
        else if (key == QLatin1String("mxclientsidename"))
            info->clientName = value;
        else if (key == QLatin1String("mxrunparameters"))
            info->runParameters = value;
        else if (key == QLatin1String("mxredirection"))
            info->redirection = value;
        else if (key == QLatin1String("mxchanges"))
            info->changes[0] = value;
        else if (key == QLatin1String("mxchanges2"))
            info->changes[1] = value;
        else if (key == QLatin1String("mxchanges3"))
            info->changes[2] = value;
        else if (key == QLatin1String("mxauthor"))
            info->author = value;
        else if (key == QLatin1String("mxemail"))
            info->email = value;
        else if (key == QLatin1String("mxsha256")) {
            const QByteArray hash = QByteArray::fromHex(value.toLatin1());
            // fromHex skips characters that are not hex digits, so both the 64-character text and
            // the 32-byte result are required; anything else leaves sha256 empty.
            info->sha256 = hash.size() == 32 && value.size() == 64 ? hash : QByteArray();
        } else if (key == QLatin1String("mxsize")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A negative or unparsable size becomes -1.
            info->size = ok && n >= 0 ? n : -1;
        }
    }
    // Only product and version are required; every other field may stay empty.
    if (info->product.isEmpty() || info->version.isEmpty())
        return fail(UpdatePageFault::NoProductOrVersion,
                    QStringLiteral("the update page names no product or version"));
    return true;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    // Missing parts count as 0 and non-numeric parts parse as 0, so "1.2" equals "1.2.0"; parts
    // compare as numbers, so "1.10" against "1.9" gives 1.
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa[i].trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString SafeDownloadName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes first so the last component is taken for either separator:
    // "dir\\..\\setup.exe" gives "setup.exe", and "dir/" gives an empty name.
    n = n.section(QLatin1Char('/'), -1).trimmed();
    n.remove(QChar(0));
    // An empty name or a bare dot entry falls back to a fixed name.
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return QStringLiteral("update.bin");
    return n;
}

} // namespace mtv
