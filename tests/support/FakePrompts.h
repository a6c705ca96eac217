#pragma once
// Scripted answers for the dialog service: records every prompt, answers from
// a queue, never blocks.

#include "common/UserPrompts.h"

#include <QList>
#include <QStringList>

namespace mtv::test {

struct Asked {
    QString
        kind; // "warning", "information", "question", "unsaved", "input", "open", "save", "folder", "colour"
    QString text;
    bool withCancel = false;
    QString filter = {}; // file dialogs: the filter offered, in the "Text|*.ext" form
};

class FakePrompts final : public UserPrompts {
public:
    QList<Asked> asked;
    QList<Answer> answers;        // consumed by question(); empty -> No
    QStringList texts;            // consumed by input/open/save/folder; empty -> cancel

    void warning(const QString &text) override { asked.append({QStringLiteral("warning"), text}); }
    void information(const QString &text) override { asked.append({QStringLiteral("information"), text}); }
    Answer question(const QString &text, bool withCancel) override
    {
        asked.append({QStringLiteral("question"), text, withCancel});
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    // Recorded as "unsaved"; answers from the same queue, empty -> Cancel (nothing is lost).
    Answer saveDiscardCancel(const QString &text) override
    {
        asked.append({QStringLiteral("unsaved"), text, true});
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    std::optional<QString> inputText(const QString &, const QString &label, const QString &) override
    {
        asked.append({QStringLiteral("input"), label});
        if (texts.isEmpty())
            return std::nullopt;
        return texts.takeFirst();
    }
    QString openFile(const QString &title, const QString &, const QString &filter) override
    {
        return take("open", title, filter);
    }
    QString saveFile(const QString &title, const QString &, const QString &filter) override
    {
        return take("save", title, filter);
    }
    QString pickFolder(const QString &title, const QString &) override { return take("folder", title); }
    std::optional<QColor> pickColour(const QColor &) override
    {
        asked.append({QStringLiteral("colour"), {}});
        return std::nullopt;
    }

    // Installs a fresh fake and returns it (owned by the dialog service).
    static FakePrompts *install()
    {
        auto p = std::make_unique<FakePrompts>();
        FakePrompts *raw = p.get();
        UserPrompts::install(std::move(p));
        return raw;
    }

private:
    QString take(const char *kind, const QString &title, const QString &filter = {})
    {
        asked.append({QString::fromLatin1(kind), title, false, filter});
        return texts.isEmpty() ? QString() : texts.takeFirst();
    }
};

} // namespace mtv::test
