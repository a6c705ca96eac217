#pragma once
// The real dialogs behind UserPrompts: Qt message, input, file and colour
// dialogs, centred on the screen.

#include "common/UserPrompts.h"

namespace mtv {

class QtUserPrompts final : public UserPrompts {
public:
    void warning(const QString &text) override;
    void information(const QString &text) override;
    Answer question(const QString &text, bool withCancel) override;
    Answer saveDiscardCancel(const QString &text) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &proposed, const QString &filter) override;
    QString pickFolder(const QString &title, const QString &folder) override;
    std::optional<QColor> pickColour(const QColor &initial) override;
};

// "Text|*.a;*.b|Other|*.c" -> "Text (*.a *.b);;Other (*.c)" for QFileDialog.
QString ToQtFilter(const QString &filter);

} // namespace mtv
