/*
 * Keeps one process-wide prompt implementation, which instance() hands out and install() replaces.
 * Until something is installed, a silent implementation logs each message and declines each
 * request. MayOverwrite builds on instance() to ask before existing files are replaced. The object
 * installed earlier is destroyed when install() replaces it, so a reference that instance()
 * returned earlier must not be kept across an install().
 */
#include "common/UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace mtv {

namespace {

Q_LOGGING_CATEGORY(lcPrompts, "montavigo.prompts")

// Until the program installs its dialogs, prompts are answered "No" and logged:
// GUI-free code and tools never block on a hidden dialog.
class SilentPrompts final : public UserPrompts {
public:
    void warning(const QString &text) override { qCWarning(lcPrompts) << text; }
    void information(const QString &text) override { qCInfo(lcPrompts) << text; }
    // Declines without blocking: Cancel when the caller offered it, otherwise No, the same answers
    // a real box gives when it is closed.
    Answer question(const QString &text, bool withCancel) override
    {
        qCInfo(lcPrompts) << "question answered no:" << text;
        return withCancel ? Answer::Cancel : Answer::No;
    }
    // Every dialog reports that it was cancelled: nullopt here, and an empty string for the file
    // and folder pickers.
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString pickFolder(const QString &, const QString &) override { return {}; }
    std::optional<QColor> pickColour(const QColor &) override { return std::nullopt; }
};

std::unique_ptr<UserPrompts> &slot()
{
    // Built on first use, so the silent default exists before any install() runs.
    static std::unique_ptr<UserPrompts> p = std::make_unique<SilentPrompts>();
    return p;
}

} // namespace

UserPrompts &UserPrompts::instance() { return *slot(); }

void UserPrompts::install(std::unique_ptr<UserPrompts> p)
{
    // A null p puts the silent default back instead of leaving the slot empty, so instance()
    // always has an object to dereference.
    slot() = p ? std::move(p) : std::make_unique<SilentPrompts>();
}

bool MayOverwrite(const QStringList &paths, const QString &replaceQuestion,
                  const QString &replaceQuestionPlural)
{
    QStringList existing;
    // Each existing path is quoted, in native separators. With paths "a.txt" and "b.txt" where
    // only b.txt exists, the box shows "b.txt" and then replaceQuestion on the next line.
    for (const QString &path : paths)
        if (QFileInfo::exists(path))
            existing << QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    if (existing.isEmpty())
        return true;
    // The plural wording is used only when at least two files exist and it was supplied. An empty
    // plural falls back to replaceQuestion.
    const QString &question =
        existing.size() > 1 && !replaceQuestionPlural.isEmpty() ? replaceQuestionPlural : replaceQuestion;
    // Only Yes allows the overwrite. Because the silent default answers No, an overwrite is
    // refused until dialogs are installed.
    return UserPrompts::instance().question(JoinLines({existing.join(QStringLiteral(", ")), question})) ==
           Answer::Yes;
}

} // namespace mtv
