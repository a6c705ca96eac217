#pragma once
// Language files: three numbered lists of texts (interface captions,
// interaction messages, tool tips), the built-in English file, the choice of
// the file at start-up and the tables saying which control gets which text.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>

namespace mtv {

constexpr int LanguageSlotCount = 200; // slots 1..200; index 0 is unused
constexpr int MaxLanguageTextLength = 2047;

// The locale numbers are written with for localeName ("de"); empty: as English writes them.
// Without group separators, as the program's numbers always were.
QLocale NumberLocale(const QString &localeName);

struct LanguageSlots {
    std::array<QString, LanguageSlotCount + 1> intf; // section Interface
    std::array<QString, LanguageSlotCount + 1> iact; // section Interactions
    std::array<QString, LanguageSlotCount + 1> info; // section Information
    // How numbers are written in this language (the decimal comma of German);
    // a language the program does not know writes them as English does.
    QLocale locale = NumberLocale(QString());
};

// The texts in use, process-wide. Until a language file is applied they hold
// the built-in English, padded as a read file would be.
LanguageSlots &CurrentLanguage();

// Texts of the current language; a slot outside 1..200 gives its placeholder
// ("intf[n]", "iact[n]", "info[n]").
QString intf(int n);
QString iact(int n);
QString info(int n);

// A number with the given decimals as the current language writes it ("59,4" in German).
QString DecimalText(double value, int decimals);

// The locale name ("de") of a language file named languageName ("Deutsch"); empty when unknown.
QString LocaleNameForLanguage(const QString &languageName);

// The built-in English language file, line by line.
QStringList DefaultLanguageLines();

// Reads the three sections of a language file. Missing keys get their
// placeholder; texts are trimmed and capped at MaxLanguageTextLength; then
// the padding is added (intf 3, 4, 17, 99, 100: two blanks in front; intf 25,
// 26, 69 and every info text: one blank on either side). A missing or
// unreadable file gives placeholders throughout. Numbers are written as the
// language the file's name gives writes them.
LanguageSlots ReadLanguageFile(const QString &path);
// The same, from the lines of a language file.
LanguageSlots LanguageFromLines(const QStringList &lines);
// The same, from the bytes of a language file (decoded as ReadTextFile does).
LanguageSlots LanguageFromBytes(const QByteArray &bytes);

// The words a language starts its warnings and errors with: the first word
// of each interaction text whose built-in English starts with "Warning" or
// "Error" ("Warnung", "Fehler", ...). The log uses them to notice problems
// whatever the language.
QStringList WarningWords(const LanguageSlots &texts);

// The two lines of the warning shown when the chosen language file is missing.
inline const QString LanguageNotFoundText = QStringLiteral("Warning: language file not found.");
inline const QString SwitchingToEnglishText = QStringLiteral("Switching to English (default)");
// Written to the temp folder when no language file can be used.
inline const QString FallbackLanguageFileName = QStringLiteral("Mtv_English.lan");

struct LanguageChoice {
    QStringList names; // "*.lan" files of the folder without extension, in the file system's order
    int selected = -1; // index into names; -1 when names is empty
    QString languageFile;
    bool fellBack = false; // the built-in English was written to the temp folder
};

// Lists the language files of languagesFolder and picks the one named by
// settingLanguage (ignoring case; the last such entry; else the first). When
// that file does not exist, writes the built-in English to tempFolder +
// FallbackLanguageFileName (replacing it) and chooses that file instead; the
// caller then shows the warning.
LanguageChoice ChooseLanguageFile(const QString &settingLanguage, const QString &languagesFolder,
                                  const QString &tempFolder);

// A slot and the objectNames of the controls that show its text.
struct CaptionTarget {
    int slot;
    QStringList controls;
};
// intf slots that are captions of controls (list items are filled separately).
const QList<CaptionTarget> &InterfaceCaptionTargets();
// iact slots that are captions of controls the intf list does not name.
const QList<CaptionTarget> &InteractionCaptionTargets();
// iact slots that are tool tips of controls the info list does not name.
const QList<CaptionTarget> &InteractionTipTargets();
// info slots that are tool tips of controls.
const QList<CaptionTarget> &InformationTipTargets();

// The list items the collage options take from the interface texts.
constexpr int FrameItemFirst = 136, FrameItemLast = 139;   // FrameComboBox
constexpr int EffectItemFirst = 140, EffectItemLast = 149; // ColorBox

} // namespace mtv
