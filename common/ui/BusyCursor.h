#pragma once
// The wait cursor for as long as the object lives: a poster takes seconds to
// write or print, and the window cannot repaint meanwhile.

#include <QCursor>
#include <QGuiApplication>

namespace mtv {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace mtv
