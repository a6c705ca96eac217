#pragma once
// Every message box, question and input box of the program goes through this
// interface. The application installs the Qt dialogs; tests install a scripted
// fake that records what was asked and returns planned answers.

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace mtv {

enum class Answer { Yes, No, Cancel, Ok };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A warning with one OK button; lines are joined by a line break.
    virtual void warning(const QString &text) = 0;
    // Informational box with one OK button.
    virtual void information(const QString &text) = 0;
    // Confirmation with Yes and No (withCancel adds Cancel). Closing the box
    // answers No, or Cancel when it is offered.
    virtual Answer question(const QString &text, bool withCancel = false) = 0;
    // Unsaved work about to be lost: Save (Yes), Discard (No) or Cancel.
    // Closing the box answers Cancel. A fake may keep the Yes/No/Cancel question.
    virtual Answer saveDiscardCancel(const QString &text) { return question(text, true); }
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &label,
                                             const QString &initial) = 0;
    // File dialogs; empty when cancelled. filter uses the "Text|*.ext" form.
    virtual QString openFile(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &proposed, const QString &filter) = 0;
    virtual QString pickFolder(const QString &title, const QString &folder) = 0;
    virtual std::optional<QColor> pickColour(const QColor &initial) = 0;

    static UserPrompts &instance();
    // Installs p (the program installs the Qt dialogs at start, tests a fake).
    static void install(std::unique_ptr<UserPrompts> p);
};

// Lines of a message joined as the program's boxes show them.
inline QString JoinLines(const QStringList &lines) { return lines.join(QLatin1Char('\r')); }

// Before a save replaces files: true when none of paths exists, otherwise
// asks (Yes/No) with the existing files in double quotes followed by
// replaceQuestion on its own line, and is true on Yes only; when more than one
// exists and replaceQuestionPlural is given, that one asks instead. Save
// dialogs do not ask themselves, because what is written may differ from the
// chosen name.
bool MayOverwrite(const QStringList &paths, const QString &replaceQuestion,
                  const QString &replaceQuestionPlural = QString());

} // namespace mtv
