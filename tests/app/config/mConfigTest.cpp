// The configuration dialog, offscreen, as the program installs it into a real main window.
#include "ConfigDialogFixture.h"

#include "documents/ui/RichTextBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace quillet;
using namespace quillet::test;

namespace {

using Answer = platform::Desktop::Answer;

// Plain fixture for the tests that need no parameter.
class mConfigTest : public ConfigDialogTest
{ };

TEST_F(mConfigTest, FirstStartOpensTheDialogWithAnEmptyList)
{
    // With no configuration file this is a first start, and the dialog is already up before any
    // ShowConfig.
    start();
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(config->List1->count(), 0);
    EXPECT_EQ(config->windowTitle(), QStringLiteral("Add/Edit items  (Quillet version:0.0.225)"));
    EXPECT_TRUE(config->pTop->isChecked());
    EXPECT_TRUE(config->Option1->isChecked());
    EXPECT_EQ(config->Text2->text(), QStringLiteral("50"));
    EXPECT_EQ(config->Text1->text(), QString());
}

TEST_F(mConfigTest, LoadingListsEveryEntryWithItsMarkAndTheOptions)
{
    // Changes the edge, adds a lower-case hotkey, picks mouse button 1 and sets 70 % coverage, so
    // each control must show a value that differs from the defaults.
    start(QByteArray(ThreeTabs)
              .replace("Position=Top", "Position=Bottom\r\nHotkey=k")
              .replace("button:2", "button:1")
              .replace("(%)=50", "(%)=70"));
    openConfig();
    EXPECT_TRUE(config->isVisible());
    // Each line's mark comes from the second field of its Tab line: 1 is ticked, 0 is not.
    EXPECT_EQ(listLines(), (QStringList { "[x] One", "[ ] Two", "[x] Three" }));
    EXPECT_TRUE(config->pBottom->isChecked());
    EXPECT_FALSE(config->pTop->isChecked());
    // The hotkey is stored as "k" but is shown upper case.
    EXPECT_EQ(config->Text1->text(), QStringLiteral("K"));
    EXPECT_EQ(config->Text2->text(), QStringLiteral("70"));
    EXPECT_TRUE(config->Option2->isChecked());
    EXPECT_FALSE(config->Option1->isChecked());
    // No line is highlighted after loading, so the commands that need one are inert until the user
    // picks a line.
    EXPECT_EQ(config->highlightedIndex(), -1);
    // ShowConfig encrypts again right after opening the dialog.
    EXPECT_EQ(calls, QStringList());
}

TEST_F(mConfigTest, AnEdgeOutsideTheChoicesMarksNoOption)
{
    start(QByteArray(ThreeTabs));
    // Set after loading, so the dialog sees an edge value that none of its four buttons stands
    // for.
    state.Settings.Position = 0;
    openConfig();
    for (QRadioButton *edge : { config->pLeft, config->pTop, config->pRight, config->pBottom })
        EXPECT_FALSE(edge->isChecked()) << edge->text().toStdString();
}

struct PlacementCase
{
    const char *name;
    const char *position;
    // The pixel left edge expected for the dialog.
    int expectedLeft; // -1: the main window's left edge
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlacementTest : public ConfigDialogTest, public ::testing::WithParamInterface<PlacementCase>
{ };

TEST_P(PlacementTest, OpensAtTheTopAboveTheStrip)
{
    start(QByteArray(ThreeTabs).replace("Position=Top", GetParam().position));
    openConfig();
    // For the right edge, 9570 twips / 15 = 638 px. For the other edges, the window's left edge in
    // twips is turned into pixels and rounded.
    const int expected = GetParam().expectedLeft >= 0
        ? GetParam().expectedLeft
        : int(std::lround(form->windowTwips().left / fake.desktop.twipsPerPixel));
    EXPECT_EQ(config->pos(), QPoint(expected, 0));
}

// A 1280 px screen at 15 twips a pixel: half of 19200 twips, less the 30-twip line, is 9570 twips.
INSTANTIATE_TEST_SUITE_P(Edges, PlacementTest,
    ::testing::Values(PlacementCase { "right_edge_half_the_screen_less_the_line", "Position=Right", 638 },
        PlacementCase { "top_edge_at_the_window", "Position=Top", -1 },
        PlacementCase { "left_edge_at_the_window", "Position=Left", -1 },
        PlacementCase { "bottom_edge_at_the_window", "Position=Bottom", -1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(mConfigTest, HotkeyFieldKeepsOneCharacterAndOkStoresItUpperCase)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->Text1->setFocus();
    config->Text1->clear();
    // Types two characters, but the field takes only the first.
    QTest::keyClicks(config->Text1, QStringLiteral("qz"));
    EXPECT_EQ(config->Text1->text(), QStringLiteral("q"));
    // OK upper-cases the hotkey before storing and saving it.
    config->ConfOK_Click();
    EXPECT_EQ(state.Settings.Hotkey, QStringLiteral("Q"));
    EXPECT_TRUE(readFile(QStringLiteral("Quillet.cfg")).contains("\r\nHotkey=Q\r\n"));
}

TEST_F(mConfigTest, OkAppliesTheOptionsSavesAndCloses)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->pLeft->setChecked(true);
    config->Option2->setChecked(true);
    // The spaces around the number are trimmed before it is stored.
    config->Text2->setText(QStringLiteral(" 75 "));
    config->ConfOK_Click();
    const QByteArray saved = readFile(QStringLiteral("Quillet.cfg"));
    EXPECT_TRUE(saved.contains("\r\nPosition=Left\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nScreen coverage (%)=75\r\n")) << saved.constData();
    // Option2 is saved as button 1.
    EXPECT_TRUE(saved.contains("\r\nEdit with mouse button:1\r\n")) << saved.constData();
    EXPECT_FALSE(config->isVisible());
    // Closing reloaded the file: the strip now lies along the left edge.
    EXPECT_EQ(state.Settings.Position, 1);
    // The strip now lies along the left edge, so the window starts at x = 0.
    EXPECT_EQ(form->currentLayout().window.left, 0);
}

TEST_F(mConfigTest, MarkingAnEntryBacksItsFileUpBeforeSavingIt)
{
    start(QByteArray(ThreeTabs));
    // Removes any backup left from start-up, so only this OK can have made the file checked below.
    QFile::remove(path(QStringLiteral("two.txt.bak")));
    openConfig();
    config->List1->item(1)->setCheckState(Qt::Checked);
    config->List1->item(2)->setCheckState(Qt::Unchecked);
    config->ConfOK_Click();
    // The newly marked file is copied to ".bak" before the configuration is saved.
    EXPECT_EQ(readFile(QStringLiteral("two.txt.bak")), QByteArray("text of two.txt"));
    const QByteArray saved = readFile(QStringLiteral("Quillet.cfg"));
    EXPECT_TRUE(saved.contains("Tab:Two\t1\ttwo.txt")) << saved.constData();
    EXPECT_TRUE(saved.contains("Tab:Three\t0\tthree.rtf")) << saved.constData();
}

// A hand edit broke the last of the three lines: the dialog lists two notes, and the broken line
// stays in the file until the user changes the list there.
TEST_F(mConfigTest, OnlyAChangeHereDropsTheLinesAFaultLeftUnread)
{
    // Cuts the third Tab line short after its mark, so loading stops after two entries.
    const QByteArray broken
        = QByteArray(ThreeTabs).replace("Tab:Three\t1\tthree.rtf\t0\trtf", "Tab:Three\t1");
    start(broken);
    // LastTabIndex is the highest index that was loaded: 1 means two entries.
    ASSERT_EQ(state.LastTabIndex, 1);

    openConfig();
    config->ConfOK_Click(); // nothing changed
    // An OK with nothing changed keeps the unread line as it was.
    EXPECT_TRUE(readFile(QStringLiteral("Quillet.cfg")).contains("Tab:Three\t1\t"))
        << readFile("Quillet.cfg").constData();

    openConfig();
    config->List1->item(1)->setCheckState(Qt::Checked);
    config->ConfOK_Click();
    const QByteArray saved = readFile(QStringLiteral("Quillet.cfg"));
    EXPECT_TRUE(saved.contains("Tab:Two\t1\ttwo.txt")) << saved.constData();
    EXPECT_FALSE(saved.contains("Tab:Three")) << saved.constData();
    // Once the list changes, the broken file is kept byte for byte as ".bad" before it is
    // rewritten.
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg.bad")), broken);
}

class CoverageTest : public ConfigDialogTest, public ::testing::WithParamInterface<const char *>
{ };

// A coverage that is out of range or not a number gives one message. The dialog stays open, and
// neither the file nor the setting changes.
TEST_P(CoverageTest, OkRefusesACoverageTheFileCannotHold)
{
    start(QByteArray(ThreeTabs));
    const QByteArray before = readFile(QStringLiteral("Quillet.cfg"));
    openConfig();
    config->Text2->setText(QString::fromLatin1(GetParam()));
    config->ConfOK_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("1 to 99")));
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
}

// "100" and "0" lie just outside 1 to 99, "-5" is negative, and "abc", "" and "7x" are not whole
// numbers.
INSTANTIATE_TEST_SUITE_P(Values, CoverageTest, ::testing::Values("100", "0", "-5", "abc", "", "7x"));

TEST_F(mConfigTest, OkWithAnEmptyListSavesAndStaysOpen)
{
    start();
    config->pRight->setChecked(true);
    // With no entry to show, OK saves the options but leaves the dialog open for adding one.
    config->ConfOK_Click();
    EXPECT_TRUE(readFile(QStringLiteral("Quillet.cfg")).contains("Position=Right"));
    EXPECT_TRUE(config->isVisible());
}

TEST_F(mConfigTest, ClosingWithNoEntryEndsTheProgramThroughTheMainWindow)
{
    start();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    ASSERT_TRUE(config->isVisible());
    // Closing with an empty list ends the program: the main window emits unloaded once and the
    // closing flag is set.
    config->close();
    EXPECT_EQ(unloaded.size(), 1);
    EXPECT_EQ(state.ClosingFlag, QStringLiteral("True"));
    EXPECT_FALSE(config->isVisible());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(mConfigTest, EscapeDropsWhatOkDidNotSave)
{
    start(QByteArray(ThreeTabs));
    const QByteArray before = readFile(QStringLiteral("Quillet.cfg"));
    openConfig();
    config->List1->setCurrentRow(0);
    fake.desktop.messageBoxAnswers = { Answer::Yes };
    // Delete changes only the state in memory: the entry is marked "DELETED" until OK saves it.
    config->mDelete_Click();
    ASSERT_EQ(state.TabEntry[0].FilePath, QStringLiteral("DELETED"));
    QTest::keyClick(config->List1, Qt::Key_Escape);
    EXPECT_FALSE(config->isVisible());
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);
    // Escape reloads from the unchanged file, so the entry and its tab text come back.
    EXPECT_EQ(state.TabEntry[0].FilePath, QStringLiteral("one.txt"));
    EXPECT_EQ(form->Label3[0]->text(), QStringLiteral("One"));
}

TEST_F(mConfigTest, EscapeThatAnsweredAQuestionLeavesTheDialogOpen)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->List1->setCurrentRow(0);
    // Moving row 0 up changes nothing. Moving row 2 up swaps it with row 1, which gives a changed
    // list to compare against.
    config->mUp_Click();
    config->List1->setCurrentRow(2);
    config->mUp_Click();
    const QStringList moved = listLines();
    // Escape went down in the question, which it closed, and comes up in this dialog.
    fake.desktop.messageBoxAnswers = { Answer::No };
    config->mDelete_Click();
    // Only the release arrives here, and a release on its own does not close the dialog or undo
    // the moves.
    QTest::keyRelease(config->List1, Qt::Key_Escape);
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(listLines(), moved);
}

TEST_F(mConfigTest, ClosingWithNoVisibleEntryKeepsTheDialogOpenOnTheReloadedList)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    // Unmarks the two visible entries, leaving none shown.
    config->List1->item(0)->setCheckState(Qt::Unchecked);
    config->List1->item(2)->setCheckState(Qt::Unchecked);
    // The unmarks are saved, but with nothing visible the dialog stays open on the reloaded list.
    config->ConfOK_Click();
    EXPECT_TRUE(readFile(QStringLiteral("Quillet.cfg")).contains("Tab:One\t0\t"));
    EXPECT_TRUE(config->isVisible());
    // Every entry is still listed, unmarked, so line i stays entry i and any can be marked again.
    EXPECT_EQ(listLines(), (QStringList { "[ ] One", "[ ] Two", "[ ] Three" }));
    config->List1->item(1)->setCheckState(Qt::Checked);
    // One marked entry is enough for OK to close the dialog.
    config->ConfOK_Click();
    EXPECT_FALSE(config->isVisible());
    EXPECT_TRUE(state.TabEntry[1].Visible);
    EXPECT_FALSE(state.TabEntry[0].Visible);
}

TEST_F(mConfigTest, DeleteAsksAndOnlyYesRemovesTheEntry)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->List1->setCurrentRow(0);
    fake.desktop.messageBoxAnswers = { Answer::No };
    // No leaves the entry as it was, and the question is asked once.
    config->mDelete_Click();
    EXPECT_EQ(messages(),
        QStringList { "messageBox: Are you sure? (Pressing Yes will delete the list entry, not the file!)" });
    EXPECT_EQ(state.TabEntry[0].FilePath, QStringLiteral("one.txt"));

    fake.desktop.messageBoxAnswers = { Answer::Yes };
    // Yes clears every field of the entry and its tab label, and renames it "DELETED" in the list.
    config->mDelete_Click();
    EXPECT_EQ(listLines(), (QStringList { "[x] DELETED", "[ ] Two", "[x] Three" }));
    const TabEntry &gone = state.TabEntry[0];
    EXPECT_EQ(gone.FilePath, QStringLiteral("DELETED"));
    EXPECT_TRUE(gone.FileType.isEmpty() && gone.BackColor.isEmpty() && gone.TextColor.isEmpty());
    EXPECT_TRUE(gone.Bookmarks.isEmpty());
    EXPECT_EQ(gone.CaretPos, 0);
    EXPECT_TRUE(form->Label3[0]->text().isEmpty());
    EXPECT_FALSE(form->Label3[0]->isVisible());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("one.txt")))); // the entry, not the file

    // Saving leaves out the deleted entry, and the reload moves the entries after it down by one.
    config->ConfOK_Click();
    EXPECT_FALSE(readFile(QStringLiteral("Quillet.cfg")).contains("Tab:One"));
    // The reload moved the following entries down one place.
    EXPECT_EQ(state.LastTabIndex, 1);
    EXPECT_EQ(state.TabEntry[0].Description, QStringLiteral("Two"));
    EXPECT_EQ(state.TabEntry[1].FilePath, QStringLiteral("three.rtf"));
}

TEST_F(mConfigTest, UpSwapsTheWholeEntryAndKeepsTheHighlightInPlace)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    const TabEntry one = state.TabEntry[0];
    const TabEntry two = state.TabEntry[1];
    config->List1->setCurrentRow(1);
    // The entry moves whole, every field with it, together with the tab labels, and the highlight
    // stays on row 1.
    config->mUp_Click();
    EXPECT_EQ(listLines(), (QStringList { "[ ] Two", "[x] One", "[x] Three" }));
    EXPECT_EQ(state.TabEntry[0].FilePath, two.FilePath);
    EXPECT_EQ(state.TabEntry[0].AskToSave, two.AskToSave);
    EXPECT_EQ(state.TabEntry[0].TextColor, two.TextColor);
    EXPECT_EQ(state.TabEntry[0].Visible, two.Visible);
    EXPECT_EQ(state.TabEntry[1].Bookmarks, one.Bookmarks);
    EXPECT_EQ(state.TabEntry[1].CaretPos, one.CaretPos);
    EXPECT_EQ(form->Label3[0]->text(), QStringLiteral("Two"));
    EXPECT_EQ(form->Label3[1]->text(), QStringLiteral("One"));
    EXPECT_EQ(config->highlightedIndex(), 1);

    config->List1->setCurrentRow(2);
    // Down on the last line changes nothing.
    config->mDown_Click();
    EXPECT_EQ(listLines(), (QStringList { "[ ] Two", "[x] One", "[x] Three" }));
    config->ConfOK_Click();
    const QByteArray saved = readFile(QStringLiteral("Quillet.cfg"));
    // The saved order follows the swap: Two's line comes before One's.
    EXPECT_LT(saved.indexOf("Tab:Two\t0\ttwo.txt\t1"), saved.indexOf("Tab:One\t1\tone.txt\t0"));
}

// One guarded command: the handler to call, the row to highlight first and whether every line is
// unmarked first.
struct GuardCase
{
    const char *name;
    void (mConfig::*command)();
    int highlighted; // -1: none
    bool unmarkAll;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.name;
}

class GuardTest : public ConfigDialogTest, public ::testing::WithParamInterface<GuardCase>
{ };

TEST_P(GuardTest, CommandChangesNothing)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    if (GetParam().unmarkAll) {
        for (int i = 0; i < config->List1->count(); ++i)
            config->List1->item(i)->setCheckState(Qt::Unchecked);
    }
    if (GetParam().highlighted >= 0)
        config->List1->setCurrentRow(GetParam().highlighted);
    const QStringList before = listLines();
    const TabList entries = state.TabEntry;
    fake.desktop.messageBoxAnswers = { Answer::Yes };
    (config.get()->*GetParam().command)();
    EXPECT_EQ(listLines(), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state.TabEntry[i].FilePath, entries[i].FilePath);
    EXPECT_TRUE(messages().isEmpty());
    // No guarded Edit opens the entry dialog.
    EXPECT_FALSE(entry().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Commands, GuardTest,
    ::testing::Values(GuardCase { "up_on_the_first_line", &mConfig::mUp_Click, 0, false },
        GuardCase { "down_on_the_last_line", &mConfig::mDown_Click, 2, false },
        GuardCase { "up_without_a_highlight", &mConfig::mUp_Click, -1, false },
        GuardCase { "down_without_a_highlight", &mConfig::mDown_Click, -1, false },
        GuardCase { "delete_without_a_highlight", &mConfig::mDelete_Click, -1, false },
        GuardCase { "edit_without_a_highlight", &mConfig::mEdit_Click, -1, false },
        GuardCase { "up_with_no_line_marked", &mConfig::mUp_Click, 1, true },
        GuardCase { "delete_with_no_line_marked", &mConfig::mDelete_Click, 1, true },
        GuardCase { "edit_with_no_line_marked", &mConfig::mEdit_Click, 1, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(mConfigTest, EditDoesNothingOnADeletedLine)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->List1->setCurrentRow(2);
    fake.desktop.messageBoxAnswers = { Answer::Yes };
    config->mDelete_Click();
    // Edit on a line that was just deleted opens nothing.
    config->mEdit_Click();
    EXPECT_FALSE(entry().isVisible());
}

TEST_F(mConfigTest, ANoteOpenInTheEditorMovesWithItsEntry)
{
    start(QByteArray(ThreeTabs));
    // Opens note 0 in the editor before the dialog is shown.
    form->LoadData(0);
    ASSERT_EQ(state.CurrentTab, 0);
    config->Show(); // open beside the editor, as the command menu can
    config->List1->setCurrentRow(1);
    // Moving row 1 up swaps entries 0 and 1. The current tab follows the open note to index 1.
    config->mUp_Click();
    EXPECT_EQ(state.CurrentTab, 1);
    form->rtfData->setText(QStringLiteral("edited first note"));
    form->EditorHide();
    // Hiding the editor writes the text to the open note's own file, not to the file that now sits
    // at index 0.
    EXPECT_EQ(readFile(QStringLiteral("one.txt")), QByteArray("edited first note"));
    EXPECT_EQ(readFile(QStringLiteral("two.txt")), QByteArray("text of two.txt"));
}

TEST_F(mConfigTest, ClosingSavesTheNoteInTheEditorBeforeTheReloadEmptiesIt)
{
    start(QByteArray(ThreeTabs));
    form->LoadData(0);
    ASSERT_TRUE(state.EditorShown);
    config->Show();
    form->rtfData->setText(QStringLiteral("typed while configuring"));
    // Closing saves the editor text first. The reload then hides the editor and leaves no current
    // tab (-1).
    config->close();
    EXPECT_EQ(readFile(QStringLiteral("one.txt")), QByteArray("typed while configuring"));
    EXPECT_FALSE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, -1);
}

TEST_F(mConfigTest, OkCarriesOutAnEncryptionChosenInTheEntryDialogBeforeSaving)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    // A session that knows its password stands for encryption chosen in the entry dialog, so OK
    // re-encrypts every note once.
    session->pretendKnown(); // asked for by the entry dialog's box
    config->ConfOK_Click();
    EXPECT_EQ(calls, QStringList { "reEncryptAll" });

    calls.clear();
    session->pretendForgotten();
    openConfig();
    config->ConfOK_Click();
    // With the password forgotten, OK re-encrypts nothing.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(mConfigTest, RightReleaseOnAddOpensTheConfigurationFile)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    // A right click on Add opens the configuration file through the shell, with native separators,
    // and does not open the entry dialog.
    QTest::mouseClick(config->mAdd, Qt::RightButton);
    EXPECT_EQ(fake.effects,
        QStringList {
            QStringLiteral("shellOpen: ") + QDir::toNativeSeparators(path(QStringLiteral("Quillet.cfg"))) });
    EXPECT_FALSE(entry().isVisible());

    fake.desktop.shellOpenSucceeds = false;
    // When the shell cannot open it, the user gets one message.
    QTest::mouseClick(config->mAdd, Qt::RightButton);
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(mConfigTest, AddAndF1OpenTheEntryDialogModallyForANewEntry)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    // A left click on Add opens the entry dialog application-modal, for a new entry.
    QTest::mouseClick(config->mAdd, Qt::LeftButton);
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(entry().windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(entry().EditMode);
    entry().close();

    config->List1->setFocus();
    // F1 in the list opens the same dialog, with "NewFile" as the default name.
    QTest::keyClick(config->List1, Qt::Key_F1);
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("NewFile"));
}

TEST_F(mConfigTest, HelpShowsTheHelpWindowAndQuitAsksFirst)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    config->mHelp_Click();
    EXPECT_EQ(calls, QStringList { "showHelp" });

    const QByteArray before = readFile(QStringLiteral("Quillet.cfg"));
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    // Clicks Yes in the next modal box, which is the quit question.
    answerNextModal([](QWidget *box) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Yes"))
                button->click();
    });
    // Quitting ends the program through unloaded and closes the dialog without reloading or
    // saving.
    config->mQuit_Click();
    EXPECT_EQ(unloaded.size(), 1);
    EXPECT_FALSE(config->isVisible());
    // Ending the program closed the dialog without the reload or a save.
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);
}

// Files dropped on the list, and the name and text-file tick expected in the entry dialog.
struct DropCase
{
    const char *name;
    QStringList files;
    QString expectedName;
    bool textFile;
};

void PrintTo(const DropCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListDropTest : public ConfigDialogTest, public ::testing::WithParamInterface<DropCase>
{ };

TEST_P(ListDropTest, DropOpensTheEntryDialogWithTheFirstFile)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    QStringList files;
    for (const QString &name : GetParam().files)
        files << QDir::toNativeSeparators(path(name));
    // The list drop opens the entry dialog non-modal, filled from the first file only.
    config->List1_OLEDragDrop(files);
    EXPECT_TRUE(entry().isVisible());
    EXPECT_NE(entry().windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(entry().Text1->text(), files.first());
    EXPECT_EQ(entry().Text2->text(), GetParam().expectedName);
    EXPECT_EQ(entry().Check2->isChecked(), GetParam().textFile);
    EXPECT_FALSE(entry().EditMode);
}

// The text tick is set when "txt" appears anywhere in the name, in any case. A rich-text first
// file leaves it clear even when a .txt comes second.
INSTANTIATE_TEST_SUITE_P(Files, ListDropTest,
    ::testing::Values(DropCase { "upper_case_txt", { "notes.TXT", "other.rtf" }, "notes.TXT", true },
        DropCase { "txt_anywhere_in_the_name", { "a.txt.bak" }, "a.txt.bak", true },
        DropCase { "rich_text", { "plan.rtf", "notes.txt" }, "plan.rtf", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(mConfigTest, FilesDraggedOntoTheListReachTheEntryDialog)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path(QStringLiteral("dropped.txt"))) });
    QWidget *viewport = config->List1->viewport();
    // Real drag events sent to the list viewport, which is the widget that takes drops.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The dialog opens once the drop has returned to the application the files came from.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry().isVisible(); }, 2000));
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("dropped.txt"));
    // A drop adds no line by itself.
    EXPECT_EQ(config->List1->count(), 3);
}

TEST_F(mConfigTest, AFileDroppedOnATabOpensBothDialogsForANewEntry)
{
    start(QByteArray(ThreeTabs));
    const QString plan = QDir::toNativeSeparators(path(QStringLiteral("plan.TXT")));
    // Dropping on tab 2 opens the configuration dialog and then the entry dialog, modal, from the
    // first file.
    form->Label3_OLEDragDrop(2, { plan, path(QStringLiteral("x.rtf")) });
    EXPECT_TRUE(config->isVisible());
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(entry().windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(entry().EditMode);
    EXPECT_EQ(entry().Text1->text(), plan);
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("plan.TXT"));
    EXPECT_TRUE(entry().Check2->isChecked());
}

// The session's autostart entry, in a configuration folder of the test's own.
class mConfigAutostartTest : public ConfigDialogTest
{
protected:
    // Points XDG_CONFIG_HOME at a temporary folder so the autostart entry never touches the user's
    // own, and keeps the old value for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(xdgConfig.isValid());
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", xdgConfig.path().toUtf8());
    }
    void TearDown() override
    {
        // Closes the windows first, then restores the environment.
        ConfigDialogTest::TearDown();
        qputenv("XDG_CONFIG_HOME", previous);
    }

    QString entryPath() const { return xdgConfig.filePath(QStringLiteral("autostart/quillet.desktop")); }

    QTemporaryDir xdgConfig;
    QByteArray previous;
};

TEST_F(mConfigAutostartTest, TheBoxShowsTheEntryAndOnlyOkWritesOrRemovesIt)
{
    start(QByteArray(ThreeTabs));
    openConfig();
    EXPECT_FALSE(config->StartWithSession->isChecked());
    EXPECT_FALSE(config->StartWithSession->isHidden());

    // Ticked and closed with Escape: nothing is written.
    config->StartWithSession->setChecked(true);
    // Escape drops the tick: no entry is written.
    QTest::keyClick(config->List1, Qt::Key_Escape);
    ASSERT_FALSE(config->isVisible());
    EXPECT_FALSE(QFile::exists(entryPath()));

    // Ticked and OK: the entry starts the binary that runs now, by its absolute path.
    openConfig();
    // The box shows the file on disk, not the tick that Escape dropped.
    EXPECT_FALSE(config->StartWithSession->isChecked());
    config->StartWithSession->setChecked(true);
    config->ConfOK_Click();
    EXPECT_FALSE(config->isVisible());
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    entry.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
    const QString binary = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(QDir::isAbsolutePath(binary));
    // Exec holds the absolute path of the running binary.
    EXPECT_TRUE(text.contains(("\nExec=" + binary + "\n").toUtf8())) << text.constData();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    // Opened again, the box shows the entry; unticked and OK removes it.
    openConfig();
    EXPECT_TRUE(config->StartWithSession->isChecked());
    config->StartWithSession->setChecked(false);
    config->ConfOK_Click();
    // Unticking and OK removes the file but leaves the autostart folder.
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(QDir(xdgConfig.filePath(QStringLiteral("autostart"))).exists());
}

TEST_F(mConfigAutostartTest, AnEntryThatCannotBeWrittenIsNamedAndKeepsTheDialogOpen)
{
    // A file where the autostart folder should be: the folder cannot be made.
    QFile blocker(xdgConfig.filePath(QStringLiteral("autostart")));
    // A plain file named "autostart" keeps the folder from being made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(QByteArray(ThreeTabs));
    const QByteArray before = readFile(QStringLiteral("Quillet.cfg"));
    openConfig();
    config->pLeft->setChecked(true);
    config->StartWithSession->setChecked(true);
    // The failed write gives one message naming the entry's path. The dialog stays open, and the
    // left edge that was chosen is not saved.
    config->ConfOK_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(
        messages().first().startsWith(QStringLiteral("messageBox: Could not change the autostart entry: ")))
        << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains(QStringLiteral("autostart"))) << messages().first().toStdString();
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);
}

} // namespace
