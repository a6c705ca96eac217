#pragma once
// The splash window shown while the main window is being built.

#include <QWidget>

class QLabel;
class QTimer;

namespace mtv {

class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(QWidget *parent = nullptr);
    void stop(); // stops the dots timer and hides the window
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;
};

} // namespace mtv
