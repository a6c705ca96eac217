#pragma once
// The Collage page: the design as it will be built, the collage options and
// the button that starts (and cancels) the creation.

#include <QWidget>

namespace mtv {

class CollagePage : public QWidget {
    Q_OBJECT
public:
    explicit CollagePage(QWidget *parent = nullptr);
};

} // namespace mtv
