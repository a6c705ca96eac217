// Settings kept as they change, and the window's place between runs.

#include "app/MainProgram.h"

#include "library/ui/ExplorerBrowser.h"
#include "library/ui/LibraryController.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

namespace mtv {

namespace {

const QString kWindow = QStringLiteral("Window");

} // namespace

void TForm1::WatchSettings()
{
    if (settingsWatched_)
        return;
    settingsTimer_ = new QTimer(this);
    settingsTimer_->setObjectName(QStringLiteral("SettingsTimer"));
    settingsTimer_->setSingleShot(true);
    settingsTimer_->setInterval(SettingsWriteDelayMs);
    connect(settingsTimer_, &QTimer::timeout, this, &TForm1::WriteSettings);

    QStringList names{QStringLiteral("LanguageCombo"), QStringLiteral("StyleCombo")};
    for (const SettingKey &k : SettingKeys())
        if (*k.control)
            names << QString::fromLatin1(k.control);
    for (const QString &name : names) {
        QObject *control = findChild<QObject *>(name);
        if (auto *combo = qobject_cast<QComboBox *>(control))
            connect(combo, &QComboBox::currentIndexChanged, this, &TForm1::ScheduleSettingsWrite);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::toggled, this, &TForm1::ScheduleSettingsWrite);
        else if (auto *slider = qobject_cast<QAbstractSlider *>(control))
            connect(slider, &QAbstractSlider::valueChanged, this, &TForm1::ScheduleSettingsWrite);
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            connect(spin, &QSpinBox::valueChanged, this, &TForm1::ScheduleSettingsWrite);
    }
    if (ExplorerBrowser *explorer = libraryUi_->explorer())
        connect(explorer, &ExplorerBrowser::pathChanged, this, &TForm1::ScheduleSettingsWrite);
    settingsWatched_ = true;
}

void TForm1::ScheduleSettingsWrite()
{
    // Each change starts the wait again: a slider dragged is written once, after it stops.
    if (settingsWatched_ && !exiting_)
        settingsTimer_->start();
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    ScheduleSettingsWrite();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ScheduleSettingsWrite();
}

void TForm1::WriteWindowPlace(IniFile *ini) const
{
    // The size and place the window has when not maximised, so a maximised
    // window comes back maximised and, once restored, as large as it was.
    const QRect normal = isMaximized() ? normalGeometry() : QRect(pos(), size());
    ini->writeInteger(kWindow, QStringLiteral("Left"), normal.x());
    ini->writeInteger(kWindow, QStringLiteral("Top"), normal.y());
    ini->writeInteger(kWindow, QStringLiteral("Width"), normal.width());
    ini->writeInteger(kWindow, QStringLiteral("Height"), normal.height());
    ini->writeBool(kWindow, QStringLiteral("Maximized"), isMaximized());
    ini->writeInteger(kWindow, QStringLiteral("Page"), CurrentSideTab);
}

void TForm1::ReadWindowPlace()
{
    IniFile ini;
    QString ignored;
    // A first start (or a file without the section) keeps the window as it is made.
    if (!ini.load(SettingsFilePath(folders_), &ignored) || !ini.hasSection(kWindow))
        return;
    const int page = ini.readInteger(kWindow, QStringLiteral("Page"), -1);
    if (page >= 0 && page < 10)
        lastPage_ = page;
    const QSize stored(ini.readInteger(kWindow, QStringLiteral("Width"), 0),
                       ini.readInteger(kWindow, QStringLiteral("Height"), 0));
    const QPoint place(ini.readInteger(kWindow, QStringLiteral("Left"), 0),
                       ini.readInteger(kWindow, QStringLiteral("Top"), 0));
    if (stored.isValid()) {
        QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            room = screen->availableGeometry().size();
        resize(stored.boundedTo(room).expandedTo(minimumSize()));
    }
    // Only a place on a screen that is still there; where the platform places
    // windows itself, the move is ignored.
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(place)) {
            move(place);
            break;
        }
    if (ini.readBool(kWindow, QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

} // namespace mtv
