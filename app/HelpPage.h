#pragma once
// The Help page: the activity log, or the help pages in the built-in browser.

#include <QWidget>

class QListWidget;

namespace mtv {

class HelpPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);

public slots:
    // The log's context menu: a user reporting a problem copies or saves it.
    // Copy takes the selected lines, or every line when none is selected.
    void CopyLog();
    void SaveLogAs();

private:
    void ShowLogMenu(const QPoint &pos);
    QStringList logLines(bool selectedOnly) const;
    QListWidget *logList_ = nullptr;
};

} // namespace mtv
