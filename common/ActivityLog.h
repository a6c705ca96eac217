#pragma once
// The activity log: every operation reports one line here. Lines are kept in
// memory (the Help page shows them) and written to disk only at exit, and only
// when a line mentioned a warning or an error, in English or in the
// language in use.

#include <QObject>
#include <QStringList>
#include <QTime>
#include <functional>

namespace mtv {

class ActivityLog : public QObject {
    Q_OBJECT
public:
    static ActivityLog &instance();

    // Never fails, never shows anything.
    void log(const QString &text);

    const QStringList &lines() const { return lines_; }
    bool errorsLogged() const { return errorsLogged_; }

    // Writes the log to path (CR LF, UTF-8, no BOM), replacing it atomically.
    bool saveTo(const QString &path, QString *error = nullptr) const;

    // Words that mark a warning or an error in the language in use, beside
    // the English "Warning" and "Error" that are always recognised.
    void setWarningWords(const QStringList &words) { warningWords_ = words; }

    // Tests freeze the clock; nullptr restores the real one.
    void setClock(std::function<QTime()> clock) { clock_ = std::move(clock); }
    void clear(); // tests only

signals:
    void lineAdded(const QString &line);

private:
    ActivityLog() = default;
    QStringList lines_;
    bool errorsLogged_ = false;
    QStringList warningWords_;
    std::function<QTime()> clock_;
};

// True when text holds "Warning" or "Error" or one of words (exact case, anywhere).
bool MarksError(const QString &text, const QStringList &words = {});

} // namespace mtv
