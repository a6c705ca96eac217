#include "app/InfoWindow.h"

#include "common/Functions.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace mtv {

namespace {

QLabel *AddLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(MainCaption + QStringLiteral(" - Information"));
    setFixedSize(504, 283);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *outer = new QVBoxLayout(this);
    UpdatePanel = new QWidget(this);
    UpdatePanel->setObjectName(QStringLiteral("UpdatePanel"));
    outer->addWidget(UpdatePanel);

    auto *grid = new QGridLayout(UpdatePanel);
    const char *rows[][4] = {
        {"ProdLbl", "Product name:", "W1Lbl", "Product name"},
        {"FileLbl", "Download filename:", "W2Lbl", "Download filename"},
        {"OldLbl", "Your version:", "W3Lbl", "Your version"},
        {"NewLbl", "Version on the web:", "W4Lbl", "Version on the web"},
    };
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(AddLabel(UpdatePanel, row[0], row[1]), r, 0);
        grid->addWidget(AddLabel(UpdatePanel, row[2], row[3]), r, 1);
        ++r;
    }
    grid->addWidget(AddLabel(UpdatePanel, "StatLbl", "Checking"), r++, 0, 1, 2);
    grid->addWidget(AddLabel(UpdatePanel, "DownLbl", "Checking the web for a new version"), r++, 0, 1, 2);
    auto *bar = new QProgressBar(UpdatePanel);
    bar->setObjectName(QStringLiteral("ProgBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    grid->addWidget(bar, r++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    auto *down = new QPushButton(QStringLiteral("Download"), UpdatePanel);
    down->setObjectName(QStringLiteral("DownBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Close"), UpdatePanel);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addStretch();
    buttons->addWidget(down);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, r, 0, 1, 2);
}

} // namespace mtv
