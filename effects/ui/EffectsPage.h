#pragma once
// The Effects page: the effect list with its parameters, and one picture shown
// unfiltered and filtered side by side.

#include <QWidget>

namespace mtv {

class EffectsPage : public QWidget {
    Q_OBJECT
public:
    explicit EffectsPage(QWidget *parent = nullptr);
};

} // namespace mtv
