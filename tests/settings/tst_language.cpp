/*
 * Tests the language layer: the built-in English lines, reading language files into the three slot
 * lists intf, iact and info, the process-wide current language and its accessors, choosing a
 * language file from a folder with fallback to a written copy of the built-in English, and
 * applying slot texts to widgets by object name. Language files are INI files with sections
 * Interface, Interactions and Information keyed by slot number. ReadLanguageFile fills every slot,
 * using a placeholder such as intf[4] for a missing text, and pads some slots with blanks, which
 * the expected values reproduce.
 */
#include "../support/TestFiles.h"

#include "common/TextFile.h"
#include "settings/IniFile.h"
#include "settings/LanguageIO.h"
#include "settings/ui/ApplyLanguage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::ReadBytes;
using mtv::test::WriteBytes;

namespace {

// Each line is UTF-8 followed by CRLF, the last line included, which is the byte layout of a
// shipped language file.
QByteArray CrLfBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Any name other than intf or iact selects info; the arrays hold LanguageSlotCount + 1 entries so
// that slot numbers index them directly.
const std::array<QString, LanguageSlotCount + 1> &List(const LanguageSlots &s, const QString &name)
{
    return name == QLatin1String("intf") ? s.intf : name == QLatin1String("iact") ? s.iact : s.info;
}

// Slot texts that name their list and slot, so a wrong slot shows at once.
LanguageSlots MarkedSlots()
{
    LanguageSlots s;
    // Starts at 1, so entry 0 of each list stays empty.
    for (int n = 1; n <= LanguageSlotCount; ++n) {
        s.intf[n] = QStringLiteral("I%1").arg(n);
        s.iact[n] = QStringLiteral("A%1").arg(n);
        s.info[n] = QStringLiteral("T%1").arg(n);
    }
    return s;
}

QString ShippedLanguage(const QString &name)
{
    // MTV_SOURCE_DIR joins the literal by string concatenation, giving the path of the source
    // tree's Languages folder.
    return QStringLiteral(MTV_SOURCE_DIR "/Languages/") + name + QStringLiteral(".lan");
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void builtInLines();
    void builtInReadsBack_data();
    void builtInReadsBack();
    void shippedEnglishIsTheBuiltInText();
    void shippedGermanIsComplete();
    void placeholdersForMissingSections();
    void quotedAndLongTexts();
    void missingFileGivesPlaceholders();
    void accessors();
    void chooseLanguage_data();
    void chooseLanguage();
    void chooseLastOfNamesEqualButForCase();
    void fallbackToBuiltInEnglish();
    void applyToWidgets();
};

void TestLanguage::builtInLines()
{
    const QStringList lines = DefaultLanguageLines();
    QCOMPARE(lines.first(), QStringLiteral("[Interface]"));
    const qsizetype interactions = lines.indexOf(QStringLiteral("[Interactions]"));
    const qsizetype information = lines.indexOf(QStringLiteral("[Information]"));
    QVERIFY(interactions > 0 && information > interactions);
    // Exactly two empty lines, each directly before the second and third header; none at the end
    // and none elsewhere.
    QCOMPARE(lines.at(interactions - 1), QString());
    QCOMPARE(lines.at(information - 1), QString());
    QCOMPARE(lines.count(QString()), 2);

    // Texts kept exactly as released, trailing and double blanks included.
    QVERIFY(lines.contains(QStringLiteral("27=New library opened: ")));
    QVERIFY(lines.contains(QStringLiteral("72=Warning: the layer action ")));
    QVERIFY(lines.contains(
        QStringLiteral("52=Montavigo will open with the last used folder in the  image explorer")));
    QVERIFY(lines.contains(QStringLiteral("110=Internal error: XML document could not be intiated")));

    // Each section in ascending slot order, numbers without leading zeros.
    int previous = 0;
    // previous is reset at every header and blank line, so each section is checked for its own
    // ascending order; comparing with QString::number rejects leading zeros and a plus sign, and
    // ok rejects a line whose text before the equals sign is not a number.
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('['))) {
            previous = 0;
            continue;
        }
        const QString number = line.section(QLatin1Char('='), 0, 0);
        bool ok = false;
        const int slot = number.toInt(&ok);
        QVERIFY2(ok && slot > previous && slot <= LanguageSlotCount && number == QString::number(slot),
                 qPrintable(line));
        previous = slot;
    }
}

void TestLanguage::builtInReadsBack_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("intf 1") << "intf" << 1 << "Info";
    // Slot 3 gets two blanks in front on read whatever the file holds, as
    // placeholdersForMissingSections shows with Datei.
    QTest::newRow("intf 3 two blanks in front") << "intf" << 3 << "  Add file";
    QTest::newRow("intf 100 two blanks in front") << "intf" << 100 << "  Replace all";
    QTest::newRow("intf 25 blank either side") << "intf" << 25 << " Frame and shade ";
    QTest::newRow("intf 69 blank either side") << "intf" << 69 << " Settings ";
    QTest::newRow("intf 11 inner quotes")
        << "intf" << 11 << "Open 'Help' pages in Montavigo's built-in web browser";
    // A slot absent from the built-in lines reads back as its placeholder.
    QTest::newRow("intf 45 not listed") << "intf" << 45 << "intf[45]";
    QTest::newRow("intf 99 two blanks in front") << "intf" << 99 << "  Remove folder";
    // The released line has a trailing blank, which the INI read trims away.
    QTest::newRow("iact 27 loses trailing blank") << "iact" << 27 << "New library opened:";
    QTest::newRow("iact 72 loses trailing blank") << "iact" << 72 << "Warning: the layer action";
    QTest::newRow("iact 145") << "iact" << 145 << "Are you sure to exit the application?";
    QTest::newRow("iact 158 kept as released")
        << "iact" << 158 << "Video frame decoding reached of of file or skipped a frame";
    QTest::newRow("iact 200 not listed") << "iact" << 200 << "iact[200]";
    QTest::newRow("info 1 blank either side")
        << "info" << 1 << " Show the activity log and the help documentation ";
    QTest::newRow("info 52 inner double blank")
        << "info" << 52 << " Montavigo will open with the last used folder in the  image explorer ";
    // Every info slot gets one blank on either side, placeholders included.
    QTest::newRow("info 59 placeholder padded") << "info" << 59 << " info[59] ";
    // clang-format on
}

void TestLanguage::builtInReadsBack()
{
    QFETCH(QString, list);
    QFETCH(int, slot);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("English.lan"));
    // Writes the built-in lines to disk so that the reading path runs on them.
    QVERIFY(WriteTextLines(path, DefaultLanguageLines()));
    const LanguageSlots read = ReadLanguageFile(path);
    QCOMPARE(List(read, list)[slot], expected);
    // Before any file is applied the process holds the same texts.
    QCOMPARE(List(CurrentLanguage(), list)[slot], expected);
}

void TestLanguage::shippedEnglishIsTheBuiltInText()
{
    // The shipped English file must equal the built-in lines byte for byte with CRLF endings.
    QCOMPARE(ReadBytes(ShippedLanguage(QStringLiteral("English"))), CrLfBytes(DefaultLanguageLines()));
}

void TestLanguage::shippedGermanIsComplete()
{
    const QByteArray bytes = ReadBytes(ShippedLanguage(QStringLiteral("Deutsch")));
    QVERIFY(!bytes.isEmpty());
    // No UTF-8 BOM at the start.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Counting both ways shows every LF and every CR belongs to a CRLF pair, so no bare line end
    // is left.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

    // The built-in lines are parsed as text joined with LF, which the INI parser accepts as line
    // ends.
    const IniFile english = IniFile::fromText(DefaultLanguageLines().join(QLatin1Char('\n')));
    const IniFile german = IniFile::fromText(DecodeText(bytes));
    for (const char *section : {"Interface", "Interactions", "Information"}) {
        const QString name = QLatin1String(section);
        // Both files must have the same keys in the same order in each section, so no slot is
        // missing or extra.
        QCOMPARE(german.keys(name), english.keys(name));
        for (const QString &key : german.keys(name)) {
            const QString text = german.readString(name, key);
            const QString where = name + QLatin1Char(' ') + key + QStringLiteral(": ") + text;
            QVERIFY2(!text.isEmpty(), qPrintable(where));
            // These words mark a log line as a failure; German says Warnung and Fehler.
            QVERIFY2(!text.contains(QLatin1String("Warning")) && !text.contains(QLatin1String("Error")),
                     qPrintable(where));
        }
    }
}

void TestLanguage::placeholdersForMissingSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Partial.lan"));
    QVERIFY(WriteBytes(path, "[Interface]\r\n1=Info\r\n3=Datei\r\n"));
    const LanguageSlots s = ReadLanguageFile(path);
    QCOMPARE(s.intf[1], QStringLiteral("Info"));
    // The padding of slot 3 applies to texts from the file too.
    QCOMPARE(s.intf[3], QStringLiteral("  Datei"));
    // Slots absent from the file become placeholders that get the slot's usual padding; slot 200
    // has none.
    QCOMPARE(s.intf[4], QStringLiteral("  intf[4]"));
    QCOMPARE(s.intf[25], QStringLiteral(" intf[25] "));
    QCOMPARE(s.intf[200], QStringLiteral("intf[200]"));
    QCOMPARE(s.iact[145], QStringLiteral("iact[145]"));
    // A missing Interactions section leaves every iact slot as its placeholder.
    QCOMPARE(s.iact[1], QStringLiteral("iact[1]"));
    QCOMPARE(s.info[1], QStringLiteral(" info[1] "));
}

void TestLanguage::quotedAndLongTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Odd.lan"));
    const QByteArray longText(3000, 'x');
    const QByteArray cutAtBlank = QByteArray(2046, 'y') + " z";
    // Section names are matched without case.
    QByteArray file("[interactions]\r\n57=\"Collage saved as\"\r\n58=   padded   \r\n");
    file += "59=" + longText + "\r\n";
    file += "60=" + cutAtBlank + "\r\n";
    file += "[information]\r\n2='Quoted tip'\r\n";
    QVERIFY(WriteBytes(path, file));
    const LanguageSlots s = ReadLanguageFile(path);
    QCOMPARE(s.iact[57], QStringLiteral("Collage saved as"));
    // Unquoted values lose their surrounding blanks.
    QCOMPARE(s.iact[58], QStringLiteral("padded"));
    // Texts longer than MaxLanguageTextLength are cut to that length.
    QCOMPARE(s.iact[59], QString::fromLatin1(longText.left(MaxLanguageTextLength)));
    // The value is 2046 y, a blank and z; the expected 2046 y show that the tail is dropped and no
    // blank survives at the cut.
    QCOMPARE(s.iact[60], QString::fromLatin1(cutAtBlank.left(2046)));
    // The padding of info slots is added after the quotes are stripped.
    QCOMPARE(s.info[2], QStringLiteral(" Quoted tip "));
}

void TestLanguage::missingFileGivesPlaceholders()
{
    QTemporaryDir dir;
    // Both a missing file and a directory give the same full set of placeholders.
    for (const QString &path : {dir.filePath(QStringLiteral("Gone.lan")), dir.path()}) {
        const LanguageSlots s = ReadLanguageFile(path);
        QCOMPARE(s.intf[1], QStringLiteral("intf[1]"));
        QCOMPARE(s.intf[17], QStringLiteral("  intf[17]"));
        QCOMPARE(s.iact[57], QStringLiteral("iact[57]"));
        QCOMPARE(s.info[200], QStringLiteral(" info[200] "));
    }
}

void TestLanguage::accessors()
{
    QCOMPARE(iact(57), QStringLiteral("Collage saved as"));
    // Out-of-range slot numbers, zero and negative ones included, give a placeholder naming that
    // number instead of an entry.
    QCOMPARE(intf(0), QStringLiteral("intf[0]"));
    QCOMPARE(iact(201), QStringLiteral("iact[201]"));
    QCOMPARE(info(-1), QStringLiteral("info[-1]"));

    const LanguageSlots saved = CurrentLanguage();
    // CurrentLanguage returns a writable reference; the old slots are put back so later tests see
    // the original texts.
    CurrentLanguage() = MarkedSlots();
    QCOMPARE(intf(200), QStringLiteral("I200"));
    QCOMPARE(iact(1), QStringLiteral("A1"));
    QCOMPARE(info(7), QStringLiteral("T7"));
    CurrentLanguage() = saved;
}

// The names column is compared after sorting, since the test does not assume the order of
// choice.names.
void TestLanguage::chooseLanguage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("chosen");

    // clang-format off
    QTest::newRow("name differs only in case")
        << QStringList{"english.lan", "Deutsch.lan"} << "English"
        << QStringList{"Deutsch", "english"} << "english";
    QTest::newRow("exact name") << QStringList{"English.lan", "Deutsch.lan"} << "Deutsch"
                                << QStringList{"Deutsch", "English"} << "Deutsch";
    // Without a match, and with an empty setting, the entry at index 0 is chosen.
    QTest::newRow("no match takes the first")
        << QStringList{"Deutsch.lan"} << "Klingon" << QStringList{"Deutsch"} << "Deutsch";
    QTest::newRow("empty setting takes the first")
        << QStringList{"Deutsch.lan"} << "" << QStringList{"Deutsch"} << "Deutsch";
    // Only regular files ending exactly in .lan count; other extensions, an upper-case extension
    // and folders are ignored.
    QTest::newRow("other files and folders ignored")
        << QStringList{"readme.txt", "English.lan.bak", "English.LAN", "Sub.lan/", "Deutsch.lan"} << "English"
        << QStringList{"Deutsch"} << "Deutsch";
    // clang-format on
}

void TestLanguage::chooseLanguage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, setting);
    QFETCH(QStringList, names);
    QFETCH(QString, chosen);

    // temp is where a fallback file would be written; it must stay empty whenever a language is
    // found.
    QTemporaryDir languages, temp;
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(languages.path()).mkdir(file.chopped(1)));
        else
            QVERIFY(WriteBytes(languages.filePath(file), "[Interface]\r\n1=x\r\n"));
    }
    const LanguageChoice choice =
        ChooseLanguageFile(setting, languages.path() + QLatin1Char('/'), temp.path());
    QStringList sorted = choice.names;
    sorted.sort();
    QCOMPARE(sorted, names);
    QVERIFY(choice.selected >= 0);
    QCOMPARE(choice.names.at(choice.selected), chosen);
    QCOMPARE(choice.languageFile, languages.filePath(chosen + QStringLiteral(".lan")));
    QVERIFY(!choice.fellBack);
    QVERIFY(!QFile::exists(temp.filePath(FallbackLanguageFileName)));
}

void TestLanguage::chooseLastOfNamesEqualButForCase()
{
    QTemporaryDir languages, temp;
    QVERIFY(WriteBytes(languages.filePath(QStringLiteral("English.lan")), "[Interface]\r\n"));
    QVERIFY(WriteBytes(languages.filePath(QStringLiteral("english.lan")), "[Interface]\r\n"));
    const LanguageChoice choice =
        ChooseLanguageFile(QStringLiteral("ENGLISH"), languages.path(), temp.path());
    QCOMPARE(choice.names.size(), 2);
    // Of two names equal but for case, the one at index 1 is chosen.
    QCOMPARE(choice.selected, 1);
    QCOMPARE(choice.languageFile, languages.filePath(choice.names.at(1) + QStringLiteral(".lan")));
}

void TestLanguage::fallbackToBuiltInEnglish()
{
    QTemporaryDir languages, temp;
    const QString written = temp.filePath(QStringLiteral("Mtv_English.lan"));
    const QByteArray english = CrLfBytes(DefaultLanguageLines());

    // An empty folder and a folder that does not exist both lead to the fallback.
    for (const QString &folder : {languages.path(), languages.filePath(QStringLiteral("missing"))}) {
        // A stale file must be replaced by the full built-in text.
        QVERIFY(WriteBytes(written, "stale"));
        const LanguageChoice choice = ChooseLanguageFile(QStringLiteral("English"), folder, temp.path());
        QVERIFY(choice.names.isEmpty());
        QCOMPARE(choice.selected, -1);
        QVERIFY(choice.fellBack);
        QCOMPARE(choice.languageFile, written);
        QCOMPARE(ReadBytes(written), english);
        // The written fallback reads back to the same texts the process already holds.
        QCOMPARE(ReadLanguageFile(choice.languageFile).iact[145], iact(145));
    }
    QCOMPARE(LanguageNotFoundText, QStringLiteral("Warning: language file not found."));
    QCOMPARE(SwitchingToEnglishText, QStringLiteral("Switching to English (default)"));
}

// Widgets are matched to slots by object name, and MarkedSlots makes each assigned text show its
// list and slot number.
void TestLanguage::applyToWidgets()
{
    QWidget root;
    root.setObjectName(QStringLiteral("Tab0"));
    auto *about = new QPushButton(&root);
    about->setObjectName(QStringLiteral("AboutBtn"));
    auto *label = new QLabel(&root);
    label->setObjectName(QStringLiteral("Label1"));
    auto *group = new QGroupBox(&root);
    group->setObjectName(QStringLiteral("FrameBox"));
    auto *land = new QPushButton(group);
    land->setObjectName(QStringLiteral("RBLand"));
    auto *landscape = new QPushButton(&root);
    landscape->setObjectName(QStringLiteral("RBLandscape"));

    auto *tabs = new QTabWidget(&root);
    auto *first = new QWidget;
    first->setObjectName(QStringLiteral("scTabSheet1"));
    auto *second = new QWidget;
    second->setObjectName(QStringLiteral("scTabSheet2"));
    tabs->addTab(first, QStringLiteral("a"));
    tabs->addTab(second, QStringLiteral("b"));

    auto *pages = new QStackedWidget(&root);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab5"));
    pages->addWidget(page);

    auto *menu = new QMenu(&root);
    QAction *del = menu->addAction(QStringLiteral("x"));
    del->setObjectName(QStringLiteral("Deleteimg1"));

    auto *frames = new QComboBox(&root);
    frames->setObjectName(QStringLiteral("FrameComboBox"));
    auto *effects = new QComboBox(&root);
    effects->setObjectName(QStringLiteral("ColorBox"));
    auto *other = new QPushButton(QStringLiteral("unchanged"), &root);
    other->setObjectName(QStringLiteral("NotInTheTables"));

    const LanguageSlots marked = MarkedSlots();
    ApplyLanguageToWidgets(&root, marked);

    // The root widget's name selects its window title.
    QCOMPARE(root.windowTitle(), QStringLiteral("I125"));
    QCOMPARE(about->text(), QStringLiteral("I1"));
    QCOMPARE(label->text(), QStringLiteral("I30"));
    // A group box gets its title, and a button inside it is found as well, so the whole tree is
    // searched.
    QCOMPARE(group->title(), QStringLiteral("I25"));
    QCOMPARE(land->text(), QStringLiteral("I76"));
    // RBLand and RBLandscape both receive slot 76.
    QCOMPARE(landscape->text(), QStringLiteral("I76"));
    // Tab sheets set both the tab text in their QTabWidget and their own window title.
    QCOMPARE(tabs->tabText(0), QStringLiteral("I106"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("I107"));
    QCOMPARE(second->windowTitle(), QStringLiteral("I107"));
    // A page in a QStackedWidget gets a window title.
    QCOMPARE(page->windowTitle(), QStringLiteral("I130"));
    QCOMPARE(del->text(), QStringLiteral("I20"));
    // A widget whose name is in no table keeps its text and gets no tooltip.
    QCOMPARE(other->text(), QStringLiteral("unchanged"));
    // Tooltips come from the info list with the same slot number as the caption.
    QCOMPARE(about->toolTip(), QStringLiteral("T1"));
    QCOMPARE(other->toolTip(), QString());

    const QStringList frameItems{"I136", "I137", "I138", "I139"};
    const QStringList effectItems{"I140", "I141", "I142", "I143", "I144",
                                  "I145", "I146", "I147", "I148", "I149"};
    auto items = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    // The frame combo is filled from slots 136 to 139 and the effect combo from 140 to 149, both
    // left at index 0.
    QCOMPARE(items(frames), frameItems);
    QCOMPARE(items(effects), effectItems);
    QCOMPARE(frames->currentIndex(), 0);
    QCOMPARE(effects->currentIndex(), 0);

    // Switching the language renames the entries and keeps both choices.
    frames->setCurrentIndex(2);
    effects->setCurrentIndex(7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("English.lan"));
    QVERIFY(WriteTextLines(path, DefaultLanguageLines()));
    ApplyLanguageToWidgets(&root, ReadLanguageFile(path));
    QCOMPARE(frames->count(), 4);
    QCOMPARE(frames->currentIndex(), 2);
    QCOMPARE(frames->itemText(0), QStringLiteral("No frame"));
    QCOMPARE(effects->count(), 10);
    QCOMPARE(effects->currentIndex(), 7);
    QCOMPARE(effects->itemText(0), QStringLiteral("None"));
    // The real English texts replace the marked ones, with padded slots still padded.
    QCOMPARE(about->toolTip(), QStringLiteral(" Show the activity log and the help documentation "));
    QCOMPARE(group->title(), QStringLiteral(" Frame and shade "));
    QCOMPARE(del->text(), QStringLiteral("Delete image from selection"));

    // SetCaption on its own, for the controls built later.
    SetCaption(del, QStringLiteral("menu item"));
    QCOMPARE(del->text(), QStringLiteral("menu item"));
    // SetCaption on a tab page changes the tab text of its QTabWidget and the page's window title.
    SetCaption(first, QStringLiteral("first tab"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("first tab"));
    QCOMPARE(first->windowTitle(), QStringLiteral("first tab"));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
