#pragma once
// The Collage page: the design as it will be built, the collage options and
// the button that starts (and cancels) the creation.

#include <QWidget>

namespace mtv {

class CollagePage : public QWidget {
    Q_OBJECT
public:
    explicit CollagePage(QWidget *parent = nullptr);

    // The amount bar NumberBar as the picture library sets it. The maximum never goes below the
    // bar's minimum; a value above a lowered maximum drops to it without the change handler
    // running. value >= 0 is then set like a user's move (the handler runs when it changes).
    void SetAmountRange(int maximum, int value);
    // Label10, the amount bar's label.
    void SetAmountLabel(const QString &text);
};

} // namespace mtv
