#pragma once
// The Home page: logo, product name, tag line and feature slogans, and the
// start-up status line.

#include <QWidget>

namespace mtv {

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace mtv
