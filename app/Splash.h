#pragma once
// The splash window shown while the main window is being built.

#include <QPointer>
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
    // Watches the application for message boxes: the splash stays on top of
    // every window, so it steps aside while a box waits for an answer.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;
    QPointer<QWidget> box_; // the box the splash stepped aside for
    bool stopped_ = false;
};

} // namespace mtv
