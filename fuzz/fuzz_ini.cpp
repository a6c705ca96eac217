// INI settings: decoding, line splitting, the index, reading and writing keys.

#include "FuzzInput.h"

#include "common/TextFile.h"
#include "settings/IniFile.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini = IniFile::fromText(DecodeText(fuzz::Input(data, size)));
    const QString section = QStringLiteral("Settings");
    for (const QString &key : ini.keys(section)) {
        ini.readString(section, key);
        ini.readInteger(section, key, -1);
        ini.readBool(section, key, false);
    }
    ini.hasSection(QStringLiteral("Interface"));

    // Whatever the file held, a written key reads back as written.
    const QString value = QStringLiteral("C:\\Photos\\x=y");
    ini.writeString(section, QStringLiteral("LastFolder"), value);
    ini.writeInteger(QStringLiteral("Fuzz New Section"), QStringLiteral("Count"), -2147483647 - 1);
    if (ini.readString(section, QStringLiteral("lastfolder")) != value ||
        ini.readInteger(QStringLiteral("fuzz new section"), QStringLiteral("COUNT"), 0) != -2147483647 - 1)
        std::abort();
    // Saving and reading back keeps the keys.
    const IniFile again = IniFile::fromText(ini.toText());
    if (again.readString(section, QStringLiteral("LastFolder")) != value)
        std::abort();
    return 0;
}
