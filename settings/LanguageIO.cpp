/*
 * Turns language text in INI form into three numbered text tables (Interface, Interactions,
 * Information) and serves them through intf, iact and info from one table shared by the whole
 * process. A slot missing from the file becomes a visible placeholder, read texts are capped in
 * length, and some slots get blank padding for their controls. ChooseLanguageFile picks the .lan
 * file that matches the setting, else the first one listed, else writes the default lines to the
 * temp folder and uses that file. Language names are also mapped to number locales.
 */
#include "settings/LanguageIO.h"

#include "common/Folders.h"
#include "common/TextFile.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace mtv {

namespace {

using SlotArray = std::array<QString, LanguageSlotCount + 1>;

// For example, Placeholder("iact", 12) gives "iact[12]".
QString Placeholder(const char *list, int n)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(n);
}

QString CapText(const QString &text)
{
    if (text.size() <= MaxLanguageTextLength)
        return text;
    QString capped = text.left(MaxLanguageTextLength);
    // A cut between the halves of a surrogate pair would leave a lone high surrogate, so it is
    // dropped too.
    if (capped.back().isHighSurrogate())
        capped.chop(1);
    // Cutting may leave a blank at the end; a read text never ends with one.
    return capped.trimmed();
}

void ReadSection(const IniFile &ini, const QString &section, const char *list, SlotArray &out)
{
    // Slot 0 stays unused. A key that is present with an empty value reads as empty, not as a
    // placeholder.
    for (int n = 1; n <= LanguageSlotCount; ++n) {
        const QString key = QString::number(n);
        out[n] = ini.hasKey(section, key) ? CapText(ini.readString(section, key)) : Placeholder(list, n);
    }
}

// The controls show these texts next to an icon or inside a frame.
void AddPadding(LanguageSlots &s)
{
    const QString one = QStringLiteral(" ");
    const QString two = QStringLiteral("  ");
    // Padding comes after capping, so a padded text can exceed MaxLanguageTextLength; placeholders
    // are padded as well.
    for (int n : {3, 4, 17, 99, 100})
        s.intf[n] = two + s.intf[n];
    for (int n : {25, 26, 69})
        s.intf[n] = one + s.intf[n] + one;
    for (int n = 1; n <= LanguageSlotCount; ++n)
        s.info[n] = one + s.info[n] + one;
}

LanguageSlots FromIni(const IniFile &ini)
{
    LanguageSlots s;
    ReadSection(ini, QStringLiteral("Interface"), "intf", s.intf);
    ReadSection(ini, QStringLiteral("Interactions"), "iact", s.iact);
    ReadSection(ini, QStringLiteral("Information"), "info", s.info);
    AddPadding(s);
    return s;
}

QString SlotText(const SlotArray &list, const char *name, int n)
{
    if (n < 1 || n > LanguageSlotCount)
        return Placeholder(name, n);
    return list[n];
}

} // namespace

LanguageSlots &CurrentLanguage()
{
    // Built from the default lines on first use, so lookups made before any language file is read
    // still find texts; returned by reference so the table can be replaced.
    static LanguageSlots current = LanguageFromLines(DefaultLanguageLines());
    return current;
}

QLocale NumberLocale(const QString &localeName)
{
    // An empty name, as for an unknown language, gives the C locale; without group separators
    // 1234.5 prints as "1234.5".
    QLocale locale = localeName.isEmpty() ? QLocale::c() : QLocale(localeName);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString DecimalText(double value, int decimals)
{
    return CurrentLanguage().locale.toString(value, 'f', decimals);
}

QString LocaleNameForLanguage(const QString &languageName)
{
    static const QHash<QString, QString> locales = {
        {QStringLiteral("deutsch"), QStringLiteral("de")},   {QStringLiteral("german"), QStringLiteral("de")},
        {QStringLiteral("francais"), QStringLiteral("fr")},  {QStringLiteral("français"), QStringLiteral("fr")},
        {QStringLiteral("french"), QStringLiteral("fr")},    {QStringLiteral("nederlands"), QStringLiteral("nl")},
        {QStringLiteral("dutch"), QStringLiteral("nl")},     {QStringLiteral("espanol"), QStringLiteral("es")},
        {QStringLiteral("español"), QStringLiteral("es")},   {QStringLiteral("spanish"), QStringLiteral("es")},
        {QStringLiteral("italiano"), QStringLiteral("it")},  {QStringLiteral("italian"), QStringLiteral("it")},
        {QStringLiteral("portugues"), QStringLiteral("pt")}, {QStringLiteral("português"), QStringLiteral("pt")},
        {QStringLiteral("polski"), QStringLiteral("pl")},    {QStringLiteral("dansk"), QStringLiteral("da")},
        {QStringLiteral("svenska"), QStringLiteral("sv")},   {QStringLiteral("norsk"), QStringLiteral("nb")},
    };
    // Lowercased, so "Deutsch" matches; an unknown name gives an empty string.
    return locales.value(languageName.toLower());
}

QString intf(int n)
{
    // An index outside 1..LanguageSlotCount gives its placeholder instead of reading outside the
    // array.
    return SlotText(CurrentLanguage().intf, "intf", n);
}
QString iact(int n)
{
    return SlotText(CurrentLanguage().iact, "iact", n);
}
QString info(int n)
{
    return SlotText(CurrentLanguage().info, "info", n);
}

LanguageSlots LanguageFromLines(const QStringList &lines)
{
    return FromIni(IniFile::fromText(lines.join(QLatin1Char('\n'))));
}

QStringList WarningWords(const LanguageSlots &texts)
{
    static const LanguageSlots english = LanguageFromLines(DefaultLanguageLines());
    QHash<QString, int> uses;
    for (int n = 1; n <= LanguageSlotCount; ++n) {
        // Only slots whose default text opens with "Warning" or "Error" are looked at.
        const QString &en = english.iact[n];
        if (!en.startsWith(QLatin1String("Warning")) && !en.startsWith(QLatin1String("Error")))
            continue;
        // The first word has trailing non-letters cut, so "Warnung:" counts as "Warnung"; words
        // under three characters are not counted.
        QString word = texts.iact[n].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        while (!word.isEmpty() && !word.back().isLetter())
            word.chop(1);
        if (word.size() >= 3)
            ++uses[word];
    }
    // A word that opens a single text may be an ordinary word of that
    // sentence; the marker of a language opens several.
    QStringList words;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() >= 2)
            words << it.key();
    words.sort();
    return words;
}

LanguageSlots LanguageFromBytes(const QByteArray &bytes)
{
    return FromIni(IniFile::fromText(DecodeText(bytes)));
}

LanguageSlots ReadLanguageFile(const QString &path)
{
    IniFile ini;
    ini.load(path); // a failed read leaves ini empty: placeholders throughout
    LanguageSlots texts = FromIni(ini);
    // The locale comes from the file name, for example "Deutsch.lan" gives "Deutsch" and then
    // "de".
    texts.locale = NumberLocale(LocaleNameForLanguage(QFileInfo(path).completeBaseName()));
    return texts;
}

LanguageChoice ChooseLanguageFile(const QString &settingLanguage, const QString &languagesFolder,
                                  const QString &tempFolder)
{
    LanguageChoice choice;
    const QString folder = WithSeparator(languagesFolder);
    const QString extension = QStringLiteral(".lan");
    // Case-sensitive, so that every name listed opens as name + ".lan".
    const QStringList files = QDir(folder).entryList({QLatin1Char('*') + extension},
                                                     QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString &file : files)
        choice.names.append(file.chopped(extension.size()));

    const QString wanted = settingLanguage.toLower();
    // No break, so when names differ only by case the last match is chosen.
    for (int i = 0; i < choice.names.size(); ++i) {
        if (choice.names.at(i).toLower() == wanted)
            choice.selected = i;
    }
    // With no match, the first name in directory order is used, as the listing is not sorted.
    if (choice.selected < 0 && !choice.names.isEmpty())
        choice.selected = 0;
    if (choice.selected >= 0) {
        choice.languageFile = folder + choice.names.at(choice.selected) + extension;
        // The file may have gone between the listing and this check.
        if (QFileInfo::exists(choice.languageFile))
            return choice;
    }

    // Also reached when the folder holds no .lan files at all.
    choice.fellBack = true;
    choice.languageFile = WithSeparator(tempFolder) + FallbackLanguageFileName;
    // A failed write is not reported: reading the file then gives placeholders,
    // the same as a language file that disappears while running.
    WriteTextLines(choice.languageFile, DefaultLanguageLines());
    return choice;
}

} // namespace mtv
