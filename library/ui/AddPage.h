#pragma once
// The Add page: the explorer and the five buttons that fill the picture library.

#include <QWidget>

namespace mtv {

class AddPage : public QWidget {
    Q_OBJECT
public:
    explicit AddPage(QWidget *parent = nullptr);
};

} // namespace mtv
