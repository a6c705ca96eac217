/*
 * Keeps every log line in memory, stamped with the time; log also sets errorsLogged_ when
 * MarksError matches and then emits lineAdded. clear resets both the lines and the flag.
 */
#include "common/ActivityLog.h"

#include "common/TextFile.h"

namespace mtv {

ActivityLog &ActivityLog::instance()
{
    // Built on the first call; the private constructor leaves this as the only instance.
    static ActivityLog log;
    return log;
}

bool MarksError(const QString &text, const QStringList &words)
{
    // Exact case: "Error reading" marks a line, "error reading" does not.
    if (text.contains(QLatin1String("Warning"), Qt::CaseSensitive)
        || text.contains(QLatin1String("Error"), Qt::CaseSensitive))
        return true;
    for (const QString &w : words)
        if (!w.isEmpty() && text.contains(w, Qt::CaseSensitive))
            return true;
    return false;
}

void ActivityLog::log(const QString &text)
{
    // An empty clock_ uses the real time.
    const QTime now = clock_ ? clock_() : QTime::currentTime();
    const QString line = now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + text;
    lines_.append(line);
    if (MarksError(text, warningWords_))
        errorsLogged_ = true;
    emit lineAdded(line);
}

bool ActivityLog::saveTo(const QString &path, QString *error) const
{
    return WriteTextLines(path, lines_, error);
}

void ActivityLog::clear()
{
    lines_.clear();
    errorsLogged_ = false;
}

} // namespace mtv
