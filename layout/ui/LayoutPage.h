#pragma once
// The Layout page: the page design with its paper and collage-type options,
// the layer edit buttons and the galleries of lay-out elements.

#include <QWidget>

namespace mtv {

class LayoutPage : public QWidget {
    Q_OBJECT
public:
    explicit LayoutPage(QWidget *parent = nullptr);
};

} // namespace mtv
