/*
 * Builds the Help page: a tool row of buttons and a version label above one area that is shared by
 * the activity log list and a help browser, with only one of them shown. The log list has a
 * context menu and a Copy shortcut. Copy, save and the menu all read the list through logLines, so
 * they see exactly the lines it holds. The browser starts hidden, with automatic opening of
 * external links turned off.
 */
#include "app/HelpPage.h"

#include "common/Functions.h"
#include "common/TextFile.h"
#include "common/UserPrompts.h"
#include "common/ui/Controls.h"
#include "common/ui/PageTitle.h"
#include "settings/LanguageIO.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QMenu>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>

namespace mtv {

namespace {

// Help pages may name screenshots that a build does not ship; a missing
// picture leaves a gap instead of a broken-image sign.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Asks the normal loader first. Only an image it cannot find is replaced; other resource kinds
    // and found images pass through unchanged.
    QVariant loadResource(int type, const QUrl &name) override
    {
        QVariant v = QTextBrowser::loadResource(type, name);
        if (type == QTextDocument::ImageResource && !v.isValid()) {
            // A transparent 1000 by 1 image keeps its proportions when the page gives only a
            // width: a width of 600 gives a strip 0.6 pixels high.
            QImage blank(1000, 1, QImage::Format_ARGB32); // scaled to a width, it stays a hairline
            blank.fill(Qt::transparent);
            return blank;
        }
        return v;
    }
};

} // namespace

namespace {

// Gives the page's tool row one look: a 20-pixel icon with its text beside it, drawn flat until
// the pointer is over it.
QToolButton *ToolButton(const QString &name, const QString &text, const QIcon &icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

HelpPage::HelpPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab5"));

    PageTitle *title =
        MakePageTitle(QStringLiteral("ReflectLbl11"), QStringLiteral("Action Log and Help"), this);

    QToolButton *help = ToolButton(QStringLiteral("HelpToolBtn"), QStringLiteral("Webhelp"),
                                   QIcon(QStringLiteral(":/icons/side_9.svg")), this);
    QToolButton *home = ToolButton(QStringLiteral("HomeToolBtn"), QStringLiteral("Homepage"),
                                   QIcon(QStringLiteral(":/icons/side_8.svg")), this);
    home->hide();
    QToolButton *log = ToolButton(QStringLiteral("LogToolBtn"), QStringLiteral("Activity log"),
                                  style()->standardIcon(QStyle::SP_FileDialogDetailedView), this);

    // Starts empty; it can be selected with the mouse so its text can be copied.
    QLabel *version = MakeLabel(QStringLiteral("Label17"), QString(), this);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(6);
    tools->addWidget(help);
    tools->addWidget(home);
    tools->addWidget(log);
    tools->addStretch(1);
    tools->addWidget(version);

    // One area: the log, or the browser in its place; the other one is hidden.
    auto *logList = new QListWidget(this);
    logList->setObjectName(QStringLiteral("LogListBox"));
    logList->setUniformItemSizes(true);
    logList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    logList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(logList, &QWidget::customContextMenuRequested, this, &HelpPage::ShowLogMenu);
    // The platform Copy key is bound on the list with widget context, so it acts only while the
    // list has focus and does not clash with the same key elsewhere in the window.
    auto *copyKey = new QAction(logList);
    copyKey->setShortcut(QKeySequence::Copy);
    copyKey->setShortcutContext(Qt::WidgetShortcut);
    connect(copyKey, &QAction::triggered, this, &HelpPage::CopyLog);
    logList->addAction(copyKey);
    logList_ = logList;
    auto *browser = new HelpBrowser(this);
    browser->setObjectName(QStringLiteral("WebBrowser"));
    browser->setOpenExternalLinks(false);
    browser->hide();

    // The log and the browser both get stretch 1; with one of them hidden, the shown one fills the
    // whole area under the tools.
    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    layout->addLayout(tools);
    layout->addWidget(logList, 1);
    layout->addWidget(browser, 1);
}

QStringList HelpPage::logLines(bool selectedOnly) const
{
    QStringList lines;
    // Walks the rows in list order, so copied or saved text keeps the log's order whatever order
    // the user selected the lines in.
    for (int i = 0; i < logList_->count(); ++i)
        if (!selectedOnly || logList_->item(i)->isSelected())
            lines << logList_->item(i)->text();
    return lines;
}

void HelpPage::CopyLog()
{
    QStringList lines = logLines(true);
    // With nothing selected the whole log is used; an empty log puts an empty string on the
    // clipboard.
    if (lines.isEmpty())
        lines = logLines(false);
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void HelpPage::SaveLogAs()
{
    // The dialog gives the pattern its own brackets: the filter names the kind only.
    const QString path = UserPrompts::instance().saveFile(intf(173), QStringLiteral("montavigo_log.txt"),
                                                          QStringLiteral("Text files|*.txt"));
    // A cancelled dialog returns an empty path and the method ends here; the save also stops
    // unless MayOverwrite agrees to replace an existing file.
    if (path.isEmpty() || !MayOverwrite({path}, iact(190)))
        return;
    QString error;
    // A failed write is passed to LogActivity and shown as a warning, with the writer's error text
    // in brackets after the message.
    if (!WriteTextLines(path, logLines(false), &error)) {
        const QString message = iact(188) + QStringLiteral(" (") + error + QStringLiteral(")");
        LogActivity(message);
        UserPrompts::instance().warning(message);
    }
}

void HelpPage::ShowLogMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.addAction(intf(171), this, &HelpPage::CopyLog);
    menu.addAction(intf(172), logList_, &QListWidget::selectAll);
    menu.addSeparator();
    menu.addAction(intf(173), this, &HelpPage::SaveLogAs);
    // The click position is in the list viewport's coordinates, hence the mapping through the
    // viewport. exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(logList_->viewport()->mapToGlobal(pos));
}

} // namespace mtv
