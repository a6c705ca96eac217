#pragma once
// The heading of a page: large bold text with a faint mirror image below its
// baseline. The skin sets the text colour; until then it is the label's own.

#include "common/ui/Controls.h"

namespace mtv {

class PageTitle : public ColourLabel {
    Q_OBJECT
public:
    explicit PageTitle(QWidget *parent = nullptr);
    explicit PageTitle(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int reflectionHeight() const;
};

} // namespace mtv
