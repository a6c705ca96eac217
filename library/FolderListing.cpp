#include "library/FolderListing.h"

#include "common/Functions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mtv {

namespace {

// Files and folders as a user sees them in the explorer: no hidden ones, no "." and "..".
constexpr QDir::Filters kVisibleFiles = QDir::Files | QDir::NoDotAndDotDot;

// Natural order: runs of digits compare by value, everything else ignoring case. Written out
// rather than left to the collator, which does not compare numbers in the C locale.
int NaturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare by value without converting: skip leading zeros, then length, then digits.
            qsizetype zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == QLatin1Char('0'))
                ++zi;
            while (zj + 1 < ej && b[zj] == QLatin1Char('0'))
                ++zj;
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj ? -1 : 1;
            if (const int c = QStringView(a).sliced(zi, ei - zi).compare(QStringView(b).sliced(zj, ej - zj)))
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return QString::compare(a, b, Qt::CaseSensitive);
}

void SortInfos(QFileInfoList &infos)
{
    std::stable_sort(infos.begin(), infos.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return NaturalCompare(a.fileName(), b.fileName()) < 0;
    });
}

QStringList Paths(const QFileInfoList &infos)
{
    QStringList out;
    out.reserve(infos.size());
    for (const QFileInfo &fi : infos)
        out << fi.filePath();
    return out;
}

QFileInfoList MatchingFiles(const QString &folder, const QStringList &extensions)
{
    QFileInfoList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QFileInfoList all = dir.entryInfoList(kVisibleFiles, QDir::Unsorted);
    files.reserve(all.size());
    for (const QFileInfo &fi : all)
        if (fi.isFile() && extensions.contains(fi.suffix().toLower()))
            files << fi;
    SortInfos(files);
    return files;
}

} // namespace

QStringList AcceptedExtensionList()
{
    return AcceptedExtensions.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList MaskExtensionList()
{
    QStringList out;
    for (const QString &pattern : ExplorerFilePatterns())
        out << pattern.mid(2).toLower(); // "*.jpg" -> "jpg"
    return out;
}

QStringList FolderFiles(const QString &folder, const QStringList &extensions)
{
    return Paths(MatchingFiles(folder, extensions));
}

QStringList ExplorerItems(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    SortInfos(folders);
    return Paths(folders) + Paths(MatchingFiles(folder, MaskExtensionList()));
}

QString PathExtension(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const QString last = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot);
}

bool PassesDropFilter(const QString &path)
{
    const QString ext = PathExtension(path);
    return !ext.isEmpty() && ExplorerFileMask.contains(ext, Qt::CaseSensitive);
}

bool IsVideoPath(const QString &path)
{
    const QString ext = PathExtension(path);
    if (ext.isEmpty())
        return false;
    // Any case, as the folder listing takes them: CLIP.MP4 is as much a video as clip.mp4.
    const qsizetype at = ExplorerFileMask.indexOf(ext.toLower(), 0, Qt::CaseSensitive);
    return at >= 0 && at + 1 > 50;
}

} // namespace mtv
