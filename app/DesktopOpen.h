#pragma once
// Hands a web address or a file to the desktop's opener and says, once it
// knows, whether a program took it.
//
// xdg-open is run and watched: it exits with a non-zero code when it finds
// no program for the address (3 when there is no browser at all), which the
// desktop services call cannot see, since it only starts the launcher. A
// launcher still running after LauncherPatienceMs has handed the address to
// a program that is now open (for some browsers xdg-open waits until they
// close): that counts as opened. Without xdg-open, the desktop services
// answer at once.

#include <QUrl>

#include <functional>

class QObject;

namespace mtv {

inline constexpr int LauncherPatienceMs = 5000;

// done(opened) is called once, later, unless context is gone by then.
void OpenWithDesktop(const QUrl &url, QObject *context, std::function<void(bool opened)> done);

} // namespace mtv
