/*
 * Runs xdg-open in a QProcess with no parent. Three things can answer: the process finishing, the
 * process failing to start, or a patience timer. All three go through one answer lambda. Its
 * shared answered flag lets only the first of them reach done, and the QPointer to context makes
 * all three do nothing once the window is gone. Without xdg-open, the desktop services result is
 * posted through a zero timer, so done still runs after this call returns.
 */
#include "app/DesktopOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace mtv {

void OpenWithDesktop(const QUrl &url, QObject *context, std::function<void(bool opened)> done)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(),
                           [done, opened] { done(opened); });
        return;
    }
    // Not owned by context: a launcher that outlives the window is left to
    // finish (deleting a running QProcess would kill it), then deletes itself.
    auto *process = new QProcess;
    process->setProgram(launcher);
    // Local files are passed as a plain path; every other address is passed in fully
    // percent-encoded form.
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto answered = std::make_shared<bool>(false);
    const QPointer<QObject> alive(context);
    const auto answer = [done, answered, alive](bool opened) {
        if (*answered || !alive)
            return;
        *answered = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         // Crashes and other errors still end in finished, which answers and
                         // deletes the process; only a failed start gets no finished, so only it
                         // is handled here.
                         if (error != QProcess::FailedToStart)
                             return;
                         answer(false);
                         process->deleteLater();
                     });
    QTimer::singleShot(LauncherPatienceMs, process, [answer] { answer(true); });
    process->start();
}

} // namespace mtv
