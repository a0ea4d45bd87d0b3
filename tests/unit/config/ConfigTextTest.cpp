// Reading the configuration text into the state and composing it back.
#include "config/ConfigText.h"

#include "QtPrinters.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillet {
namespace {

// Ends every line with CR LF, the last one too, so the text always ends in a line break, as the
// writer's output does; an empty list gives an empty text.
QString crlfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A "Tab:" line as the writer makes it; `bookmarks` = nullptr leaves the ninth field out.
QString tabLine(const QString &description, const char *visible = "1",
    const QString &path = "C:\\Notes\\a.txt", const char *bookmarks = "0")
{
    // These are the eight fields every entry needs, in the order the reader takes them:
    // description, visible flag, file path, ask-to-save flag, file type, background colour, text
    // colour and caret position.
    QStringList fields { description, visible, path, "0", "txt", "255-255-192", "0-0-0", "0" };
    // An empty `bookmarks` still adds a ninth field, so the line ends in a tab; only nullptr gives
    // an eight-field line.
    if (bookmarks)
        fields << QString::fromLatin1(bookmarks);
    // The key is glued to the first field with no separator, and the fields are joined by single
    // tabs.
    return QStringLiteral("Tab:") + fields.join('\t');
}

// Reads the fixture through the QUILLET_FIXTURES path; Latin-1 maps each byte to one character, so
// the text compares exactly against what composeConfig writes back.
QString workedExampleText()
{
    QFile file(QStringLiteral(QUILLET_FIXTURES "/config/worked-example.cfg"));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void; on failure readAll gives an empty text and the calling test fails on its own
    // checks.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture worked-example.cfg";
    return QString::fromLatin1(file.readAll());
}

TEST(LoadConfigText, WorkedExampleGivesStatedValues)
{
    AppState state;
    // Set away from their load values so the test shows that a load resets them to -1, false and
    // 0.
    state.CurrentTab = 1;
    state.TextChanged = true;
    state.LastRequestedTab = 4;

    const ConfigLoadReport report = loadConfigText(workedExampleText(), state);

    ASSERT_FALSE(report.failed) << report.faultReason.toStdString();
    EXPECT_TRUE(report.message.isEmpty());
    EXPECT_FALSE(report.openConfigDialog);
    EXPECT_TRUE(report.unreadTabLines.isEmpty());

    const Settings &s = state.Settings;
    EXPECT_FALSE(s.WrapLines);
    // Held in memory as one less than the number in the file (see PassTimeoutTest).
    EXPECT_EQ(s.PassTimeout, 9);
    EXPECT_EQ(s.Position, 3);
    EXPECT_EQ(s.Hotkey, "N");
    EXPECT_EQ(s.ScreenCoverage, 50);
    EXPECT_EQ(s.MouseButton, 2);
    EXPECT_EQ(s.LineSize, 30);
    EXPECT_FALSE(s.RarMode);
    EXPECT_TRUE(s.PasswordVerifier.isEmpty());
    // LastTabIndex is the index of the last loaded entry, so 1 means two entries.
    EXPECT_EQ(state.LastTabIndex, 1);
    EXPECT_EQ(state.VisibleTabCount, 2);
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_FALSE(state.TextChanged);
    EXPECT_EQ(state.LastRequestedTab, 0);

    const TabEntry &shopping = state.TabEntry[0];
    EXPECT_EQ(shopping.Description, "Shopping");
    EXPECT_TRUE(shopping.Visible);
    EXPECT_EQ(shopping.FilePath, "C:\\Notes\\shopping.txt");
    EXPECT_TRUE(shopping.AskToSave);
    EXPECT_EQ(shopping.FileType, "txt");
    EXPECT_EQ(shopping.BackColor, "255-255-192");
    EXPECT_EQ(shopping.TextColor, "0-0-0");
    EXPECT_EQ(shopping.CaretPos, 0);
    EXPECT_EQ(shopping.Bookmarks, "0");
    EXPECT_FALSE(shopping.Encrypted);

    const TabEntry &diary = state.TabEntry[1];
    EXPECT_EQ(diary.Description, "Diary");
    EXPECT_EQ(diary.FilePath, "C:\\Notes\\diary.rtf.enc");
    EXPECT_FALSE(diary.AskToSave);
    EXPECT_EQ(diary.FileType, "enc");
    EXPECT_EQ(diary.BackColor, "192-224-255");
    EXPECT_EQ(diary.TextColor, "0-0-128");
    EXPECT_EQ(diary.CaretPos, 1534);
    EXPECT_EQ(diary.Bookmarks, "0-120-877");
    EXPECT_TRUE(diary.Encrypted);
}

TEST(ComposeConfig, WorkedExampleWritesBackUnchanged)
{
    // Load then compose must give the fixture back character for character; the empty verifier
    // means no password line is written, matching the fixture, whose verifier loads as empty.
    const QString original = workedExampleText();
    AppState state;
    ASSERT_FALSE(loadConfigText(original, state).failed);

    EXPECT_EQ(composeConfig(state, QString()), original);
}

TEST(LoadConfigText, EmptyTextGivesDefaultsAndAsksForAFirstEntry)
{
    AppState state;
    // Set away from the defaults so the test shows that even an empty text resets every one of
    // them.
    state.Settings.ScreenCoverage = 80;
    state.Settings.LineSize = 90;
    state.Settings.MouseButton = 1;
    state.Settings.WrapLines = true;

    const ConfigLoadReport report = loadConfigText(QString(), state);

    EXPECT_FALSE(report.failed);
    EXPECT_TRUE(report.openConfigDialog);
    // With no entry at all, LastTabIndex is -1 but VisibleTabCount is still 1, and
    // openConfigDialog asks for a first entry to be made.
    EXPECT_EQ(state.LastTabIndex, -1);
    EXPECT_EQ(state.VisibleTabCount, 1);
    EXPECT_EQ(state.Settings.Position, 2);
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
    EXPECT_EQ(state.Settings.MouseButton, 2);
    EXPECT_EQ(state.Settings.LineSize, 30);
    EXPECT_FALSE(state.Settings.WrapLines);
    EXPECT_TRUE(state.Settings.Hotkey.isEmpty());
}

TEST(LoadConfigText, KeepsAtMostTwentyOneEntriesAndNamesTheRest)
{
    QStringList lines { "Wrap lines=False" };
    // MaxTabs + 2 entries: the last two must be refused.
    for (int i = 0; i < MaxTabs + 2; ++i)
        lines << tabLine(QStringLiteral("Note %1").arg(i));
    lines << "Line Size=45";
    AppState state;

    const ConfigLoadReport report = loadConfigText(crlfLines(lines), state);

    EXPECT_FALSE(report.failed);
    EXPECT_TRUE(report.tooManyTabs);
    // Only indexes 0 to MaxTabs - 1 are filled; "Note 20" is the last one taken.
    EXPECT_EQ(state.LastTabIndex, MaxTabs - 1);
    EXPECT_EQ(state.VisibleTabCount, MaxTabs);
    EXPECT_EQ(state.TabEntry[MaxTabs - 1].Description, "Note 20");
    // A setting after the refused entries is still read.
    EXPECT_EQ(state.Settings.LineSize, 45);
    EXPECT_EQ(report.notLoaded, QStringList({ "Note 21", "Note 22" }));
    // The refused lines are kept whole, as they stood in the text.
    EXPECT_EQ(report.unreadTabLines, QStringList({ tabLine("Note 21"), tabLine("Note 22") }));
    EXPECT_TRUE(report.message.contains("at most 21 notes")) << report.message.toStdString();
    EXPECT_TRUE(report.message.contains("\"Note 21\", \"Note 22\"")) << report.message.toStdString();
    // Too many entries is reported as a limit, not in the message form used for faults.
    EXPECT_FALSE(report.message.contains("Error in cfg file")) << report.message.toStdString();
}

TEST(LoadConfigText, KeyAtVeryFirstCharacterIsNotAnEntry)
{
    // Nothing precedes the first line's key, so only the second line is taken.
    AppState state;
    ASSERT_FALSE(loadConfigText(crlfLines({ tabLine("First"), tabLine("Second") }), state).failed);

    // Index 0 holds the second line's entry, so it is the only one loaded.
    EXPECT_EQ(state.LastTabIndex, 0);
    EXPECT_EQ(state.TabEntry[0].Description, "Second");
}

TEST(LoadConfigText, TabKeyInsideDescriptionSplitsTheLine)
{
    // On the first line the leading key is skipped, so the split-off tail becomes the entry.
    {
        AppState state;
        // The inner "TAB:" counts as a key in any case, so the entry starts there and its
        // description is "Tail".
        ASSERT_FALSE(loadConfigText(crlfLines({ tabLine("Mixed TAB:Tail") }), state).failed);
        EXPECT_EQ(state.LastTabIndex, 0);
        EXPECT_EQ(state.TabEntry[0].Description, "Tail");
    }
    // Further down, the head before the split has too few fields: the load stops there, and the
    // whole line is what the file keeps.
    {
        AppState state;
        // Set to a stale value so the test shows that a failed load still sets it to the last good
        // entry.
        state.LastTabIndex = 6;
        const ConfigLoadReport report
            = loadConfigText(crlfLines({ "Line Size=30", tabLine("Good"), tabLine("Mytab:Tail") }), state);
        EXPECT_TRUE(report.failed);
        EXPECT_TRUE(report.faultReason.contains("needs at least 8")) << report.faultReason.toStdString();
        EXPECT_EQ(state.LastTabIndex, 0);
        EXPECT_EQ(state.TabEntry[0].Description, "Good");
        // What is kept is the whole original line, head and tail together.
        EXPECT_EQ(report.unreadTabLines, QStringList { tabLine("Mytab:Tail") });
    }
}

// One setting line and the three values expected after loading it; the two not named on the line
// keep the defaults 50, 2 and 30.
struct WidthCase
{
    std::string name;
    QString line;
    qint16 coverage;
    qint16 mouseButton;
    qint16 lineSize;
};

// gtest prints a parameter through PrintTo, so failures show the case name instead of raw bytes.
void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

class FixedWidthTest : public ::testing::TestWithParam<WidthCase>
{ };

// Each value is taken with a fixed number of characters: two for coverage, so "100" reads 10, and
// three for line size, so "1000" reads 100; shorter values are read whole.
TEST_P(FixedWidthTest, ReadsOnlyTheFieldWidth)
{
    const WidthCase &c = GetParam();
    AppState state;
    ASSERT_FALSE(loadConfigText(crlfLines({ c.line }), state).failed);
    EXPECT_EQ(state.Settings.ScreenCoverage, c.coverage);
    EXPECT_EQ(state.Settings.MouseButton, c.mouseButton);
    EXPECT_EQ(state.Settings.LineSize, c.lineSize);
}

// The name lambda gives each instance its `name`, which must hold only letters, digits and
// underscores to be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Settings, FixedWidthTest,
    ::testing::Values(WidthCase { "coverage_100_reads_10", "Screen coverage (%)=100", 10, 2, 30 },
        WidthCase { "coverage_one_digit", "Screen coverage (%)=5", 5, 2, 30 },
        WidthCase { "line_size_1000_reads_100", "Line Size=1000", 50, 2, 100 },
        WidthCase { "line_size_two_digits", "Line Size=45", 50, 2, 45 },
        WidthCase { "mouse_button_left", "Edit with mouse button:1", 50, 1, 30 },
        WidthCase { "keys_any_case", "SCREEN COVERAGE (%)=75", 75, 2, 30 }),
    [](const auto &info) { return info.param.name; });

// The writer puts all three digits, but the reader takes two, so 100 does not survive a write and
// a read.
TEST(ComposeConfig, CoverageOf100IsWrittenWholeAndReadsBackAs10)
{
    AppState state;
    state.Settings.ScreenCoverage = 100;
    const QString text = composeConfig(state, QString());
    // The line has to end in CR LF for the match to succeed.
    ASSERT_TRUE(text.contains("Screen coverage (%)=100\r\n"));

    AppState reread;
    ASSERT_FALSE(loadConfigText(text, reread).failed);
    EXPECT_EQ(reread.Settings.ScreenCoverage, 10);
}

struct TimeoutCase
{
    std::string name;
    QString fileValue;
    qint16 inMemory;
    // Compared with the line break added, so "PassTimeout=1" cannot match inside "PassTimeout=10".
    QString writtenLine; // empty: no line
};

void PrintTo(const TimeoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PassTimeoutTest : public ::testing::TestWithParam<TimeoutCase>
{ };

// Loading subtracts one from the file value and writing adds it back: "10" gives 9 and writes
// "PassTimeout=10"; "1" gives 0 and "0" gives -1, and neither of those is written at all.
TEST_P(PassTimeoutTest, FileHoldsOneMoreThanMemory)
{
    const TimeoutCase &c = GetParam();
    AppState state;
    ASSERT_FALSE(loadConfigText(crlfLines({ "PassTimeout=" + c.fileValue }), state).failed);
    EXPECT_EQ(state.Settings.PassTimeout, c.inMemory);

    const QString written = composeConfig(state, QString());
    if (c.writtenLine.isEmpty())
        EXPECT_FALSE(written.contains("PassTimeout=")) << written.toStdString();
    else
        EXPECT_TRUE(written.contains(c.writtenLine + "\r\n")) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, PassTimeoutTest,
    ::testing::Values(TimeoutCase { "ten", "10", 9, "PassTimeout=10" },
        TimeoutCase { "one_means_off", "1", 0, "" }, TimeoutCase { "zero", "0", -1, "" },
        TimeoutCase { "padded", " 15 ", 14, "PassTimeout=15" }),
    [](const auto &info) { return info.param.name; });

TEST(LoadConfigText, AbsentKeysKeepHotkeyVerifierAndTimeout)
{
    AppState state;
    state.Settings.Hotkey = "Q";
    state.Settings.PasswordVerifier = "c2VjcmV0";
    state.Settings.PassTimeout = 4;
    state.Settings.RarMode = true;

    // The text has no hotkey, password or timeout line.
    ASSERT_FALSE(loadConfigText(crlfLines({ "Line Size=30", tabLine("A") }), state).failed);

    EXPECT_EQ(state.Settings.Hotkey, "Q");
    EXPECT_EQ(state.Settings.PasswordVerifier, "c2VjcmV0");
    EXPECT_EQ(state.Settings.PassTimeout, 4);
    EXPECT_FALSE(state.Settings.RarMode); // every other setting is set on every load
}

TEST(LoadConfigText, PasswordKeepsItsCaseUpToTheLineBreak)
{
    AppState state;
    // The verifier is everything after the key up to CR LF, mixed case and the "+", "/" and "="
    // characters included; the next line is not part of it.
    ASSERT_FALSE(loadConfigText(crlfLines({ "Password=AbC+/xyz==", "Line Size=30" }), state).failed);
    EXPECT_EQ(state.Settings.PasswordVerifier, "AbC+/xyz==");
}

TEST(LoadConfigText, ThePasswordCheckLineWinsOverTheOldPasswordLine)
{
    const QString check = "pbkdf2-sha256$60000$U2FsdFNhbHRTYWx0U2FsdA==$SGFzaA==";
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    // Whichever order the two lines come in, and whatever the case of the key, the "Password
    // check" value is the one kept.
    const Case cases[] = {
        { "check_only", crlfLines({ "Password check=" + check }), check },
        { "old_only", crlfLines({ "Password=b2xkIGZvcm0=" }), "b2xkIGZvcm0=" },
        { "old_first", crlfLines({ "Password=b2xkIGZvcm0=", "Password check=" + check }), check },
        { "check_first", crlfLines({ "PASSWORD CHECK=" + check, "Password=b2xkIGZvcm0=" }), check },
        // The old line is not read at all then, so a fault in it does not fail the load.
        { "old_line_unfinished", crlfLines({ "Password check=" + check, tabLine("A") }) + "Password=abc",
            check },
    };
    for (const Case &c : cases) {
        // Labels each failure with the case name, since every case runs inside this one test.
        SCOPED_TRACE(c.name);
        AppState state;
        const ConfigLoadReport report = loadConfigText(c.text, state);
        // The fault reason is printed only when the load fails.
        EXPECT_FALSE(report.failed) << report.faultReason.toStdString();
        EXPECT_EQ(state.Settings.PasswordVerifier, c.expected);
    }
}

struct EncryptedCase
{
    std::string name;
    QString path;
    bool encrypted;
};

void PrintTo(const EncryptedCase &c, std::ostream *os)
{
    *os << c.name;
}

class EncryptedFlagTest : public ::testing::TestWithParam<EncryptedCase>
{ };

// Encrypted is set only when the path ends in lower-case ".enc"; an upper-case suffix or ".enc"
// earlier in the path does not count, while a path that is nothing but ".enc" does.
TEST_P(EncryptedFlagTest, FollowsLowerCaseSuffix)
{
    AppState state;
    ASSERT_FALSE(
        loadConfigText(crlfLines({ "Line Size=30", tabLine("A", "1", GetParam().path) }), state).failed);
    EXPECT_EQ(state.TabEntry[0].Encrypted, GetParam().encrypted);
}

INSTANTIATE_TEST_SUITE_P(Paths, EncryptedFlagTest,
    ::testing::Values(EncryptedCase { "lower_case", "C:\\n\\d.rtf.enc", true },
        EncryptedCase { "upper_case", "C:\\n\\d.rtf.ENC", false },
        EncryptedCase { "just_suffix", ".enc", true },
        EncryptedCase { "suffix_not_last", "C:\\n\\d.enc.txt", false }),
    [](const auto &info) { return info.param.name; });

struct BookmarkFieldCase
{
    std::string name;
    QString text;
    QString expected;
};

void PrintTo(const BookmarkFieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFieldTest : public ::testing::TestWithParam<BookmarkFieldCase>
{ };

// The ninth field of the first entry, after loading, is what Bookmarks holds.
TEST_P(BookmarkFieldTest, ReadsNinthField)
{
    AppState state;
    const ConfigLoadReport report = loadConfigText(GetParam().text, state);
    ASSERT_FALSE(report.failed) << report.faultReason.toStdString();
    EXPECT_EQ(state.TabEntry[0].Bookmarks, GetParam().expected);
}

// A missing ninth field reads as "0", wherever the entry stands; a list is sorted into ascending
// order, "0-877-120" becoming "0-120-877"; an empty field stays empty unless blank lines follow,
// and then it reads "0"; settings after the last entry are read as settings and stay out of its
// field.
INSTANTIATE_TEST_SUITE_P(Fields, BookmarkFieldTest,
    ::testing::Values(BookmarkFieldCase { "missing_gives_zero",
                          crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", nullptr) }), "0" },
        BookmarkFieldCase { "missing_mid_file_gives_zero",
            crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", nullptr), tabLine("B") }), "0" },
        BookmarkFieldCase { "sorted_on_load",
            crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", "0-877-120") }), "0-120-877" },
        BookmarkFieldCase { "sorted_mid_file",
            crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", "0-9-3"), tabLine("B") }), "0-3-9" },
        BookmarkFieldCase {
            "empty_stays_empty", crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", "") }), "" },
        // Blank lines after the last entry end up in its ninth field.
        BookmarkFieldCase { "empty_then_blank_line",
            crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", ""), "" }), "0" },
        BookmarkFieldCase { "list_then_blank_line",
            crlfLines({ "Line Size=30", tabLine("A", "1", "C:\\a.txt", "0-50-5"), "" }), "0-5-50" },
        BookmarkFieldCase { "settings_after_last_entry",
            crlfLines(
                { "Wrap lines=False", tabLine("A", "1", "C:\\a.txt", "0-8-2"), "Line Size=30", "Hotkey=K" }),
            "0-2-8" }),
    [](const auto &info) { return info.param.name; });

TEST(LoadConfigText, AllEntriesHiddenStillCountsOneVisibleAndAsksForAnEntry)
{
    AppState state;
    const ConfigLoadReport report
        = loadConfigText(crlfLines({ "Line Size=30", tabLine("A", "0"), tabLine("B", "False") }), state);

    ASSERT_FALSE(report.failed);
    EXPECT_EQ(state.LastTabIndex, 1);
    // The count never goes below 1, even with every entry hidden, and the dialog is asked for as
    // when there are no entries.
    EXPECT_EQ(state.VisibleTabCount, 1);
    EXPECT_TRUE(report.openConfigDialog);
}

TEST(LoadConfigText, VisibleAcceptsTheStoredBooleanSpellings)
{
    AppState state;
    // "1", "-1" and "True" read as visible and "0" and "False" as hidden, so three of the five
    // entries count.
    ASSERT_FALSE(loadConfigText(crlfLines({ "Line Size=30", tabLine("A", "1"), tabLine("B", "-1"),
                                    tabLine("C", "True"), tabLine("D", "0"), tabLine("E", "False") }),
        state)
                     .failed);
    EXPECT_EQ(state.VisibleTabCount, 3);
    EXPECT_TRUE(state.TabEntry[2].Visible);
    EXPECT_FALSE(state.TabEntry[4].Visible);
}

TEST(LoadConfigText, HotkeyIsSearchedInTheWholeText)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        QString expected;
    };
    // The key is found anywhere in the text, even inside a description; the one character after it
    // is taken and made upper case, a line break right after the key gives no hotkey, and a text
    // without the key keeps the previous value.
    const Case cases[] = {
        { "in_a_description", { "Line Size=30", tabLine("Press hotkey=z for notes") }, "Z" },
        { "own_line_upper_cased", { "Hotkey=m", "Line Size=30" }, "M" },
        { "line_break_after_key", { "Hotkey=", "Line Size=30" }, "" },
        { "absent_keeps_previous", { "Line Size=30" }, "Q" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.Settings.Hotkey = "Q";
        const ConfigLoadReport report = loadConfigText(crlfLines(c.lines), state);
        ASSERT_FALSE(report.failed);
        EXPECT_EQ(state.Settings.Hotkey, c.expected);
    }
}

TEST(LoadConfigText, EdgeKeysAreTestedInOrderAndTheLastPresentWins)
{
    struct Case
    {
        QStringList lines;
        qint16 position;
    };
    // Left gives 1 and Bottom 4 in any case; an unknown edge or no line gives the default 2; with
    // both Bottom and Left present the result is 4, because the edges are tested in a fixed order
    // with Bottom after Left, whatever the order of the lines.
    const Case cases[] = {
        { { "Position=Left" }, 1 },
        { { "position=BOTTOM" }, 4 },
        { { "Position=Bottom", "Position=Left" }, 4 },
        { { "Position=Middle" }, 2 },
        { {}, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        AppState state;
        const ConfigLoadReport report = loadConfigText(crlfLines(c.lines), state);
        ASSERT_FALSE(report.failed);
        EXPECT_EQ(state.Settings.Position, c.position);
    }
}

// Faults in a hand-edited file: the entries before a faulty one are tabs, the faulty one and
// those after it are not (their slots keep what they held), and every setting is read anyway.
struct FaultCase
{
    std::string name;
    QStringList lines;
    QString reasonPart; // in the message, after "line N: "
    int line; // where the fault is
    // -1 when the fault is in the very first entry.
    qint16 lastTabIndex;
    // The descriptions of the faulty entry and of every entry after it, in order.
    QStringList notLoaded;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadFaultTest : public ::testing::TestWithParam<FaultCase>
{ };

TEST_P(LoadFaultTest, KeepsTheTabsBeforeTheFaultAndEverySetting)
{
    const FaultCase &c = GetParam();

    AppState state;
    // Stale values that the load must overwrite or reset, failure or not.
    state.LastTabIndex = 7;
    state.CurrentTab = 3;
    state.TextChanged = true;
    state.LastRequestedTab = 5;
    state.Settings.PasswordVerifier = "old";
    // The verifier must be replaced by the file's "abc", while the timeout, absent from every case
    // except the one where it cannot be read, must stay 4.
    state.Settings.PassTimeout = 4;
    // Slots of earlier loads: a faulty entry must not leave half of itself in one.
    for (TabEntry &slot : state.TabEntry)
        slot = { "Earlier", true, "C:\\earlier.txt", false, "txt", "1-1-1", "0-0-0", 0, "0", false };

    const ConfigLoadReport report = loadConfigText(crlfLines(c.lines), state);

    ASSERT_TRUE(report.failed);
    // The message begins with this fixed head and the line of the fault, counted from 1.
    const QString expectedStart = QStringLiteral("Error in cfg file! #1\nline %1: ").arg(c.line);
    EXPECT_TRUE(report.message.startsWith(expectedStart)) << report.message.toStdString();
    EXPECT_TRUE(report.message.contains(c.reasonPart)) << report.message.toStdString();
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_FALSE(state.TextChanged);
    EXPECT_EQ(state.LastRequestedTab, 0);

    EXPECT_EQ(state.LastTabIndex, c.lastTabIndex);
    if (c.lastTabIndex >= 0) {
        EXPECT_EQ(state.TabEntry[0].Description, "Good");
    }
    // The slot after the last loaded entry, index 0 when none loaded, must still hold its earlier
    // content in full.
    const TabEntry &next = state.TabEntry[c.lastTabIndex + 1];
    EXPECT_EQ(next.Description, "Earlier");
    EXPECT_EQ(next.FilePath, "C:\\earlier.txt");
    EXPECT_EQ(next.FileType, "txt");
    EXPECT_EQ(report.notLoaded, c.notLoaded);
    EXPECT_EQ(report.unreadTabLines.size(), c.notLoaded.size());
    // The dialog is asked for only when no entry was loaded.
    EXPECT_EQ(report.openConfigDialog, c.lastTabIndex < 0);

    // The settings are those of the file, wherever they stand and whatever failed.
    EXPECT_EQ(state.Settings.Position, 1);
    EXPECT_EQ(state.Settings.Hotkey, "K");
    EXPECT_EQ(state.Settings.LineSize, 45);
    EXPECT_EQ(state.Settings.PasswordVerifier, "abc");
}

const QString Edge = "Position=Left";
// Three lines in one element; crlfLines adds the final line break after the password line.
const QString Rest = "Hotkey=K\r\nLine Size=45\r\nPassword=abc";

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest,
    ::testing::Values(FaultCase { "four_of_nine_fields_first", { Edge, "Tab:Short\t1\tC:\\a.txt\t0", Rest },
                          "has 4 fields, needs at least 8", 2, -1, { "Short" } },
        FaultCase { "fewer_than_eight_fields",
            { Edge, tabLine("Good"), "Tab:Short\t1\tC:\\a.txt\t0\ttxt", tabLine("After"), Rest },
            "needs at least 8", 3, 0, { "Short", "After" } },
        FaultCase { "bad_boolean", { Edge, tabLine("Good"), tabLine("Bad", "yes"), Rest },
            "Visible \"yes\" is not a boolean", 3, 0, { "Bad" } },
        FaultCase { "path_too_short", { Edge, tabLine("Good"), tabLine("Bad", "1", "C:"), Rest }, "too short",
            3, 0, { "Bad" } },
        FaultCase { "caret_not_a_number",
            { Edge, tabLine("Good"), "Tab:Bad\t1\tC:\\a.txt\t0\ttxt\t1-2-3\t0-0-0\tx\t0", Rest },
            "caret position", 3, 0, { "Bad" } },
        FaultCase { "bookmark_not_a_number",
            { Edge, tabLine("Good"), tabLine("Bad", "1", "C:\\a.txt", "0-x"), Rest }, "bookmarks", 3, 0,
            { "Bad" } },
        FaultCase { "colour_not_red_green_blue",
            { Edge, tabLine("Good"), "Tab:Bad\t1\tC:\\a.txt\t0\ttxt\tpink\t0-0-0\t0\t0", Rest },
            "background colour", 3, 0, { "Bad" } },
        FaultCase { "coverage_not_a_number", { "Screen coverage (%)=ab", Edge, tabLine("Good"), Rest },
            "screen coverage", 1, 0, {} },
        FaultCase { "timeout_not_a_number", { Edge, "PassTimeout=ten", tabLine("Good"), Rest },
            "passtimeout=", 2, 0, {} }),
    [](const auto &info) { return info.param.name; });

TEST(LoadConfigText, ASettingThatDoesNotConvertKeepsItsValueWhenAbsent)
{
    AppState state;
    state.Settings.PassTimeout = 4;
    // Three unreadable settings before a good entry, each reported as a fault of its own.
    const ConfigLoadReport report = loadConfigText(
        crlfLines({ "Screen coverage (%)=ab", "Line Size=x", "PassTimeout=ten", tabLine("Good") }), state);
    ASSERT_TRUE(report.failed);
    EXPECT_EQ(report.faults.size(), 3);
    // Coverage and line size fall back to 50 and 30, while the timeout keeps its earlier 4 as if
    // the line were absent.
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
    EXPECT_EQ(state.Settings.LineSize, 30);
    EXPECT_EQ(state.Settings.PassTimeout, 4);
    // The entry after the setting faults still loads.
    EXPECT_EQ(state.LastTabIndex, 0);
}

// Hand edits end files in every way; none of these is a mistake.
TEST(LoadConfigText, TheLastLineNeedsNoLineBreak)
{
    struct Case
    {
        const char *name;
        QStringList lines; // after a first line; joined with CR LF, none after the last
        QString lastBookmarks;
        QString verifier;
        qint16 passTimeout;
    };
    // The text stops right after the last line: a last entry still has its bookmarks read and
    // sorted, a missing ninth field still reads "0", a password is read to the end of the text,
    // and "10" still gives a timeout of 9.
    const Case cases[] = {
        { "tab_line_with_bookmarks",
            { "Hotkey=K", tabLine("Good"), tabLine("Last", "1", "C:\\b.txt", "0-9-3") }, "0-3-9", "", 0 },
        { "tab_line_with_empty_bookmarks", { tabLine("Good"), tabLine("Last", "1", "C:\\b.txt", "") }, "", "",
            0 },
        { "tab_line_without_bookmarks", { tabLine("Good"), tabLine("Last", "1", "C:\\b.txt", nullptr) }, "0",
            "", 0 },
        { "password", { tabLine("Good"), tabLine("Last"), "Password=abc" }, "0", "abc", 0 },
        { "password_check", { tabLine("Good"), tabLine("Last"), "Password check=pbkdf2-sha256$1$YQ==$Yg==" },
            "0", "pbkdf2-sha256$1$YQ==$Yg==", 0 },
        { "time_out", { tabLine("Good"), tabLine("Last"), "PassTimeout=10" }, "0", "", 9 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        const ConfigLoadReport report
            = loadConfigText((QStringList { "Wrap lines=False" } + c.lines).join("\r\n"), state);
        EXPECT_FALSE(report.failed) << report.faultReason.toStdString();
        EXPECT_TRUE(report.message.isEmpty()) << report.message.toStdString();
        EXPECT_EQ(state.LastTabIndex, 1);
        EXPECT_EQ(state.TabEntry[1].Description, "Last");
        EXPECT_EQ(state.TabEntry[1].Bookmarks, c.lastBookmarks);
        EXPECT_EQ(state.Settings.PasswordVerifier, c.verifier);
        EXPECT_EQ(state.Settings.PassTimeout, c.passTimeout);
    }
}

TEST(UnusableHotkeyMessage, OnlyLettersAndDigitsAreKeys)
{
    struct Case
    {
        QString key;
        bool usable;
    };
    // Only a single letter or digit, or no key at all, gives an empty message; anything else,
    // including two characters or white space, gives a message.
    const Case cases[] = {
        { "A", true },
        { "Z", true },
        { "0", true },
        { "9", true },
        { "", true }, // no hotkey at all
        { QStringLiteral("\u00c3"), false }, // the byte C3 read in the ANSI code page
        { QStringLiteral("\u00c9"), false },
        { "-", false },
        { " ", false },
        { "\t", false },
        { "AB", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QString message = unusableHotkeyMessage(c.key);
        EXPECT_EQ(message.isEmpty(), c.usable) << message.toStdString();
        if (!c.usable) {
            // An unusable key gets its own message, never the one for a key that is already taken.
            EXPECT_TRUE(message.startsWith("Hotkey (windows-" + c.key + ") is not a key that can be used"))
                << message.toStdString();
            EXPECT_FALSE(message.contains("already taken"));
        }
    }
}

TEST(HotkeyMessages, EachOutcomeNamesTheKeyAndOnlyItsOwnRemedy)
{
    struct Case
    {
        QString key;
        QString swayLine;
    };
    // Each key goes into the sway line in lower case after Mod4, and into "Super+" as given.
    const Case cases[] = {
        { "N", "bindsym Mod4+n exec quillet" },
        { "Q", "bindsym Mod4+q exec quillet" },
        { "5", "bindsym Mod4+5 exec quillet" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(
            hotkeyTakenMessage(c.key), "Hotkey (windows-" + c.key + ") already taken by another application");

        const QString notPossible = hotkeyNotPossibleMessage(c.key);
        EXPECT_TRUE(notPossible.startsWith("Hotkey (windows-" + c.key + ") ")) << notPossible.toStdString();
        // The sway line stands alone, so it can be copied as it is.
        EXPECT_TRUE(notPossible.split('\n').contains(c.swayLine)) << notPossible.toStdString();
        EXPECT_TRUE(notPossible.contains("Super+" + c.key));
        EXPECT_TRUE(notPossible.contains("the command quillet"));
        EXPECT_FALSE(notPossible.contains("already taken"));
    }
}

TEST(LoadConfigText, AHotkeyThatIsNoKeyIsReadAsItIsAndFoundUnusable)
{
    AppState state;
    const ConfigLoadReport report
        = loadConfigText(crlfLines({ QStringLiteral("Hotkey=\u00c3"), tabLine("Good") }), state);
    ASSERT_FALSE(report.failed);
    // The load takes the character as it stands and does not fail; it is unusableHotkeyMessage
    // that finds it unusable.
    EXPECT_EQ(state.Settings.Hotkey, QStringLiteral("\u00c3"));
    EXPECT_FALSE(unusableHotkeyMessage(state.Settings.Hotkey).isEmpty());
}

TEST(LoadConfigText, FaultReasonNamesTheLine)
{
    AppState state;
    const ConfigLoadReport report
        = loadConfigText(crlfLines({ "Line Size=30", tabLine("A"), tabLine("B", "maybe") }), state);
    ASSERT_TRUE(report.failed);
    EXPECT_TRUE(report.faultReason.startsWith("line 3:")) << report.faultReason.toStdString();
}

TEST(ComposeConfig, WritesEveryLineInOrder)
{
    AppState state;
    Settings &s = state.Settings;
    s.WrapLines = true;
    s.PassTimeout = 3;
    s.Position = 4;
    s.Hotkey = "J";
    s.ScreenCoverage = 65;
    s.MouseButton = 1;
    s.LineSize = 120;
    s.RarMode = true;
    // Entry 5 lies beyond LastTabIndex and must not be written.
    state.LastTabIndex = 4;
    state.TabEntry[0] = { "One", true, "C:\\1.txt", true, "txt", "1-2-3", "4-5-6", 17, "0-4-9", false };
    // An entry whose path is "DELETED" is left out of the output.
    state.TabEntry[1] = { "Gone", true, "DELETED", false, "txt", "1-2-3", "4-5-6", 0, "0", false };
    // A ninth field made up only of line-break characters, whether CR LF, CR or LF, is written as
    // empty, leaving a trailing tab.
    state.TabEntry[2] = { "Two", false, "C:\\2.rtf", false, "rtf", "7-8-9", "0-0-0", 0, "\r\n", false };
    state.TabEntry[3] = { "Three", true, "C:\\3.txt", false, "txt", "7-8-9", "0-0-0", 0, "\r", false };
    state.TabEntry[4] = { "Four", true, "C:\\4.txt", false, "txt", "7-8-9", "0-0-0", 0, "\n", false };
    state.TabEntry[5] = { "Beyond last", true, "C:\\5.txt", false, "txt", "7-8-9", "0-0-0", 0, "0", false };

    // Settings come first in this fixed order, then one line per entry; the timeout 3 is written
    // as 4, Position 4 as "Bottom", true flags as "True" and the entry flags as 1 or 0.
    const QString expected = crlfLines({
        "Wrap lines=True",
        "PassTimeout=4",
        "Password check=pbkdf2-sha256$60000$U2FsdA==$SGFzaA==",
        "Position=Bottom",
        "Hotkey=J",
        "Screen coverage (%)=65",
        "Edit with mouse button:1",
        "Line Size=120",
        "Encrypt with Rar=True",
        "Tab:One\t1\tC:\\1.txt\t1\ttxt\t1-2-3\t4-5-6\t17\t0-4-9",
        "Tab:Two\t0\tC:\\2.rtf\t0\trtf\t7-8-9\t0-0-0\t0\t",
        "Tab:Three\t1\tC:\\3.txt\t0\ttxt\t7-8-9\t0-0-0\t0\t",
        "Tab:Four\t1\tC:\\4.txt\t0\ttxt\t7-8-9\t0-0-0\t0\t",
    });
    // The password line comes from the second argument, since Settings.PasswordVerifier is left
    // empty here.
    EXPECT_EQ(composeConfig(state, "pbkdf2-sha256$60000$U2FsdA==$SGFzaA=="), expected);
}

TEST(ComposeConfig, TheVerifierFormChoosesThePasswordKey)
{
    struct Case
    {
        QString verifier;
        QString expectedLine; // empty: no password line of either kind
    };
    const Case cases[] = {
        { "pbkdf2-sha256$60000$U2FsdA==$SGFzaA==",
            "Password check=pbkdf2-sha256$60000$U2FsdA==$SGFzaA==\r\n" },
        // Only an old verifier that could not be renewed reaches the writer; it keeps its old key.
        { "b2xkIGZvcm0=", "Password=b2xkIGZvcm0=\r\n" },
        { "", "" },
    };
    for (const Case &c : cases) {
        AppState state;
        const QString text = composeConfig(state, c.verifier);
        QStringList passwordLines;
        // Any line starting with "Password" in any case is collected, so a line of either key is
        // caught.
        for (const QString &line : text.split("\r\n"))
            if (line.startsWith("Password", Qt::CaseInsensitive))
                passwordLines << line + "\r\n";
        EXPECT_EQ(passwordLines.join(QString()), c.expectedLine) << text.toStdString();

        // And it reads back as it was written.
        AppState back;
        ASSERT_FALSE(loadConfigText(text, back).failed);
        // Whatever was written, key and value read back as the same verifier, and no verifier
        // reads back as empty.
        EXPECT_EQ(back.Settings.PasswordVerifier, c.verifier);
    }
}

TEST(ComposeConfig, LeavesOutPositionOutsideTheFourEdges)
{
    AppState state;
    state.Settings.Position = 0;
    // Position 0 is not one of the four edges, so no Position line is written at all.
    EXPECT_FALSE(composeConfig(state, QString()).contains("Position="));
}

} // namespace
} // namespace quillet
