#pragma once
// The status bar of the main window: four panels side by side and, over
// panel 2, the progress panel that is shown only while a collage is made.

#include <QFrame>

class QLabel;
class QProgressBar;

namespace mtv {

class StatusLine : public QFrame {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    static constexpr int PanelCount = 4;
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    void setPanelWidth(int panel, int width);
    int panelWidth(int panel) const;

    QFrame *gaugePanel() const { return gauge_; }
    QProgressBar *progressBar() const { return bar_; }
    // Lays GaugePanel over panel 2, which takes the width the other panels leave.
    void placeGauge();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    int textWidth(int panel) const;
    QLabel *panels_[PanelCount] = {};
    int widths_[PanelCount] = {200, 140, 0, 200};
    QFrame *gauge_ = nullptr;
    QProgressBar *bar_ = nullptr;
};

} // namespace mtv
