#pragma once
// The heading of a page: large bold text with a faint mirror image below its
// baseline. The skin sets the text colour; until then it is the label's own.

#include <QColor>
#include <QLabel>

namespace mtv {

class PageTitle : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour)
public:
    explicit PageTitle(QWidget *parent = nullptr);
    explicit PageTitle(const QString &text, QWidget *parent = nullptr);

    void setTextColour(const QColor &c);
    // The colour in use: the one set, else the palette's window text as for any label.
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
