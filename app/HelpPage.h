#pragma once
// The Help page: the activity log, or the help pages in the built-in browser.

#include <QWidget>

namespace mtv {

class HelpPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);
};

} // namespace mtv
