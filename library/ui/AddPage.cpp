/*
 * Builds the "Add pictures" page: a title, then a row of five equal-width operation buttons, a
 * stretch, an "Images" label and a list-view tool button, and below them a panel that splits a
 * folder tree from the folder's files. The files side is a stacked widget holding a details tree
 * and a thumbnail list. Each widget gets an object name and a parent; no signals are connected
 * here, the constructor only lays the widgets out.
 */
#include "library/ui/AddPage.h"

#include "common/ui/Controls.h"
#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace mtv {

namespace {

// Every operation button gets the same minimum height of 28 pixels.
QPushButton *Button(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *b = MakeButton(name, caption, parent);
    b->setMinimumHeight(28);
    return b;
}

} // namespace

AddPage::AddPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab1"));

    PageTitle *title = MakePageTitle(QStringLiteral("ReflectLbl1"), QStringLiteral("Add pictures"), this);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    const QList<QPushButton *> operations = {
        Button(QStringLiteral("AddfileBtn"), QStringLiteral("Add file"), this),
        Button(QStringLiteral("AddfolderBtn"), QStringLiteral("Add folder"), this),
        Button(QStringLiteral("RemovefolderBtn"), QStringLiteral("Remove folder"), this),
        Button(QStringLiteral("ReplaceallBtn"), QStringLiteral("Replace all"), this),
        Button(QStringLiteral("RandomBtn"), QStringLiteral("Random select"), this)};
    // One width for the five, with some air around the longest caption.
    int width = 0;
    // The width comes from each button's size hint plus 16; e.g. hints of 80 and 96 give 112 for
    // all five.
    for (QPushButton *b : operations)
        width = std::max(width, b->sizeHint().width() + 16);
    for (QPushButton *b : operations) {
        b->setMinimumWidth(width);
        buttons->addWidget(b);
    }
    // The stretch pushes the label and the tool button to the right end of the row.
    buttons->addStretch(1);

    buttons->addWidget(MakeLabel(QStringLiteral("Label4"), QStringLiteral("Images"), this));

    auto *thumb = new QToolButton(this);
    thumb->setObjectName(QStringLiteral("ThumbBtn"));
    // The list-view icon of whatever style is current.
    thumb->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    thumb->setAutoRaise(true);
    thumb->setIconSize(QSize(20, 20));
    buttons->addWidget(thumb);

    // The picture panel: folder tree on the left, the files of the folder on the right.
    QFrame *panel = MakePanel(QStringLiteral("Panel48"), this);
    // Zero margins so the splitter fills the panel.
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, panel);
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    auto *tree = new QTreeView(split);
    tree->setObjectName(QStringLiteral("ExplorerTree"));
    tree->setHeaderHidden(true);
    // The folder's content: details view first, thumbnail view on ThumbBtn.
    auto *files = new QStackedWidget(split);
    files->setObjectName(QStringLiteral("ExplorerBrowser"));
    auto *details = new QTreeView(files);
    details->setObjectName(QStringLiteral("ExplorerDetails"));
    auto *thumbs = new QListView(files);
    thumbs->setObjectName(QStringLiteral("ExplorerList"));
    // The details view, added first, gets index 0 and is the one shown at first.
    files->addWidget(details);
    files->addWidget(thumbs);
    split->addWidget(tree);
    split->addWidget(files);
    // Extra width goes 1:2 to the tree and the files; setSizes gives the starting 240 and 560
    // pixels, which the splitter scales to the room it has.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({240, 560});
    panelLayout->addWidget(split);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    layout->addLayout(buttons);
    // Stretch 1 lets the panel take all spare height below the title and buttons.
    layout->addWidget(panel, 1);
}

} // namespace mtv
