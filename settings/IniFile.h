#pragma once
// A small INI reader/writer for the settings and language files. QSettings
// would reorder keys and drop foreign formatting; this class keeps every line
// of the file as it was and only touches the lines it writes.
//
// Reading rules: section and key names compare without case; blanks around
// names and values are dropped; a value wrapped in a matching pair of quotes
// loses them; comment lines (";" or "#") and lines without "=" are skipped;
// when a section or key occurs twice, the first occurrence wins.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace mtv {

class IniFile {
public:
    IniFile() = default;

    // Reads the file through ReadTextFile. A missing file reads as empty and
    // succeeds; a folder, a device, an oversized or unreadable file fails
    // with *error set and leaves this object empty.
    bool load(const QString &path, QString *error = nullptr);
    // Writes all lines ended by CR LF through a save file: a failure leaves
    // the old file intact.
    bool save(const QString &path, QString *error = nullptr) const;

    static IniFile fromText(const QString &text);
    // Lines joined by CR LF, with a CR LF after the last one ("" when empty).
    QString toText() const;
    const QStringList &lines() const { return lines_; }

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Decimal with optional sign, or hexadecimal after "$", "0x" or "0X".
    // Anything else yields def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // An integer: 0 is false, any other integer true; anything else yields def.
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    // Distinct key names of the section in file order, spelled as first seen.
    QStringList keys(const QString &section) const;

    // A key already in the file keeps its line and spelling; a new key goes
    // after the last key line of its section; a new section goes at the end.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // The integer rule of readInteger, for callers holding a bare text.
    static std::optional<int> parseInteger(const QString &text);

private:
    struct Entry {
        int line = -1;
        QString value;
    };
    struct Section {
        int headerLine = -1;  // header of the first section with this name
        int lastKeyLine = -1; // last key line inside that first section
        QStringList keyOrder;
        QHash<QString, Entry> entries; // by folded key name
    };

    void reindex();
    const Entry *find(const QString &section, const QString &key) const;

    QStringList lines_;
    QHash<QString, Section> sections_; // by folded section name
};

} // namespace mtv
