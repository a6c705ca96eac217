/*
 * Builds the update information window and follows one check-and-download cycle through the
 * WebUpdate signals connected in the constructor. ShowWebUpdate resets the fields and starts the
 * check. AfterGetInfo fills the product fields, NoUpdateFound or UpdateAvailable set the status,
 * and only UpdateAvailable enables Download. DownBtnClick asks whether to install afterwards, and
 * StartDownload then sends the file either to the temp folder or to a folder the user picks.
 * BeforeDownload, Download and AfterDownload drive the status and the progress bar, and
 * downloading_ lets Failed tell a failed download from a failed check.
 */
#include "app/InfoWindow.h"

#include "app/WebUpdate.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "settings/LanguageIO.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace mtv {

namespace {

// Shown in DownLbl at construction and again each time ShowWebUpdate starts a check.
const char *const kChecking = "Checking the web for a new version";

QLabel *AddLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    // The page's fields are outside input: never let them become rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TForm2::TForm2(WebUpdate *updater, const QString &tempFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), updater_(updater), tempFolder_(tempFolder)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(MainCaption + QStringLiteral(" - Information"));
    setFixedSize(504, 283);
    // Centred on the primary screen's available area; with no screen the window keeps its default
    // place.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *outer = new QVBoxLayout(this);
    UpdatePanel = new QWidget(this);
    UpdatePanel->setObjectName(QStringLiteral("UpdatePanel"));
    outer->addWidget(UpdatePanel);

    auto *grid = new QGridLayout(UpdatePanel);
    grid->setColumnStretch(1, 1);
    // values and rows match by index: row r's value label is stored through values[r], so W1Lbl
    // shows the product name and W4Lbl the version on the web.
    QLabel **values[] = {&W1Lbl, &W2Lbl, &W3Lbl, &W4Lbl};
    const char *rows[][4] = {
        {"ProdLbl", "Product name:", "W1Lbl", "Product name"},
        {"FileLbl", "Download filename:", "W2Lbl", "Download filename"},
        {"OldLbl", "Your version:", "W3Lbl", "Your version"},
        {"NewLbl", "Version on the web:", "W4Lbl", "Version on the web"},
    };
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(AddLabel(UpdatePanel, row[0], row[1]), r, 0);
        *values[r] = AddLabel(UpdatePanel, row[2], row[3]);
        grid->addWidget(*values[r], r, 1);
        ++r;
    }
    StatLbl = AddLabel(UpdatePanel, "StatLbl", "Checking");
    QFont bold = StatLbl->font();
    bold.setBold(true);
    StatLbl->setFont(bold);
    // r is 4 after the loop, so the status, text, progress bar and buttons take rows 4 to 7, each
    // spanning both columns.
    grid->addWidget(StatLbl, r++, 0, 1, 2);
    DownLbl = AddLabel(UpdatePanel, "DownLbl", kChecking);
    DownLbl->setWordWrap(true);
    grid->addWidget(DownLbl, r++, 0, 1, 2);
    ProgBar = new QProgressBar(UpdatePanel);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setRange(0, 100);
    ProgBar->setValue(0);
    grid->addWidget(ProgBar, r++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    DownBtn = new QPushButton(QStringLiteral("Download"), UpdatePanel);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    DownBtn->setEnabled(false); // until a page offers something to download
    CancelBtn = new QPushButton(QStringLiteral("Close"), UpdatePanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(DownBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, r, 0, 1, 2);

    connect(DownBtn, &QPushButton::clicked, this, &TForm2::DownBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm2::CancelBtnClick);
    // With a null updater nothing is connected, so the private handlers below are never reached
    // and ShowWebUpdate only shows the window.
    if (updater_) {
        connect(updater_, &WebUpdate::AfterGetInfo, this, &TForm2::AfterGetInfo);
        connect(updater_, &WebUpdate::NoUpdateFound, this, &TForm2::NoUpdateFound);
        connect(updater_, &WebUpdate::UpdateAvailable, this, &TForm2::UpdateAvailable);
        connect(updater_, &WebUpdate::BeforeDownload, this, &TForm2::BeforeDownload);
        connect(updater_, &WebUpdate::Download, this, &TForm2::Download);
        connect(updater_, &WebUpdate::AfterDownload, this, &TForm2::AfterDownload);
        connect(updater_, &WebUpdate::DownloadError, this, &TForm2::Failed);
    }
}

void TForm2::ShowWebUpdate()
{
    setWindowTitle(iact(75));
    UpdatePanel->show();
    for (QLabel *l : {W1Lbl, W2Lbl, W3Lbl, W4Lbl, StatLbl})
        l->clear();
    DownLbl->setText(QString::fromUtf8(kChecking));
    ProgBar->setValue(0);
    // Cleared so that a failure before the next BeforeDownload is reported as a failed check.
    downloading_ = false;
    if (updater_)
        W3Lbl->setText(updater_->ownVersion());
    show();
    raise();
    if (updater_)
        updater_->CheckForAnUpdate();
}

void TForm2::AfterGetInfo()
{
    ProgBar->setValue(0);
    DownBtn->setEnabled(false);
    // Reached only through the connections made when updater_ is non-null, so the pointer is not
    // checked here.
    W1Lbl->setText(updater_->ProductName());
    W2Lbl->setText(updater_->ClientFileName());
    W3Lbl->setText(updater_->ownVersion());
    W4Lbl->setText(updater_->ProductVersion());
}

void TForm2::NoUpdateFound()
{
    StatLbl->setText(iact(76));
    DownLbl->setText(iact(77));
}

void TForm2::UpdateAvailable()
{
    StatLbl->setText(iact(81));
    DownLbl->setText(iact(82));
    DownBtn->setEnabled(true);
}

void TForm2::Failed(const QString &reason)
{
    // Read before the flag is reset: a failure during a download gets one heading, and any other
    // failure gets the other.
    const QString what = downloading_ ? iact(172) : iact(171);
    downloading_ = false;
    StatLbl->setText(what);
    DownLbl->setText(reason);
    ProgBar->setValue(0);
    LogActivity(what + QStringLiteral(": ") + reason);
}

void TForm2::BeforeDownload(const QString &fileName)
{
    downloading_ = true;
    StatLbl->clear();
    DownLbl->setText(iact(84) + QStringLiteral(": ") + QFileInfo(fileName).fileName());
}

void TForm2::Download(qint64 total, qint64 done)
{
    // The bar counts in KiB so files beyond 2 GB still fit its int range.
    ProgBar->setMaximum(int(qMax<qint64>(1, total / 1024)));
    // For example, a 3 GiB total gives a maximum of 3,145,728. done is divided the same way and
    // clamped to 0..maximum. A total under 1024 bytes, including 0, gives a maximum of 1.
    ProgBar->setValue(int(qBound<qint64>(0, done / 1024, qint64(ProgBar->maximum()))));
}

void TForm2::AfterDownload()
{
    downloading_ = false;
    StatLbl->clear();
    DownLbl->setText(iact(83));
    ProgBar->setValue(0);
}

void TForm2::DownBtnClick()
{
    // Yes downloads and installs, and No only downloads to a chosen folder; any other answer
    // changes nothing.
    switch (UserPrompts::instance().question(JoinLines({iact(139), iact(140)}), true)) {
    case Answer::Yes:
        InstallAfterDownload = true;
        StartDownload();
        break;
    case Answer::No:
        InstallAfterDownload = false;
        StartDownload();
        break;
    default:
        break;
    }
}

void TForm2::StartDownload()
{
    if (!updater_)
        return;
    if (InstallAfterDownload) {
        // The install path asks no questions: the file goes to the temp folder with uoRunUpdate,
        // uoTerminate and uoOverwrite all set.
        updater_->uoRunUpdate = true;
        updater_->uoTerminate = true;
        updater_->uoOverwrite = true;
        updater_->DownloadTheUpdate(tempFolder_);
        return;
    }
    // Only the folder is chosen here: the filter shows files of the download's own kind.
    const QString suffix = QFileInfo(updater_->ClientFileName()).suffix();
    // For example, a ClientFileName ending in .zip gives "ZIP files|*.zip|All files|*"; a name
    // without a suffix offers only All files.
    const QString filter = suffix.isEmpty()
                               ? QStringLiteral("All files|*")
                               : QStringLiteral("%1 files|*.%2|All files|*").arg(suffix.toUpper(), suffix);
    const QString chosen = UserPrompts::instance().saveFile(QString(), updater_->ClientFileName(), filter);
    if (chosen.isEmpty())
        return;
    // The overwrite check uses the path the file will really get, the chosen folder plus
    // ClientFileName, not the name typed in the dialog.
    if (!MayOverwrite({QFileInfo(chosen).absolutePath() + QLatin1Char('/') + updater_->ClientFileName()},
                      iact(190)))
        return;
    // Only the folder is taken from the dialog; the file keeps the page's name.
    updater_->uoRunUpdate = false;
    updater_->uoTerminate = false;
    updater_->uoOverwrite = true;
    updater_->DownloadTheUpdate(QFileInfo(chosen).absolutePath());
}

// Close only hides the window, so its fields and connections stay for the next ShowWebUpdate.
void TForm2::CancelBtnClick() { hide(); }

} // namespace mtv
