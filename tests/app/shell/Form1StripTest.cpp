// The strip's mouse actions and the window's keys, offscreen, with a scripted platform and real
// note files in a temporary folder.
#include "NotesFixture.h"
#include "SessionSpy.h"

#include "config/ColorText.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace quillet;

namespace {

constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Ctrl = 2;
constexpr int Alt = 4;

class StripTest : public test::NotesFixture
{
protected:
    void SetUp() override
    {
        // Tab 1 is hidden: the visible ones are 0, 2, 3 and 4.
        writeFile("one.txt", "first note\r\nsecond line");
        writeFile("two.txt", "hidden note");
        writeFile("three.txt", "third note");
        writeFile("tool.sh", "#!/bin/sh\n");
        writeFile("rich.rtf", "{\\rtf1\\ansi {\\b rich} note\\par}");
        const QString cfg = QStringLiteral("Position=Top\r\nEdit with mouse button:2\r\nLine Size=30\r\n"
                                           "Tab:One\t1\tone.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\n"
                                           "Tab:Two\t0\ttwo.txt\t0\ttxt\t0-255-0\t0-0-0\t0\t0\r\n"
                                           "Tab:Three\t1\tthree.txt\t0\ttxt\t0-0-255\t0-0-0\t0\t0\r\n"
                                           "Tab:Secret\t1\tsecret.txt.enc\t0\tenc\t9-9-9\t0-0-0\t0\t0\r\n"
                                           "Tab:Tool\t1\ttool.sh\t0\t.sh\t8-8-8\t0-0-0\t0\t0\r\n"
                                           "Tab:Rich\t1\trich.rtf\t0\trtf\t7-7-7\t0-0-0\t0\t0\r\n");
        writeFile("Quillet.cfg", cfg.toLatin1());
        startQuilletHere([this](Form1 &f) {
            Form1::Collaborators &c = f.collaborators();
            c.showConfigDialog = [this] { calls << QStringLiteral("config dialog"); };
            c.showTabDialogForFile
                = [this](const QString &path) { calls << QStringLiteral("tab dialog ") + path; };
            c.showHelp = [this] { calls << QStringLiteral("help"); };
            c.showCommandMenu = [this] { calls << QStringLiteral("command menu"); };
            auto spy = std::make_unique<test::SessionSpy>(state, f.sessionHost(), calls);
            spy->decryptSucceeds = false;
            session = spy.get();
            f.replaceSession(std::move(spy));
        });
        ASSERT_TRUE(form);
        form->ensureEditor();
        calls.clear();
        fake.effects.clear();
    }

    QString editorText() const { return form->rtfData->Text(); }

    QStringList calls;
    test::SessionSpy *session = nullptr; // owned by the window
};

} // namespace

TEST_F(StripTest, OtherButtonPeeksUntilReleaseEditingButtonStays)
{
    const int hiddenHeight = form->height();
    form->Label3_MouseDown(0, Left, 0, 0, 0);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, 0);
    EXPECT_EQ(editorText(), QStringLiteral("first note\r\nsecond line"));
    EXPECT_GT(form->height(), hiddenHeight);
    EXPECT_EQ(form->Label4->text(), QStringLiteral("1 One"));
    form->Label3_MouseUp(0, Left, 0, 0, 0);
    EXPECT_FALSE(state.EditorShown);
    EXPECT_EQ(form->height(), hiddenHeight);
    // Keys that still reach the strip go to Command1, never into the note out of sight.
    EXPECT_EQ(form->focusWidget(), form->Command1);
    // Slid out without activation and back in the topmost band.
    EXPECT_EQ(fake.effects.filter(QStringLiteral("reshow")).size(), 1);
    EXPECT_TRUE(fake.windows.isTopmost(form.get()));

    form->Label3_MouseDown(2, Right, 0, 0, 0);
    form->Label3_MouseUp(2, Right, 0, 0, 0);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_EQ(editorText(), QStringLiteral("third note"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("2 Three")); // the second visible tab
}

TEST_F(StripTest, PressingAnotherTabSavesTheEditsFirst)
{
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->rtfData->setSelStart(0);
    form->rtfData->setSelText(QStringLiteral("new "));
    EXPECT_TRUE(state.TextChanged);

    // Pressing the open tab again does nothing: no save, no reload.
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    EXPECT_TRUE(state.TextChanged);
    EXPECT_EQ(readFile("one.txt"), QByteArray("first note\r\nsecond line"));

    form->Label3_MouseDown(2, Right, 0, 0, 0);
    EXPECT_EQ(readFile("one.txt"), QByteArray("new first note\r\nsecond line"));
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_FALSE(state.TextChanged);
    EXPECT_EQ(state.TabEntry[0].CaretPos, 4); // where the caret was when it was saved
}

TEST_F(StripTest, AltCountsVisibleTabsAndDoesNotSlideOut)
{
    form->Label3_MouseDown(1, Right, Alt, 0, 0); // the second visible tab is tab 2
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_TRUE(state.EditorShown);
    fake.effects.clear();
    form->Label3_MouseDown(1, Right, Alt, 0, 0); // already current: not reloaded, not slid out
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("reshow")).isEmpty());
    form->Label3_MouseDown(7, Right, Alt, 0, 0); // no eighth visible tab
    EXPECT_EQ(state.CurrentTab, 2);
}

TEST_F(StripTest, CtrlOpensInTheAssociatedProgramAndCtrlAltEveryVisibleTextTab)
{
    form->Label3_MouseDown(4, Left, Ctrl, 0, 0);
    EXPECT_EQ(fake.effects.filter(QStringLiteral("shellOpen")),
        QStringList {
            QStringLiteral("shellOpen: ") + path("tool.sh") }); // bare names live in the program folder
    EXPECT_FALSE(state.EditorShown);

    fake.effects.clear();
    form->Label3_MouseDown(4, Left, Ctrl | Alt, 0, 0);
    // Visible txt tabs only: tab 1 is hidden, the pressed tab is not txt.
    EXPECT_EQ(fake.effects.filter(QStringLiteral("shellOpen")),
        (QStringList { QStringLiteral("shellOpen: ") + path("one.txt"),
            QStringLiteral("shellOpen: ") + path("three.txt") }));
    EXPECT_FALSE(state.EditorShown);
}

TEST_F(StripTest, NonTextTypeGoesToItsProgramAndTheEditorStaysHidden)
{
    form->Label3_MouseDown(4, Right, 0, 0, 0);
    EXPECT_TRUE(fake.effects.contains(QStringLiteral("shellOpen: ") + path("tool.sh")));
    EXPECT_FALSE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, -1);
}

TEST_F(StripTest, EncryptedTabIsNotPeekedWithoutAPassword)
{
    form->Label3_MouseDown(3, Left, 0, 0, 0);
    EXPECT_TRUE(calls.isEmpty());
    form->Label3_MouseDown(3, Right, 0, 0, 0); // the editing button asks for the password
    EXPECT_EQ(calls, QStringList { QStringLiteral("decryptAll") });
    EXPECT_FALSE(state.EditorShown); // refused: nothing loaded
    session->pretendKnown();
    form->Label3_MouseDown(3, Left, 0, 0, 0);
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(StripTest, DigitKeysOpenVisibleOrdinals)
{
    // Plain digits on Command1 while only the strip shows.
    QTest::keyRelease(form->Command1, Qt::Key_2);
    EXPECT_EQ(state.CurrentTab, 2);
    // Ctrl or Alt with a digit wherever the focus is.
    QTest::keyRelease(form->rtfData, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(state.CurrentTab, 0);
    // Tabs 0, 2, 3 and 4 are visible: the fourth is tab 4, a program the desktop opens.
    QTest::keyRelease(form->rtfData, Qt::Key_4, Qt::AltModifier);
    EXPECT_TRUE(fake.effects.contains(QStringLiteral("shellOpen: ") + path("tool.sh")));
    EXPECT_EQ(state.CurrentTab, 0);
    // Not handled by the window: plain digits in the editor, Shift or Ctrl+Alt digits.
    state.CurrentTab = 0;
    QTest::keyRelease(form->rtfData, Qt::Key_2);
    QTest::keyRelease(form->rtfData, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(state.CurrentTab, 0);
}

TEST_F(StripTest, FunctionKeys)
{
    form->Form_KeyUp(121, 0); // F10 with nothing loaded: no menu
    EXPECT_TRUE(calls.isEmpty());
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->Form_KeyUp(93, 0);
    form->Form_KeyUp(121, 0);
    EXPECT_EQ(calls, (QStringList { QStringLiteral("command menu"), QStringLiteral("command menu") }));

    calls.clear();
    form->Form_KeyUp(112, 0); // F1: slide out, then help
    EXPECT_FALSE(state.EditorShown);
    form->Form_KeyUp(115, 0); // F4: configuration, and the password is forgotten while it is open
    form->Form_KeyUp(116, 0); // F5
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("help"), QStringLiteral("config dialog"),
            QStringLiteral("reEncryptAll"), QStringLiteral("reEncryptAll") }));

    fake.effects.clear();
    form->Form_KeyUp(122, 0); // F11 leaves the topmost band until the next activation
    ASSERT_EQ(fake.effects.size(), 1);
    EXPECT_TRUE(fake.effects.first().startsWith(QStringLiteral("topmost off")));
    EXPECT_FALSE(fake.windows.isTopmost(form.get()));
    form->Form_KeyUp(122, 1); // with Shift: nothing
    EXPECT_EQ(fake.effects.size(), 1);
}

TEST_F(StripTest, CtrlQAsksToQuitOnlyWithCtrlAlone)
{
    int asked = 0;
    auto answerNo = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                ++asked;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
    };
    answerNo();
    form->Form_KeyUp('Q', Ctrl | 1);
    QTest::qWait(20);
    EXPECT_EQ(asked, 0);
    answerNo();
    form->Form_KeyUp('Q', Ctrl);
    EXPECT_EQ(asked, 1);
}

TEST_F(StripTest, SmallControls)
{
    // Pointer over a tab names it on the quit marker.
    form->Label3_MouseMove(2, 0, 0, 0, 0);
    EXPECT_EQ(form->Label2->toolTip(), QStringLiteral("Exit 2"));

    // Configuration square: right reloads (saving what was typed first), left opens the dialog.
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->rtfData->setSelText(QStringLiteral("kept "));
    form->Label1_MouseUp(Right, 0, 0, 0);
    EXPECT_EQ(readFile("one.txt"), QByteArray("kept first note\r\nsecond line"));
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_TRUE(calls.isEmpty());
    form->Label1_MouseUp(Left, 0, 0, 0);
    EXPECT_EQ(calls, (QStringList { QStringLiteral("config dialog"), QStringLiteral("reEncryptAll") }));

    // Title bar: right flashes the five characters after the caret, left slides out.
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->rtfData->setSelStart(2);
    form->Label4_MouseUp(Right, 0, 0, 0);
    EXPECT_EQ(form->rtfData->SelLength(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->rtfData->SelLength() == 0; }, 2000));
    EXPECT_EQ(form->rtfData->SelStart(), 2);
    form->Label4_MouseUp(Left, 0, 0, 0);
    EXPECT_FALSE(state.EditorShown);
}

TEST_F(StripTest, FrameJumpsTopBottomAndBack)
{
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    RichTextBox *box = form->rtfData;
    box->setSelStart(5);
    form->Frame1_MouseDown(Left, 1, 0, 0); // Shift+left before any jump: the caret stays
    EXPECT_EQ(box->SelStart(), 5);
    form->Frame1_MouseDown(Right, 0, 0, 0);
    EXPECT_EQ(box->SelStart(), box->TextLength());
    form->Frame1_MouseDown(Left, 1, 0, 0); // back to where the jump started
    EXPECT_EQ(box->SelStart(), 5);
    form->Frame1_MouseDown(Left, 0, 0, 0);
    EXPECT_EQ(box->SelStart(), 0);
    form->Frame1_MouseDown(Left, 1, 0, 0);
    EXPECT_EQ(box->SelStart(), 5);
}

TEST_F(StripTest, DroppedFileOpensConfigurationThenTheTabDialog)
{
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->Label3_OLEDragDrop(2, { path("plan.TXT") });
    EXPECT_FALSE(state.EditorShown);
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("config dialog"), QStringLiteral("reEncryptAll"),
            QStringLiteral("tab dialog ") + path("plan.TXT") }));
}

TEST_F(StripTest, RealMouseEventsReachTheHandlers)
{
    QLabel *tab = form->Label3[2];
    ASSERT_TRUE(tab->isVisible());
    QTest::mousePress(tab, Qt::LeftButton);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, 2);
    QTest::mouseRelease(tab, Qt::LeftButton);
    EXPECT_FALSE(state.EditorShown);

    QTest::mousePress(tab, Qt::RightButton);
    QTest::mouseRelease(tab, Qt::RightButton);
    EXPECT_TRUE(state.EditorShown);
    QTest::mouseClick(form->Label4, Qt::LeftButton);
    EXPECT_FALSE(state.EditorShown);
}

TEST_F(StripTest, FormattingButtonsShowOnlyForRtfTabs)
{
    auto shownButtons = [&] {
        int shown = 0;
        for (QPushButton *button : form->formattingButtons)
            shown += button->isVisibleTo(form.get()) ? 1 : 0;
        return shown;
    };
    form->Label3_MouseDown(5, Right, 0, 0, 0);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("rich note"));
    EXPECT_EQ(shownButtons(), 13);
    EXPECT_TRUE(form->mCutFrame->isVisibleTo(form.get()));
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    EXPECT_EQ(shownButtons(), 0);
    EXPECT_TRUE(form->mCutFrame->isVisibleTo(form.get()));
}

TEST_F(StripTest, SlidingInAfterTheWorkAreaChangedLaysTheStripOutAgain)
{
    const float oldWidth = form->windowTwips().width;
    fake.desktop.workArea = QRect(0, 0, 1000, 700);
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    EXPECT_FLOAT_EQ(form->windowTwips().width, 1000 * 15 * 0.8f);
    EXPECT_NE(form->windowTwips().width, oldWidth);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, 0);
    EXPECT_EQ(editorText(), QStringLiteral("first note\r\nsecond line"));

    // Only the left or top edge moved: nothing is reloaded.
    form->rtfData->setSelText(QStringLiteral("x"));
    fake.desktop.workArea = QRect(50, 20, 1000, 700);
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    EXPECT_TRUE(state.TextChanged);

    // Reloading the configuration would empty the editor: with unsaved edits the strip is only
    // laid out again, and the edits stay.
    fake.desktop.workArea = QRect(0, 0, 800, 600);
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    EXPECT_FLOAT_EQ(form->windowTwips().width, 800 * 15 * 0.8f);
    EXPECT_TRUE(state.TextChanged);
    EXPECT_EQ(editorText(), QStringLiteral("xfirst note\r\nsecond line"));
}

TEST_F(StripTest, PointingAtTheEditorOfAnInactiveWindowBringsItForward)
{
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    fake.effects.clear();
    QWidget other;
    other.show();
    other.activateWindow();
    QMouseEvent move(
        QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->rtfData->viewport(), &move);
    if (form->isActiveWindow())
        GTEST_SKIP() << "this platform plugin does not let another window take the activation";
    EXPECT_EQ(fake.effects.filter(QStringLiteral("forceForeground")).size(), 1);
}

TEST_F(StripTest, ReloadingTheConfigurationNeverDropsEditsAFailedSaveLeft)
{
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->rtfData->setSelText(QStringLiteral("precious "));
    // Something took the note's place: the save must fail, for root too.
    ASSERT_TRUE(QFile::remove(path("one.txt")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("one.txt")));
    form->Label1_MouseUp(Right, 0, 0, 0);
    EXPECT_EQ(
        fake.effects.filter(QRegularExpression(QStringLiteral("^messageBox: Could not save .*one\\.txt")))
            .size(),
        1);
    EXPECT_EQ(state.CurrentTab, 0);
    EXPECT_TRUE(state.TextChanged);
    EXPECT_EQ(editorText(), QStringLiteral("precious first note\r\nsecond line"));
}

TEST_F(StripTest, AQuitWhoseSaveFailedKeepsTheEditorOutOnTheNote)
{
    const std::vector<std::pair<const char *, std::function<void()>>> routes = {
        { "a second launch's /quit",
            [this] {
                fake.instance.deliver(QStringLiteral("/quit"));
                test::runQueuedEvents();
            } },
        { "the quit square", [this] { form->Label2_Click(); } },
        { "Ctrl+Q", [this] { form->Form_KeyUp('Q', Ctrl); } },
    };
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    form->rtfData->setSelText(QStringLiteral("precious "));
    // Something took the note's place: the save must fail, for root too.
    ASSERT_TRUE(QFile::remove(path("one.txt")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("one.txt")));
    for (const auto &[route, quit] : routes) {
        fake.effects.clear();
        quit();
        EXPECT_FALSE(unloaded.wait(300)) << route;
        EXPECT_EQ(fake.effects.filter(QStringLiteral("messageBox: Could not save")).size(), 1) << route;
        EXPECT_EQ(form->msgBoxState().MsgBoxResult, 0) << route; // "Really quit?" was not asked
        EXPECT_TRUE(state.EditorShown) << route;
        EXPECT_EQ(state.CurrentTab, 0) << route;
        EXPECT_TRUE(state.TextChanged) << route;
        EXPECT_EQ(editorText(), QStringLiteral("precious first note\r\nsecond line")) << route;
    }
    // Once the note can be written again, quitting saves it and ends the program.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("one.txt")));
    fake.instance.deliver(QStringLiteral("/quit"));
    EXPECT_TRUE(unloaded.wait(2000));
    EXPECT_EQ(readFile("one.txt"), "precious first note\r\nsecond line");
}

TEST_F(StripTest, CtrlOnATabWithoutAPathOpensNothing)
{
    state.TabEntry[2].FilePath.clear();
    form->Label3_MouseDown(2, Left, Ctrl, 0, 0);
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("shellOpen")).isEmpty());
}

TEST_F(StripTest, CtrlOrAltDigitSwitchesNotesWithoutTypingTheDigit)
{
    struct Case
    {
        const char *name;
        Qt::KeyboardModifier modifier;
        bool modifierLetGoFirst; // as a key sender does, and a quick hand
    };
    const Case cases[] = {
        { "Ctrl+2, digit let go first", Qt::ControlModifier, false },
        { "Ctrl+2, Ctrl let go first", Qt::ControlModifier, true },
        { "Alt+2, digit let go first", Qt::AltModifier, false },
        { "Alt+2, Alt let go first", Qt::AltModifier, true },
    };
    for (const Case &c : cases) {
        form->Label3_MouseDown(0, Right, 0, 0, 0);
        ASSERT_EQ(state.CurrentTab, 0) << c.name;
        form->rtfData->setFocus();
        QTest::keyPress(form->rtfData, Qt::Key_2, c.modifier);
        QTest::keyRelease(form->rtfData, Qt::Key_2, c.modifierLetGoFirst ? Qt::NoModifier : c.modifier);
        EXPECT_EQ(state.CurrentTab, 2) << c.name; // the second visible note
        EXPECT_TRUE(state.EditorShown) << c.name;
        EXPECT_EQ(editorText(), QStringLiteral("third note")) << c.name;
        // The switch saves the note it leaves: the digit must be in neither it nor its file.
        EXPECT_EQ(readFile("one.txt"), QByteArray("first note\r\nsecond line")) << c.name;
        EXPECT_FALSE(state.TextChanged) << c.name;
    }
}

TEST_F(StripTest, PlainDigitLetGoAfterCtrlWasPressedLaterIsNoCommand)
{
    // The digit went down alone (and was typed); Ctrl came after it: not Ctrl+digit.
    form->Label3_MouseDown(0, Right, 0, 0, 0);
    QTest::keyPress(form->rtfData, Qt::Key_2);
    QTest::keyRelease(form->rtfData, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(state.CurrentTab, 0);
    EXPECT_EQ(editorText(), QStringLiteral("2first note\r\nsecond line"));
}

namespace {

struct TitleCase
{
    const char *name;
    const char *backColor;
    QColor expectedText;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class TitleColourTest : public StripTest, public ::testing::WithParamInterface<TitleCase>
{ };

} // namespace

TEST_P(TitleColourTest, TitleTextIsBlackOrWhiteByTheShade)
{
    const TitleCase &c = GetParam();
    state.TabEntry[2].BackColor = QString::fromLatin1(c.backColor);
    state.TabEntry[2].TextColor = QStringLiteral("0-0-0");
    form->Label3_MouseDown(2, Right, 0, 0, 0);
    ASSERT_EQ(state.CurrentTab, 2);
    const QPalette palette = form->Label4->palette();
    EXPECT_EQ(palette.color(QPalette::WindowText), c.expectedText);
    // The bar keeps the tab's deeper shade, and the tab keeps its stored colours.
    const RgbChannels shade = SplitRGB(titleShade(*colorValue(QString::fromLatin1(c.backColor))));
    EXPECT_EQ(palette.color(QPalette::Window), QColor(shade.red, shade.green, shade.blue));
    EXPECT_EQ(state.TabEntry[2].BackColor, QString::fromLatin1(c.backColor));
    EXPECT_EQ(state.TabEntry[2].TextColor, QStringLiteral("0-0-0"));
}

INSTANTIATE_TEST_SUITE_P(Strip, TitleColourTest,
    ::testing::Values(TitleCase { "DarkBlue", "0-0-128", Qt::white },
        TitleCase { "Black", "0-0-0", Qt::white }, TitleCase { "Red", "255-0-0", Qt::white },
        TitleCase { "MidGrey", "128-128-128", Qt::white }, TitleCase { "White", "255-255-255", Qt::black },
        TitleCase { "Yellow", "255-255-0", Qt::black }, TitleCase { "LightGreen", "144-238-144", Qt::black },
        TitleCase { "SkyBlue", "135-206-235", Qt::black }),
    [](const ::testing::TestParamInfo<TitleCase> &info) { return std::string(info.param.name); });
