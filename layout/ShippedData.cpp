#include "layout/ShippedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mtv {

bool FolderMissingOrEmpty(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return true;
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

namespace {

int CopyTree(const QString &from, const QString &to, int depth)
{
    // The shipped tree is a few levels deep; anything deeper is not ours.
    if (depth > 8 || !QDir().mkpath(to))
        return 0;
    int copied = 0;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink())
            continue;
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir())
            copied += CopyTree(e.filePath(), target, depth + 1);
        else if (e.isFile() && !QFileInfo::exists(target) && QFile::copy(e.filePath(), target))
            ++copied;
    }
    return copied;
}

} // namespace

QString ShippedPictureFile(const QString &path)
{
    if (path.isEmpty() || !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        QFileInfo::exists(path))
        return path;
    const QString drawing = path.left(path.size() - 4) + QStringLiteral(".svg");
    return QFileInfo(drawing).isFile() ? drawing : path;
}

int InstallShippedData(const QString &shippedFolder, const QString &dataFolder)
{
    if (!QFileInfo(shippedFolder).isDir())
        return -1;
    return CopyTree(QDir::cleanPath(shippedFolder), QDir::cleanPath(dataFolder), 0);
}

} // namespace mtv
