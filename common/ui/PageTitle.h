#pragma once
// The heading of a page: large bold text with a faint mirror image below its
// baseline. The text colour follows the skin (button text) unless set.

#include <QColor>
#include <QLabel>

namespace mtv {

class PageTitle : public QLabel {
    Q_OBJECT
public:
    explicit PageTitle(QWidget *parent = nullptr);
    explicit PageTitle(const QString &text, QWidget *parent = nullptr);

    void setTextColour(const QColor &c);
    // The colour in use: the one set, else the palette's button text.
    QColor textColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int reflectionHeight() const;

    QColor colour_;
};

} // namespace mtv
