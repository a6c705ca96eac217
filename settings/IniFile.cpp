/*
 * Keeps the file as a list of raw lines and, after every load or write, rebuilds an index of
 * sections and keys that points back into those lines. Reads go through the index only, while
 * writes edit or insert a single line and then rebuild the index, so each stored line number stays
 * valid. fromText and load fill the lines; writeString, writeInteger and writeBool all end in
 * writeString. readInteger, readBool and callers holding bare text share one parser, parseInteger.
 */
#include "settings/IniFile.h"

#include "common/TextFile.h"

namespace mtv {

namespace {

// Trimming plus case folding makes " Quality " and "quality" the same key.
QString Fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool IsComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// "[name]" (blanks inside the brackets dropped); a header without its closing
// bracket takes the rest of the line as its name.
bool ParseHeader(const QString &trimmed, QString *name)
{
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    // Text after the closing bracket is ignored, so "[A] x" names "A"; for "[Main" there is no
    // bracket, close becomes 5 and the name is "Main".
    qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        close = trimmed.size();
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

QString Unquote(const QString &value)
{
    // The first and last characters must be the same quote, so "'abc\"" keeps both; a lone quote
    // is too short and stays; inner quotes are never touched.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// -1 marks a character that is not a hex digit, which parseInteger takes as a failed parse.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// No sign is allowed after "$" or "0x": "$-1" fails on '-', and "-$1" fails on '$'.
std::optional<int> IniFile::parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    bool hex = false;
    if (t.startsWith(QLatin1Char('$'))) {
        hex = true;
        pos = 1;
    } else if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"))) {
        hex = true;
        pos = 2;
    }
    if (hex) {
        // Up to 32 bits taken as a bit pattern, so "$FFFFFFFF" is -1 as the
        // classic conversion routines read it.
        if (pos >= t.size())
            return std::nullopt;
        quint64 value = 0;
        for (; pos < t.size(); ++pos) {
            const int digit = HexValue(t.at(pos));
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + quint64(digit);
            // Checked after each digit, so the 64-bit sum never overflows; "$100000000" fails
            // while "$000000001" is 1.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The 32 bits are reinterpreted, so "$80000000" gives -2147483648.
        return int(quint32(value));
    }
    bool negative = false;
    if (pos < t.size() && (t.at(pos) == QLatin1Char('+') || t.at(pos) == QLatin1Char('-'))) {
        negative = t.at(pos) == QLatin1Char('-');
        ++pos;
    }
    if (pos >= t.size())
        return std::nullopt;
    // The negative limit is one larger, so "-2147483648" parses but "2147483648" fails; qint64
    // holds value*10+9 for any value up to the limit.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (; pos < t.size(); ++pos) {
        const char16_t u = t.at(pos).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// Resetting on failure keeps lines from an earlier load from surviving a failed one.
bool IniFile::load(const QString &path, QString *error)
{
    QString text;
    if (!ReadTextFile(path, &text, error)) {
        *this = IniFile();
        return false;
    }
    *this = fromText(text);
    return true;
}

bool IniFile::save(const QString &path, QString *error) const
{
    return WriteTextLines(path, lines_, error);
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    // A byte order mark left in place would open the first line, and a "[Section]" header there
    // would no longer start with '['.
    ini.lines_ = SplitLines(text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text);
    ini.reindex();
    return ini;
}

QString IniFile::toText() const
{
    QString text;
    for (const QString &line : lines_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// With a section name repeated, current points to the same Section for both, so keys new in the
// later copy still join it, but firstOfName stays false and the header line and lastKeyLine keep
// pointing into the first copy.
void IniFile::reindex()
{
    sections_.clear();
    Section *current = nullptr;
    bool firstOfName = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString trimmed = lines_.at(i).trimmed();
        if (trimmed.isEmpty() || IsComment(trimmed))
            continue;
        QString name;
        if (ParseHeader(trimmed, &name)) {
            const QString folded = Fold(name);
            firstOfName = !sections_.contains(folded);
            current = &sections_[folded];
            if (firstOfName)
                current->headerLine = i;
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // Lines before the first header and lines without '=' are skipped.
        if (!current || eq < 0)
            continue; // keys before the first section and stray text are not read
        const QString key = trimmed.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        if (firstOfName)
            current->lastKeyLine = i;
        const QString foldedKey = Fold(key);
        // The first occurrence keeps the entry; later duplicate lines are never read or rewritten.
        if (current->entries.contains(foldedKey))
            continue;
        current->keyOrder.append(key);
        current->entries.insert(foldedKey, Entry{i, Unquote(trimmed.mid(eq + 1).trimmed())});
    }
}

// The pointer refers into sections_ and is invalidated by the next reindex, which every write
// performs.
const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const
{
    const auto s = sections_.constFind(Fold(section));
    if (s == sections_.constEnd())
        return nullptr;
    const auto e = s->entries.constFind(Fold(key));
    return e == s->entries.constEnd() ? nullptr : &*e;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = find(section, key);
    return e ? e->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    return parseInteger(e->value).value_or(def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    const std::optional<int> v = parseInteger(e->value);
    // Text such as "true" is not an integer and yields def.
    return v ? *v != 0 : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return sections_.contains(Fold(section));
}

QStringList IniFile::keys(const QString &section) const
{
    const auto s = sections_.constFind(Fold(section));
    return s == sections_.constEnd() ? QStringList() : s->keyOrder;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break inside the value would split it into a second line.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    // The line is rebuilt from its indentation, its own key spelling and the new value; for
    // example "  Zoom = 80" written with 90 becomes "  Zoom=90". old is a copy, since reindex
    // replaces the entries.
    if (const Entry *e = find(section, key)) {
        const QString old = lines_.at(e->line);
        qsizetype indent = 0;
        while (indent < old.size() && old.at(indent).isSpace())
            ++indent;
        const QString oldKey = old.mid(indent, old.indexOf(QLatin1Char('=')) - indent).trimmed();
        lines_[e->line] = old.left(indent) + oldKey + QLatin1Char('=') + flat;
        reindex();
        return;
    }
    const QString line = key + QLatin1Char('=') + flat;
    const auto s = sections_.constFind(Fold(section));
    if (s != sections_.constEnd()) {
        const int at = (s->lastKeyLine >= 0 ? s->lastKeyLine : s->headerLine) + 1;
        lines_.insert(at, line);
    } else {
        // A blank line separates the new section from earlier text unless the file is empty or
        // already ends in a blank line.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(line);
    }
    // The insertion shifted every later line, so all stored line numbers must be rebuilt.
    reindex();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace mtv
