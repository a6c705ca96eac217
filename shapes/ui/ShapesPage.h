#pragma once
// The Shapes page: the shape drawing canvas with its tools, the system shapes
// of the symbol fonts and a typed character as shape.

#include <QWidget>

namespace mtv {

class ShapesPage : public QWidget {
    Q_OBJECT
public:
    explicit ShapesPage(QWidget *parent = nullptr);
};

} // namespace mtv
