#pragma once
// The information window: the update panel that reports a version check.
// Its fixed captions are not translated.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mtv {

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QWidget *updatePanel() const { return UpdatePanel; }

private:
    QWidget *UpdatePanel = nullptr;
};

} // namespace mtv
