#pragma once
// What the screenshot drivers share: letting the window settle before a shot.

#include <QCoreApplication>
#include <QElapsedTimer>

namespace mtv::tools {

// Runs the event loop for ms milliseconds: thumbnails and layouts arrive meanwhile.
inline void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace mtv::tools
