#pragma once
// The Settings page: interface, design and output preferences of the program.

#include <QWidget>

namespace mtv {

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);
};

} // namespace mtv
