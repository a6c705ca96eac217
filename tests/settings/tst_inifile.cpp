/*
 * Tests IniFile through QtTest: parsing from text or from a file, typed reads of strings, integers
 * and booleans, in-place writes that keep the layout of untouched lines, and saving back to disk.
 * Most cases build the object with fromText and check readString, readInteger, readBool, keys or
 * toText, so the parser runs without the disk. The file cases write raw bytes with WriteBytes into
 * a QTemporaryDir and then go through load and save. The last case checks the SettingKeys table
 * against the layout produced by writing every default into an empty file.
 */
#include "../support/TestFiles.h"

#include "common/TextFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace mtv;
using mtv::test::ReadBytes;
using mtv::test::WriteBytes;

namespace {

// Keeps embedded NUL bytes of a literal.
template <std::size_t N> QByteArray Bytes(const char (&s)[N])
{
    // N counts the literal's terminating NUL, so N - 1 bytes are taken; the plain const char*
    // constructor would stop at the first embedded NUL instead. For example Bytes("a\0b") has N =
    // 4 and yields the three bytes a, NUL, b.
    return QByteArray(s, qsizetype(N - 1));
}

} // namespace

// QTest runs each private slot as one test; a slot with a _data twin runs once per row the twin
// adds, and QFETCH reads that row's columns.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void keysInFileOrder();
    void encodings_data();
    void encodings();
    void junkDoesNotCrash();
    void loadFailures();
    void write_data();
    void write();
    void roundTripThroughFile();
    void saveFailureKeepsOldFile();
    void settingKeysWriteOrderAndDefaults();
};

void TestIniFile::readString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Rows that expect this marker mean the lookup must miss; readString() below passes the same
    // marker as default and uses it to derive the expected hasKey result.
    const QString def = QStringLiteral("<def>");
    // clang-format off
    QTest::newRow("names ignore case") << "[Interface]\r\nLanguage=Deutsch\r\n"
                                       << "INTERFACE" << "lAnGuAgE" << "Deutsch";
    // Blanks are trimmed from section names, key names and values alike, including those inside
    // the brackets.
    QTest::newRow("blanks around names and value")
        << "  [ Interface ]  \n   Language   =   Deutsch  \n" << "Interface" << "Language" << "Deutsch";
    QTest::newRow("tabs trimmed") << "[S]\n\tK\t=\tv\t\n" << "S" << "K" << "v";
    // Stripping a quote pair keeps the blanks inside it, so quotes are the way to store leading or
    // trailing blanks.
    QTest::newRow("double quotes removed") << "[S]\nK=\"  quoted  \"\n" << "S" << "K" << "  quoted  ";
    QTest::newRow("single quotes removed") << "[S]\nK='x'\n" << "S" << "K" << "x";
    QTest::newRow("quotes inside kept") << "[S]\nK=a \"b\" c\n" << "S" << "K" << "a \"b\" c";
    // Only the very first and last characters are removed when both are the same quote, so the
    // inner closing and opening quotes stay.
    QTest::newRow("only the outer pair") << "[S]\nK=\"a\" \"b\"\n" << "S" << "K" << "a\" \"b";
    QTest::newRow("mismatched quotes kept") << "[S]\nK=\"x'\n" << "S" << "K" << "\"x'";
    // A lone quote is both first and last character, yet it does not count as a pair and stays.
    QTest::newRow("lone quote kept") << "[S]\nK=\"\n" << "S" << "K" << "\"";
    QTest::newRow("empty pair gives empty") << "[S]\nK=\"\"\n" << "S" << "K" << "";
    // An existing but empty value is a hit, so hasKey is true here while readString returns the
    // empty string rather than the default.
    QTest::newRow("empty value is not the default") << "[S]\nK=\n" << "S" << "K" << "";
    QTest::newRow("equals sign inside value") << "[S]\nK=a=b\n" << "S" << "K" << "a=b";
    QTest::newRow("semicolon comment") << "[S]\n;K=1\n" << "S" << "K" << def;
    QTest::newRow("hash comment") << "[S]\n  # K=1\n" << "S" << "K" << def;
    QTest::newRow("line without equals skipped") << "[S]\nJunk line\nK=1\n" << "S" << "K" << "1";
    // A key above the first header belongs to no named section, so it is not found under S.
    QTest::newRow("key before any section") << "K=1\n[S]\n" << "S" << "K" << def;
    QTest::newRow("missing section") << "[S]\nK=1\n" << "T" << "K" << def;
    QTest::newRow("missing key") << "[S]\nK=1\n" << "S" << "L" << def;
    QTest::newRow("empty text") << "" << "S" << "K" << def;
    QTest::newRow("key of another section") << "[S]\n[T]\nK=1\n" << "S" << "K" << def;
    // Key names compare without case, so k repeats K and the earlier line's value is the one read.
    QTest::newRow("duplicate key: first wins") << "[S]\nK=1\nk=2\n" << "S" << "K" << "1";
    // The later [s] block merges with [S] without case, but the first K still wins over the one in
    // the repeated block.
    QTest::newRow("duplicate section: first wins") << "[S]\nK=1\n[T]\nK=9\n[s]\nK=2\n" << "S" << "K" << "1";
    QTest::newRow("duplicate section adds keys") << "[S]\nK=1\n[s]\nOnly=3\n" << "S" << "Only" << "3";
    // A header with no closing bracket still opens section S.
    QTest::newRow("header without closing bracket") << "[S\nK=1\n" << "S" << "K" << "1";
    QTest::newRow("non-ASCII") << "[S]\nK=Größe\n" << "S" << "K" << "Größe";
    // clang-format on
}

void TestIniFile::readString()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::fromText(text);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<def>")), expected);
    // hasKey must agree with readString: true exactly when the row expects a real value, which
    // includes the empty value row.
    QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<def>"));
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");

    // Must match the 77 that readInteger() passes as default.
    const int def = 77;
    // clang-format off
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("blanks") << " 7 " << 7;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("leading zeros") << "0012" << 12;
    // Hex is accepted with either a $ or a 0x/0X prefix, digits in either case.
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x hex") << "0x10" << 16;
    QTest::newRow("0X hex") << "0X10" << 16;
    QTest::newRow("hex lower case digits") << "$ff" << 255;
    // A full 32-bit hex pattern is taken as the signed int with those bits, so $FFFFFFFF gives -1,
    // while $100000000 needs 33 bits and falls back to the default.
    QTest::newRow("hex full 32 bits") << "$FFFFFFFF" << -1;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
    // Values just outside the int range fall back to the default instead of wrapping around.
    QTest::newRow("above int max") << "2147483648" << def;
    QTest::newRow("below int min") << "-2147483649" << def;
    QTest::newRow("hex above 32 bits") << "$100000000" << def;
    // The whole trimmed value must be a number; trailing text, an inner blank, a decimal point or
    // a sign before a hex prefix rejects it.
    QTest::newRow("trailing letters") << "12abc" << def;
    QTest::newRow("inner blank") << "1 2" << def;
    QTest::newRow("true") << "true" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("sign only") << "-" << def;
    QTest::newRow("dollar only") << "$" << def;
    QTest::newRow("0x only") << "0x" << def;
    QTest::newRow("bad hex digit") << "0x1G" << def;
    QTest::newRow("sign before hex") << "-$10" << def;
    QTest::newRow("decimal point") << "3.0" << def;
    // Only ASCII digits count as digits; other Unicode digit characters fall back to the default.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\xd9\xa1\xd9\xa2") << def;
    // clang-format on
}

void TestIniFile::readInteger()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    // The value sits alone in section S with CRLF line ends, so only the number parsing differs
    // between rows.
    const IniFile ini = IniFile::fromText(QStringLiteral("[S]\r\nK=") + value + QStringLiteral("\r\n"));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 77), expected);
}

void TestIniFile::readBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    // clang-format off
    QTest::newRow("0") << "[S]\nK=0" << true << false;
    QTest::newRow("1") << "[S]\nK=1" << false << true;
    QTest::newRow("2 is true") << "[S]\nK=2" << false << true;
    QTest::newRow("-1 is true") << "[S]\nK=-1" << false << true;
    QTest::newRow("hex zero") << "[S]\nK=$0" << true << false;
    QTest::newRow("true gives default false") << "[S]\nK=true" << false << false;
    QTest::newRow("true gives default true") << "[S]\nK=true" << true << true;
    QTest::newRow("false gives default true") << "[S]\nK=false" << true << true;
    QTest::newRow("empty gives default") << "[S]\nK=" << true << true;
    QTest::newRow("missing gives default") << "[S]\n" << true << true;
    // clang-format on
}

void TestIniFile::readBool()
{
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QCOMPARE(IniFile::fromText(text).readBool(QStringLiteral("S"), QStringLiteral("K"), def), expected);
}

void TestIniFile::keysInFileOrder()
{
    // The commented c line is no key, and the keys of the repeated [s] block are appended to those
    // of [S]; keys keep the spelling of the file while section lookups for s and t ignore case.
    const IniFile ini = IniFile::fromText(QStringLiteral("[S]\nb=1\n; c=0\nA=2\nB=3\n[T]\nx=1\n[s]\nC=4\n"));
    QCOMPARE(ini.keys(QStringLiteral("s")), QStringList({"b", "A", "C"}));
    QVERIFY(ini.keys(QStringLiteral("missing")).isEmpty());
    QVERIFY(ini.hasSection(QStringLiteral("t")));
}

void TestIniFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[S]\r\nK=Gr\xC3\xB6\xC3\x9F" "e\r\n")
                               << QString::fromUtf8("Größe");
    // The same text is encoded by hand as UTF-16LE below: FF FE first, then the low and high byte
    // of each UTF-16 unit; every character here fits in one unit.
    const QString text = QString::fromUtf8("[S]\r\nK=Größe\r\n");
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    QTest::newRow("UTF-16LE BOM") << utf16 << QString::fromUtf8("Größe");
    // No BOM and bytes that are not valid UTF-8, so the text must be decoded in the single-byte
    // code page of the row name, where 0x80 gives the euro sign the expected string shows.
    QTest::newRow("Windows-1252") << QByteArray("[S]\r\nK=Gr\xF6\xDF" "e \x80\r\n")
                                  << QString::fromUtf8("Größe €");
    // A bare CR ends a line too; the [A] section before S checks that lines are split at every CR
    // and not run together.
    QTest::newRow("CR only") << QByteArray("[A]\rX=1\r[S]\rK=v\rL=w\r") << "v";
    QTest::newRow("LF only") << QByteArray("[S]\nK=v\n") << "v";
    QTest::newRow("no final line end") << QByteArray("[S]\r\nK=v") << "v";
    // The NUL bytes before the first line end make a junk line without a usable key, and the NUL
    // after the last line end must not disturb the parse.
    QTest::newRow("NUL bytes around") << Bytes("\0\0junk\0\r\n[S]\r\nK=v\r\n\0") << "v";
    // A NUL inside a value is kept as a character; fromLatin1 with length 3 builds the expected
    // string with it.
    QTest::newRow("NUL byte in value") << Bytes("[S]\r\nK=a\0b\r\n") << QString::fromLatin1("a\0b", 3);
    // clang-format on
}

void TestIniFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    QVERIFY(WriteBytes(path, bytes));
    IniFile ini;
    QString error;
    QVERIFY2(ini.load(path, &error), qPrintable(error));
    // Section and key are looked up in lower case, so these rows also check case-insensitive
    // lookup after a load.
    QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), expected);
}

void TestIniFile::junkDoesNotCrash()
{
    // A fixed seed makes the 50 rounds the same on every run.
    QRandomGenerator rng(4711);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.ini"));
    for (int round = 0; round < 50; ++round) {
        // bounded(1, 3000) excludes its upper bound, so files hold 1 to 2999 bytes.
        QByteArray bytes(int(rng.bounded(1, 3000)), Qt::Uninitialized);
        for (char &b : bytes) {
            // Mostly the characters INI parsing reacts to, so the junk reaches every branch.
            static const char special[] = "[]=;#\"' \t\r\n\0$x0";
            // bounded(3) is nonzero two times in three, and then the byte comes from special;
            // sizeof includes the terminating NUL, so a NUL can be drawn from the table's end as
            // well.
            b = rng.bounded(3) ? special[rng.bounded(int(sizeof special))] : char(rng.bounded(256));
        }
        QVERIFY(WriteBytes(path, bytes));
        IniFile ini;
        // Any bytes below the size limit must load; junk is skipped, never reported as an error.
        QVERIFY(ini.load(path));
        // Keys above any header are read with an empty section name; the results are ignored, only
        // returning without a crash matters.
        for (const QString &key : ini.keys(QString())) {
            ini.readInteger(QString(), key, 0);
            ini.readBool(QString(), key, false);
        }
        // Writing into content parsed from junk must still find or create the sections, checked by
        // reading back with different case.
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        ini.writeInteger(QStringLiteral("Interface"), QStringLiteral("Language"), 3);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("v"));
        QCOMPARE(ini.readInteger(QStringLiteral("interface"), QStringLiteral("language"), 0), 3);
        // What we write must read back the same after a save.
        QVERIFY(ini.save(path));
        IniFile again;
        QVERIFY(again.load(path));
        QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("v"));
    }
}

void TestIniFile::loadFailures()
{
    QTemporaryDir dir;
    IniFile ini = IniFile::fromText(QStringLiteral("[S]\nK=1\n"));
    QString error;

    // A missing file is not an error: load returns true and drops the content built by fromText,
    // so the default 5 comes back.
    QVERIFY(ini.load(dir.filePath(QStringLiteral("missing.ini")), &error));
    QVERIFY(ini.lines().isEmpty());
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);

    // A directory cannot be read as a file, so load fails and explains why.
    QVERIFY(!ini.load(dir.path(), &error));
    QVERIFY(!error.isEmpty());

    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[S]\r\nK=1\r\n") > 0);
        // Growing the file to one byte above MaxTextFileBytes keeps a valid first line while
        // crossing the size limit.
        QVERIFY(f.resize(MaxTextFileBytes + 1));
    }
    error.clear();
    QVERIFY(!ini.load(big, &error));
    QVERIFY(!error.isEmpty());
    // The refused file's valid first line must not be taken in.
    QVERIFY(!ini.hasKey(QStringLiteral("S"), QStringLiteral("K")));
}

void TestIniFile::write_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    // clang-format off
    QTest::newRow("existing key keeps place and spelling")
        << "[S]\nA=1\n  b = 2\nC=3\n" << "s" << "B" << "5" << "[S]\r\nA=1\r\n  b=5\r\nC=3\r\n";
    // A new key goes right after the last key of its section, ahead of the comment and blank lines
    // that precede the next header.
    QTest::newRow("new key after last key of its section")
        << "[A]\nx=1\n; about B\n\n\n[B]\ny=2\n" << "a" << "z" << "3"
        << "[A]\r\nx=1\r\nz=3\r\n; about B\r\n\r\n\r\n[B]\r\ny=2\r\n";
    QTest::newRow("new key in last section")
        << "[A]\nx=1\n\n" << "A" << "z" << "3" << "[A]\r\nx=1\r\nz=3\r\n\r\n";
    // A section without keys gets the new key directly after its header.
    QTest::newRow("new key in section without keys")
        << "[A]\n\n[B]\ny=2\n" << "A" << "z" << "3" << "[A]\r\nz=3\r\n\r\n[B]\r\ny=2\r\n";
    // A new section is appended after one blank line; an existing trailing blank line is reused,
    // as the next row shows, and an empty file gets no leading blank.
    QTest::newRow("missing section appended after a blank line")
        << "[A]\nx=1" << "B" << "y" << "1" << "[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n";
    QTest::newRow("no second blank line")
        << "[A]\nx=1\n\n" << "B" << "y" << "1" << "[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n";
    QTest::newRow("empty file") << "" << "B" << "y" << "1" << "[B]\r\ny=1\r\n";
    QTest::newRow("unknown keys, comments and junk untouched")
        << "; head\n[S]\nOld = \"kept\" \nK=1\n#c\njunk\n[X]\nq=9\n" << "S" << "K" << "2"
        << "; head\r\n[S]\r\nOld = \"kept\" \r\nK=2\r\n#c\r\njunk\r\n[X]\r\nq=9\r\n";
    // Writing updates only the first of duplicate keys, the same one that readString returns.
    QTest::newRow("duplicate key: first one updated")
        << "[S]\nK=1\nK=2\n" << "S" << "K" << "3" << "[S]\r\nK=3\r\nK=2\r\n";
    QTest::newRow("new key goes to the first of duplicate sections")
        << "[S]\na=1\n[T]\n[S]\nb=2\n" << "S" << "c" << "3" << "[S]\r\na=1\r\nc=3\r\n[T]\r\n[S]\r\nb=2\r\n";
    // CR and LF are each replaced by a blank, so the CRLF inside the value turns into two blanks
    // and cannot split the line.
    QTest::newRow("line break in value flattened") << "" << "S" << "K" << "a\r\nb" << "[S]\r\nK=a  b\r\n";
    // clang-format on
}

void TestIniFile::write()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, after);
    IniFile ini = IniFile::fromText(before);
    ini.writeString(section, key, value);
    QCOMPARE(ini.toText(), after);
    // Parsing the expected text again must give the value held in memory, so toText and the
    // object's state agree.
    QCOMPARE(IniFile::fromText(after).readString(section, key), ini.readString(section, key));
}

void TestIniFile::roundTripThroughFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Montavigo.ini"));
    // The file starts with LF line ends only; save must write CRLF.
    QVERIFY(WriteBytes(path, "[Interface]\nLanguage=English\nMine=keep\n\n[Settings]\nQuality=9\n"));

    IniFile ini;
    QVERIFY(ini.load(path));
    // Booleans are stored as 1 and 0.
    ini.writeBool(QStringLiteral("Interface"), QStringLiteral("CopyAddFolder"), true);
    ini.writeBool(QStringLiteral("Settings"), QStringLiteral("SnapToGrid"), false);
    // Lower-case names update the existing Quality line and keep its spelling.
    ini.writeInteger(QStringLiteral("settings"), QStringLiteral("quality"), -3);
    ini.writeString(QStringLiteral("Folders"), QStringLiteral("LastPictureFolder"),
                    QStringLiteral("/home/ü"));
    QString error;
    QVERIFY2(ini.save(path, &error), qPrintable(error));

    // New keys land after the last key of each section, before its blank line, and the new Folders
    // section comes last; the non-ASCII value is saved as UTF-8 with no BOM.
    QCOMPARE(ReadBytes(path),
             QByteArray("[Interface]\r\nLanguage=English\r\nMine=keep\r\nCopyAddFolder=1\r\n\r\n"
                        "[Settings]\r\nQuality=-3\r\nSnapToGrid=0\r\n\r\n"
                        "[Folders]\r\nLastPictureFolder=/home/\xC3\xBC\r\n"));
    IniFile back;
    QVERIFY(back.load(path));
    // A saved file must load back to the same text, so a save followed by a load changes nothing.
    QCOMPARE(back.toText(), ini.toText());
    QCOMPARE(back.readBool(QStringLiteral("Interface"), QStringLiteral("CopyAddFolder"), false), true);
    QCOMPARE(back.readBool(QStringLiteral("Settings"), QStringLiteral("SnapToGrid"), true), false);
    QCOMPARE(back.readInteger(QStringLiteral("Settings"), QStringLiteral("Quality"), 0), -3);
    QCOMPARE(back.readString(QStringLiteral("Folders"), QStringLiteral("LastPictureFolder")),
             QStringLiteral("/home/ü"));
}

void TestIniFile::saveFailureKeepsOldFile()
{
    QTemporaryDir dir;
    IniFile ini = IniFile::fromText(QStringLiteral("[S]\nK=new\n"));
    QString error;
    // Saving into a folder that does not exist fails with a message.
    QVERIFY(!ini.save(dir.filePath(QStringLiteral("no/such/folder/x.ini")), &error));
    QVERIFY(!error.isEmpty());

    // A file size limit makes the write fail for any user, root included.
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    const QByteArray old("[S]\r\nK=old\r\n");
    QVERIFY(WriteBytes(path, old));
    // A 256 KiB value makes the saved file larger than the 64 KiB limit set below.
    ini.writeString(QStringLiteral("S"), QStringLiteral("Big"), QString(256 * 1024, QLatin1Char('b')));
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // turns the overflow into a failed write that save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    // Only the soft limit is lowered, so the original limit can be restored afterwards.
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    const bool written = ini.save(path, &error);
    // Limit and handler are restored before any check, because a failing QVERIFY returns from the
    // slot at once.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // After the failed save the target must still hold the old bytes, so save must not truncate it
    // before the new content is fully written.
    QCOMPARE(ReadBytes(path), old);
}

void TestIniFile::settingKeysWriteOrderAndDefaults()
{
    // Writing every default into an empty file gives a new file's layout.
    IniFile ini;
    // Defaults are written in table order; sections appear in the order of first use and each key
    // follows the previous keys of its section.
    for (const SettingKey &k : SettingKeys()) {
        const QString section = QLatin1String(k.section), key = QLatin1String(k.key);
        switch (k.form) {
        case SettingKey::Boolean:
            // Boolean defaults are held in intDefault, nonzero meaning true.
            ini.writeBool(section, key, k.intDefault != 0);
            break;
        case SettingKey::Integer:
            ini.writeInteger(section, key, k.intDefault);
            break;
        case SettingKey::String:
            ini.writeString(section, key, QLatin1String(k.stringDefault));
            break;
        }
    }
    QCOMPARE(ini.toText(),
             QStringLiteral(
                 "[Interface]\r\nCopyAddFolder=0\r\nRememberLastFolder=0\r\nVisualStyle=Sky\r\n"
                 "Language=English\r\n\r\n[Settings]\r\nRandomPlacement=1\r\nFollowShape=1\r\n"
                 "FillTiles=1\r\nFillFull=0\r\nFillStretch=0\r\nGridSize=10\r\nSnapToGrid=0\r\n"
                 "OpenHelp=0\r\nQuality=3\r\nCropProject=1\r\nUpdateFXSource=1\r\nKeepShow=0\r\n"
                 "VaryHuePerImage=0\r\nResizeFilter=4\r\nRimThickness=3\r\nShadeIntensity=100\r\n"
                 "ShadeDepth=4\r\nLibThumbSize=135\r\nMosaicCollage=0\r\nMosaicShape=0\r\nMosaicGap=5\r\n"
                 "MosaicCropLimit=10\r\nKeepFaces=1\r\n\r\n[Folders]\r\nLastPictureFolder=\r\n"));

    // Each name in SettingsReadOrder must be found from its lower-case form, keep the key's
    // spelling exactly, and have a control name whose first character is not NUL.
    for (const QString &name : SettingsReadOrder()) {
        const SettingKey *k = FindSettingKey(name.toLower());
        QVERIFY2(k, qPrintable(name));
        QCOMPARE(QLatin1String(k->key), name);
        QVERIFY(*k->control);
    }
    // Lookup by the original spelling works too, so FindSettingKey ignores case.
    QCOMPARE(FindSettingKey(QStringLiteral("LibThumbSize"))->control, "LibThumbSize");
    QCOMPARE(FindSettingKey(QStringLiteral("Language"))->control, "LanguageCombo");
    QCOMPARE(FindSettingKey(QStringLiteral("LastPictureFolder"))->control, "");
    // An unknown name gives a null pointer rather than a fallback entry.
    QVERIFY(!FindSettingKey(QStringLiteral("Unknown")));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
