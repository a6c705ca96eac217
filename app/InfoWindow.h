#pragma once
// The information window: the update panel that reports a version check and
// drives the download. Its fixed captions are not translated.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mtv {

class WebUpdate;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // updater: the update component configured by the main window; downloads
    // that are installed at once go to tempFolder.
    explicit TForm2(WebUpdate *updater, const QString &tempFolder, QWidget *parent = nullptr);

    QWidget *updatePanel() const { return UpdatePanel; }
    bool installAfterDownload() const { return InstallAfterDownload; }

public slots:
    void ShowWebUpdate();
    void DownBtnClick();
    void CancelBtnClick();
    void StartDownload();

private:
    void AfterGetInfo();
    void NoUpdateFound();
    void UpdateAvailable();
    void BeforeDownload(const QString &fileName);
    void Download(qint64 total, qint64 done);
    void AfterDownload();
    void Failed(const QString &reason);

    WebUpdate *updater_;
    QString tempFolder_;
    bool InstallAfterDownload = false;
    bool downloading_ = false;
    QWidget *UpdatePanel = nullptr;
    QLabel *W1Lbl = nullptr, *W2Lbl = nullptr, *W3Lbl = nullptr, *W4Lbl = nullptr;
    QLabel *StatLbl = nullptr, *DownLbl = nullptr;
    QProgressBar *ProgBar = nullptr;
    QPushButton *DownBtn = nullptr, *CancelBtn = nullptr;
};

} // namespace mtv
