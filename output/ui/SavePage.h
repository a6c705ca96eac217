#pragma once
// The Save page: the finished collage with its zoom, and the save and print buttons.

#include <QWidget>

namespace mtv {

class SavePage : public QWidget {
    Q_OBJECT
public:
    explicit SavePage(QWidget *parent = nullptr);
};

} // namespace mtv
