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
    QStringList fields { description, visible, path, "0", "txt", "255-255-192", "0-0-0", "0" };
    if (bookmarks)
        fields << QString::fromLatin1(bookmarks);
    return QStringLiteral("Tab:") + fields.join('\t');
}

QString workedExampleText()
{
    QFile file(QStringLiteral(QUILLET_FIXTURES "/config/worked-example.cfg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture worked-example.cfg";
    return QString::fromLatin1(file.readAll());
}

TEST(LoadConfigText, WorkedExampleGivesStatedValues)
{
    AppState state;
    state.CurrentTab = 1;
    state.TextChanged = true;
    state.LastRequestedTab = 4;

    const ConfigLoadReport report = loadConfigText(workedExampleText(), state);

    ASSERT_FALSE(report.failed) << report.faultReason.toStdString();
    EXPECT_TRUE(report.message.isEmpty());
    EXPECT_FALSE(report.openConfigDialog);
    EXPECT_TRUE(report.layoutReached);
    EXPECT_TRUE(report.hotkeyReached);

    const Settings &s = state.Settings;
    EXPECT_FALSE(s.WrapLines);
    EXPECT_EQ(s.PassTimeout, 9);
    EXPECT_EQ(s.Position, 3);
    EXPECT_EQ(s.Hotkey, "N");
    EXPECT_EQ(s.ScreenCoverage, 50);
    EXPECT_EQ(s.MouseButton, 2);
    EXPECT_EQ(s.LineSize, 30);
    EXPECT_FALSE(s.RarMode);
    EXPECT_TRUE(s.PasswordVerifier.isEmpty());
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
    const QString original = workedExampleText();
    AppState state;
    ASSERT_FALSE(loadConfigText(original, state).failed);

    EXPECT_EQ(composeConfig(state, QString()), original);
}

TEST(LoadConfigText, EmptyTextGivesDefaultsAndAsksForAFirstEntry)
{
    AppState state;
    state.Settings.ScreenCoverage = 80;
    state.Settings.LineSize = 90;
    state.Settings.MouseButton = 1;
    state.Settings.WrapLines = true;

    const ConfigLoadReport report = loadConfigText(QString(), state);

    EXPECT_FALSE(report.failed);
    EXPECT_TRUE(report.openConfigDialog);
    EXPECT_EQ(state.LastTabIndex, -1);
    EXPECT_EQ(state.VisibleTabCount, 1);
    EXPECT_EQ(state.Settings.Position, 2);
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
    EXPECT_EQ(state.Settings.MouseButton, 2);
    EXPECT_EQ(state.Settings.LineSize, 30);
    EXPECT_FALSE(state.Settings.WrapLines);
    EXPECT_TRUE(state.Settings.Hotkey.isEmpty());
}

TEST(LoadConfigText, KeepsAtMostTwentyOneEntries)
{
    QStringList lines { "Wrap lines=False" };
    for (int i = 0; i < MaxTabs + 1; ++i)
        lines << tabLine(QStringLiteral("Note %1").arg(i));
    AppState state;

    ASSERT_FALSE(loadConfigText(crlfLines(lines), state).failed);

    EXPECT_EQ(state.LastTabIndex, MaxTabs - 1);
    EXPECT_EQ(state.VisibleTabCount, MaxTabs);
    EXPECT_EQ(state.TabEntry[MaxTabs - 1].Description, "Note 20");
    EXPECT_FALSE(composeConfig(state, QString()).contains("Note 21"));
}

TEST(LoadConfigText, KeyAtVeryFirstCharacterIsNotAnEntry)
{
    // Nothing precedes the first line's key, so only the second line is taken.
    AppState state;
    ASSERT_FALSE(loadConfigText(crlfLines({ tabLine("First"), tabLine("Second") }), state).failed);

    EXPECT_EQ(state.LastTabIndex, 0);
    EXPECT_EQ(state.TabEntry[0].Description, "Second");
}

TEST(LoadConfigText, TabKeyInsideDescriptionSplitsTheLine)
{
    // On the first line the leading key is skipped, so the split-off tail becomes the entry.
    {
        AppState state;
        ASSERT_FALSE(loadConfigText(crlfLines({ tabLine("Mixed TAB:Tail") }), state).failed);
        EXPECT_EQ(state.LastTabIndex, 0);
        EXPECT_EQ(state.TabEntry[0].Description, "Tail");
    }
    // Further down, the head before the split has too few fields: the load stops there.
    {
        AppState state;
        state.LastTabIndex = 6;
        const ConfigLoadReport report
            = loadConfigText(crlfLines({ "Line Size=30", tabLine("Good"), tabLine("Mytab:Tail") }), state);
        EXPECT_TRUE(report.failed);
        EXPECT_TRUE(report.faultReason.contains("needs at least 8")) << report.faultReason.toStdString();
        EXPECT_EQ(state.LastTabIndex, 6);
        EXPECT_EQ(state.TabEntry[0].Description, "Good");
        EXPECT_EQ(state.TabEntry[1].Description, "M");
    }
}

struct WidthCase
{
    std::string name;
    QString line;
    qint16 coverage;
    qint16 mouseButton;
    qint16 lineSize;
};

void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

class FixedWidthTest : public ::testing::TestWithParam<WidthCase>
{ };

TEST_P(FixedWidthTest, ReadsOnlyTheFieldWidth)
{
    const WidthCase &c = GetParam();
    AppState state;
    ASSERT_FALSE(loadConfigText(crlfLines({ c.line }), state).failed);
    EXPECT_EQ(state.Settings.ScreenCoverage, c.coverage);
    EXPECT_EQ(state.Settings.MouseButton, c.mouseButton);
    EXPECT_EQ(state.Settings.LineSize, c.lineSize);
}

INSTANTIATE_TEST_SUITE_P(Settings, FixedWidthTest,
    ::testing::Values(WidthCase { "coverage_100_reads_10", "Screen coverage (%)=100", 10, 2, 30 },
        WidthCase { "coverage_one_digit", "Screen coverage (%)=5", 5, 2, 30 },
        WidthCase { "line_size_1000_reads_100", "Line Size=1000", 50, 2, 100 },
        WidthCase { "line_size_two_digits", "Line Size=45", 50, 2, 45 },
        WidthCase { "mouse_button_left", "Edit with mouse button:1", 50, 1, 30 },
        WidthCase { "keys_any_case", "SCREEN COVERAGE (%)=75", 75, 2, 30 }),
    [](const auto &info) { return info.param.name; });

TEST(ComposeConfig, CoverageOf100IsWrittenWholeAndReadsBackAs10)
{
    AppState state;
    state.Settings.ScreenCoverage = 100;
    const QString text = composeConfig(state, QString());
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
    QString writtenLine; // empty: no line
};

void PrintTo(const TimeoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PassTimeoutTest : public ::testing::TestWithParam<TimeoutCase>
{ };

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

    ASSERT_FALSE(loadConfigText(crlfLines({ "Line Size=30", tabLine("A") }), state).failed);

    EXPECT_EQ(state.Settings.Hotkey, "Q");
    EXPECT_EQ(state.Settings.PasswordVerifier, "c2VjcmV0");
    EXPECT_EQ(state.Settings.PassTimeout, 4);
    EXPECT_FALSE(state.Settings.RarMode); // every other setting is set on every load
}

TEST(LoadConfigText, PasswordKeepsItsCaseUpToTheLineBreak)
{
    AppState state;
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
        SCOPED_TRACE(c.name);
        AppState state;
        const ConfigLoadReport report = loadConfigText(c.text, state);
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

TEST_P(BookmarkFieldTest, ReadsNinthField)
{
    AppState state;
    const ConfigLoadReport report = loadConfigText(GetParam().text, state);
    ASSERT_FALSE(report.failed) << report.faultReason.toStdString();
    EXPECT_EQ(state.TabEntry[0].Bookmarks, GetParam().expected);
}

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
    EXPECT_EQ(state.VisibleTabCount, 1);
    EXPECT_TRUE(report.openConfigDialog);
}

TEST(LoadConfigText, VisibleAcceptsTheStoredBooleanSpellings)
{
    AppState state;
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
        EXPECT_TRUE(report.hotkeyReached);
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
        EXPECT_TRUE(report.layoutReached);
        EXPECT_EQ(state.Settings.Position, c.position);
    }
}

// Faults: where the load stops decides what was applied.
enum class StopsIn { Entries, Settings, Password };

struct FaultCase
{
    std::string name;
    QStringList lines;
    bool endWithLineBreak;
    StopsIn stopsIn;
    QString reasonPart;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadFaultTest : public ::testing::TestWithParam<FaultCase>
{ };

TEST_P(LoadFaultTest, StopsWhereTheFaultIsAndKeepsWhatCameBefore)
{
    const FaultCase &c = GetParam();
    QString text = crlfLines(c.lines);
    if (!c.endWithLineBreak)
        text.chop(2);

    AppState state;
    state.LastTabIndex = 7;
    state.VisibleTabCount = 5;
    state.CurrentTab = 3;
    state.TextChanged = true;
    state.LastRequestedTab = 2;
    state.Settings.ScreenCoverage = 77;
    state.Settings.Position = 3;
    state.Settings.Hotkey = "Q";
    state.Settings.PasswordVerifier = "old";
    state.Settings.PassTimeout = 4;

    const ConfigLoadReport report = loadConfigText(text, state);

    ASSERT_TRUE(report.failed);
    EXPECT_TRUE(report.faultReason.contains(c.reasonPart)) << report.faultReason.toStdString();
    EXPECT_EQ(report.message, "Error in cfg file! #1");
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_FALSE(state.TextChanged);
    EXPECT_EQ(state.LastRequestedTab, 2); // reset only by a complete load
    EXPECT_EQ(state.Settings.PassTimeout, 4);
    // The first entry is good in every case and was applied before the fault.
    EXPECT_EQ(state.TabEntry[0].Description, "Good");

    switch (c.stopsIn) {
    case StopsIn::Entries:
        EXPECT_EQ(state.LastTabIndex, 7);
        EXPECT_EQ(state.VisibleTabCount, 5);
        EXPECT_EQ(state.Settings.ScreenCoverage, 77);
        EXPECT_EQ(state.Settings.Position, 3);
        EXPECT_FALSE(report.layoutReached);
        EXPECT_FALSE(report.hotkeyReached);
        break;
    case StopsIn::Settings:
        EXPECT_EQ(state.LastTabIndex, 0);
        EXPECT_EQ(state.Settings.Position, 0); // cleared before the settings, never reapplied
        EXPECT_EQ(state.Settings.Hotkey, "Q");
        EXPECT_FALSE(report.layoutReached);
        EXPECT_FALSE(report.hotkeyReached);
        break;
    case StopsIn::Password:
        EXPECT_EQ(state.LastTabIndex, 0);
        EXPECT_EQ(state.Settings.ScreenCoverage, 60);
        EXPECT_EQ(state.Settings.Position, 1);
        EXPECT_EQ(state.Settings.Hotkey, "K");
        EXPECT_EQ(state.Settings.PasswordVerifier, "old");
        EXPECT_TRUE(report.layoutReached);
        EXPECT_TRUE(report.hotkeyReached);
        break;
    }
}

const QString Header = "Screen coverage (%)=60";

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest,
    ::testing::Values(
        FaultCase { "fewer_than_eight_fields", { Header, tabLine("Good"), "Tab:Short\t1\tC:\\a.txt\t0\ttxt" },
            true, StopsIn::Entries, "needs at least 8" },
        FaultCase { "bad_boolean", { Header, tabLine("Good"), tabLine("Bad", "yes") }, true, StopsIn::Entries,
            "Visible \"yes\" is not a boolean" },
        FaultCase { "path_too_short", { Header, tabLine("Good"), tabLine("Bad", "1", "C:") }, true,
            StopsIn::Entries, "too short" },
        FaultCase { "caret_not_a_number",
            { Header, tabLine("Good"), "Tab:Bad\t1\tC:\\a.txt\t0\ttxt\t1-2-3\t0-0-0\tx\t0" }, true,
            StopsIn::Entries, "caret position" },
        FaultCase { "ninth_field_without_line_break", { Header, tabLine("Good"), tabLine("Last") }, false,
            StopsIn::Entries, "do not end the line" },
        FaultCase { "bookmark_not_a_number",
            { Header, tabLine("Good"), tabLine("Bad", "1", "C:\\a.txt", "0-x") }, true, StopsIn::Entries,
            "bookmarks" },
        FaultCase { "colour_not_red_green_blue",
            { Header, tabLine("Good"), "Tab:Bad\t1\tC:\\a.txt\t0\ttxt\tpink\t0-0-0\t0\t0" }, true,
            StopsIn::Entries, "background colour" },
        FaultCase { "coverage_not_a_number", { "Screen coverage (%)=ab", "Hotkey=K", tabLine("Good") }, true,
            StopsIn::Settings, "screen coverage" },
        FaultCase { "password_without_line_break",
            { Header, "Position=Left", "Hotkey=K", tabLine("Good"), "Password=abc" }, false,
            StopsIn::Password, "password=" },
        FaultCase { "password_check_without_line_break",
            { Header, "Position=Left", "Hotkey=K", tabLine("Good"),
                "Password check=pbkdf2-sha256$1$YQ==$Yg==" },
            false, StopsIn::Password, "password check=" },
        FaultCase { "timeout_not_a_number",
            { Header, "Position=Left", "Hotkey=K", "PassTimeout=ten", tabLine("Good") }, true,
            StopsIn::Password, "passtimeout=" }),
    [](const auto &info) { return info.param.name; });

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
    state.LastTabIndex = 4;
    state.TabEntry[0] = { "One", true, "C:\\1.txt", true, "txt", "1-2-3", "4-5-6", 17, "0-4-9", false };
    state.TabEntry[1] = { "Gone", true, "DELETED", false, "txt", "1-2-3", "4-5-6", 0, "0", false };
    state.TabEntry[2] = { "Two", false, "C:\\2.rtf", false, "rtf", "7-8-9", "0-0-0", 0, "\r\n", false };
    state.TabEntry[3] = { "Three", true, "C:\\3.txt", false, "txt", "7-8-9", "0-0-0", 0, "\r", false };
    state.TabEntry[4] = { "Four", true, "C:\\4.txt", false, "txt", "7-8-9", "0-0-0", 0, "\n", false };
    state.TabEntry[5] = { "Beyond last", true, "C:\\5.txt", false, "txt", "7-8-9", "0-0-0", 0, "0", false };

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
        for (const QString &line : text.split("\r\n"))
            if (line.startsWith("Password", Qt::CaseInsensitive))
                passwordLines << line + "\r\n";
        EXPECT_EQ(passwordLines.join(QString()), c.expectedLine) << text.toStdString();

        // And it reads back as it was written.
        AppState back;
        ASSERT_FALSE(loadConfigText(text, back).failed);
        EXPECT_EQ(back.Settings.PasswordVerifier, c.verifier);
    }
}

TEST(ComposeConfig, LeavesOutPositionOutsideTheFourEdges)
{
    AppState state;
    state.Settings.Position = 0;
    EXPECT_FALSE(composeConfig(state, QString()).contains("Position="));
}

} // namespace
} // namespace quillet
