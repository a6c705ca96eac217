#include "engine/CollageTexts.h"

#include "settings/LanguageIO.h"

#include <QFileInfo>

namespace mtv {

namespace {

// File names of the first `named` files, the rest counted: "a.jpg, b.jpg, … (3)".
QString NameList(const QStringList &files, int named)
{
    QStringList names;
    for (const QString &f : files.mid(0, named))
        names.append(QFileInfo(f).fileName());
    QString list = names.join(QStringLiteral(", "));
    if (files.size() > named)
        list += QStringLiteral(", … (%1)").arg(files.size() - named);
    return list;
}

// "1 photo ..." or "N photos ...": languages need the count's own form of the words after it.
QString Counted(qsizetype count, int singular, int plural, const QString &rest)
{
    return QStringLiteral("%1 %2 %3").arg(count).arg(iact(count == 1 ? singular : plural), rest);
}

} // namespace

QString LowDpiLine(const QStringList &files)
{
    return Counted(files.size(), 163, 183, NameList(files, 20));
}

QString HiddenFacesLine(int faces, const QStringList &files)
{
    return Counted(faces, 187, 189, NameList(files, 20));
}

QString LeftOutLine(int unreadable, int gone, const QStringList &files, const QString &first)
{
    QStringList why;
    if (unreadable > 0)
        why.append(QStringLiteral("%1: %2").arg(iact(164)).arg(unreadable));
    if (gone > 0)
        why.append(QStringLiteral("%1: %2").arg(iact(165)).arg(gone));
    QString reason = why.join(QStringLiteral(", "));
    if (!first.isEmpty())
        reason += QStringLiteral("; ") + first;
    return Counted(files.size(), 162, 181, NameList(files, 50)) + QStringLiteral(" (") + reason +
           QLatin1Char(')');
}

QString ChangedFilesLine(const QStringList &files)
{
    return Counted(files.size(), 86, 87, NameList(files, 50));
}

QString FileGoneReason()
{
    return iact(165);
}

QString PartialCollageLine(int drawn, int wanted)
{
    // A language file may leave out a number: the line then simply goes without it.
    QString line = iact(161);
    line.replace(QLatin1String("%1"), QString::number(drawn));
    line.replace(QLatin1String("%2"), QString::number(wanted));
    return line;
}

} // namespace mtv
