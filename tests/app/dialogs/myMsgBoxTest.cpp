// The custom message box: answers by key and button, layout by button count, frame close.
#include "dialogs/ui/myMsgBox.h"
#include "FakePlatform.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Failures print the text, not its UTF-16 bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillet {
namespace {

// Runs `answer` on the box once it is up and modal. Retries a few event-loop turns in case the
// box is not active yet; gives up by closing it, so a broken box fails the test instead of hanging.
void whenBoxIsUp(std::function<void(myMsgBox *)> answer, int attemptsLeft = 50)
{
    QTimer::singleShot(0, [answer = std::move(answer), attemptsLeft]() mutable {
        auto *box = qobject_cast<myMsgBox *>(QApplication::activeModalWidget());
        if (box) {
            answer(box);
            // An answer that did not close the box would leave exec() running for ever. Accelerators
            // click with a short animation, so give the answer a moment before calling it lost.
            QTimer::singleShot(0, [box = QPointer<myMsgBox>(box)] {
                if (!QTest::qWaitFor([&] { return !box || !box->isVisible(); })) {
                    ADD_FAILURE() << "the message box is still open after the answer";
                    if (box)
                        box->close();
                }
            });
        } else if (attemptsLeft > 0) {
            whenBoxIsUp(std::move(answer), attemptsLeft - 1);
        } else {
            ADD_FAILURE() << "the message box never became the active modal widget";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
}

class MsgBoxTest : public ::testing::Test
{
protected:
    MsgBoxTest()
    {
        mainWindow.setObjectName(QStringLiteral("Form1"));
        mainWindow.setGeometry(300, 200, 600, 400);
    }

    qint16 showQuitBox()
    {
        return ShowMyMsgBox(state, &mainWindow, fake.desktop, 2, QStringLiteral("Really quit?"),
            QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, 0, 0);
    }

    test::FakePlatform fake;
    QWidget mainWindow;
    MsgBoxState state;
};

enum class Action { Key, Click };

struct AnswerCase
{
    const char *name;
    int buttonCount;
    std::array<int, 3> keys;
    Action action;
    int qtKey; // Action::Key
    Qt::KeyboardModifiers modifiers;
    int button; // Action::Click: the button clicked; Action::Key: the button holding the focus, or -1
    qint16 expected;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class MsgBoxAnswerTest : public MsgBoxTest, public ::testing::WithParamInterface<AnswerCase>
{ };

TEST_P(MsgBoxAnswerTest, ReturnsTheAnswerOfTheKeyOrButton)
{
    const AnswerCase &c = GetParam();
    const bool findPrompt = c.buttonCount == 3;
    whenBoxIsUp([&c](myMsgBox *box) {
        if (c.action == Action::Click) {
            QTest::mouseClick(box->Command1[c.button], Qt::LeftButton);
            return;
        }
        // Accelerators, like any shortcut, work only in the active window.
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        QWidget *target = box;
        if (c.button >= 0) {
            box->Command1[c.button]->setFocus();
            target = box->Command1[c.button];
        }
        QTest::keyClick(target, Qt::Key(c.qtKey), c.modifiers);
    });
    const qint16 result = findPrompt
        ? ShowMyMsgBox(state, &mainWindow, fake.desktop, 3, QStringLiteral("Found in notes.txt"),
            QStringLiteral("&Yes (F2)"), QStringLiteral("Next &File (F3)"), QStringLiteral("&No (ESC)"),
            c.keys[0], c.keys[1], c.keys[2])
        : ShowMyMsgBox(state, &mainWindow, fake.desktop, c.buttonCount, QStringLiteral("Really quit?"),
            QStringLiteral("Yes"), QStringLiteral("No"), QString(), c.keys[0], c.keys[1], c.keys[2]);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(state.MsgBoxResult, c.expected);
}

constexpr std::array<int, 3> NoKeys { 0, 0, 0 };
constexpr std::array<int, 3> FindKeys { 113, 114, 0 };

INSTANTIATE_TEST_SUITE_P(MsgBox, MsgBoxAnswerTest,
    ::testing::Values(AnswerCase { "quit_escape", 2, NoKeys, Action::Key, Qt::Key_Escape, {}, -1, 2 },
        AnswerCase { "quit_yes_button", 2, NoKeys, Action::Click, 0, {}, 0, 6 },
        AnswerCase { "quit_no_button", 2, NoKeys, Action::Click, 0, {}, 1, 7 },
        AnswerCase { "find_f2", 3, FindKeys, Action::Key, Qt::Key_F2, {}, -1, 6 },
        AnswerCase { "find_f3", 3, FindKeys, Action::Key, Qt::Key_F3, {}, -1, 7 },
        AnswerCase { "find_escape", 3, FindKeys, Action::Key, Qt::Key_Escape, {}, -1, 2 },
        AnswerCase { "find_third_button", 3, FindKeys, Action::Click, 0, {}, 2, 2 },
        // keys still count when a button has the focus
        AnswerCase { "find_f3_on_focused_button", 3, FindKeys, Action::Key, Qt::Key_F3, {}, 0, 7 },
        // the box sees a key before the focused button does: Enter as key 1 beats clicking button 1
        AnswerCase {
            "enter_as_key1_beats_focused_button", 3, { 13, 0, 0 }, Action::Key, Qt::Key_Return, {}, 1, 6 },
        // keys the box does not know reach the buttons: Enter clicks the focused one
        AnswerCase { "enter_clicks_focused_button", 3, FindKeys, Action::Key, Qt::Key_Return, {}, 1, 7 },
        // the "&" accelerator of a caption
        AnswerCase { "find_alt_n_accelerator", 3, FindKeys, Action::Key, Qt::Key_N, Qt::AltModifier, -1, 2 },
        // a letter as key 3
        AnswerCase { "letter_as_key3", 3, { 113, 114, 'Q' }, Action::Key, Qt::Key_Q, {}, -1, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MsgBoxTest, KeysWithoutAMeaningLeaveTheBoxOpen)
{
    // Keys set to 0 mean "none": an unmapped key (also code 0) must not count as a match.
    bool stillOpen = false;
    whenBoxIsUp([&](myMsgBox *box) {
        QTest::keyClick(box, Qt::Key_X);
        QTest::keyClick(box, Qt::Key_Exclam);
        QTest::keyClick(box, Qt::Key_F2);
        stillOpen = box->isVisible();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(showQuitBox(), 2);
    EXPECT_TRUE(stillOpen);
}

TEST_F(MsgBoxTest, ClosingByTheFrameKeepsThePreviousAnswer)
{
    whenBoxIsUp([](myMsgBox *box) { box->close(); });
    EXPECT_EQ(showQuitBox(), 0) << "nothing answered yet";

    whenBoxIsUp([](myMsgBox *box) { QTest::mouseClick(box->Command1[1], Qt::LeftButton); });
    ASSERT_EQ(showQuitBox(), 7);

    whenBoxIsUp([](myMsgBox *box) { box->close(); });
    EXPECT_EQ(showQuitBox(), 7);
}

struct Shown
{
    bool boxVisible = false;
    std::array<bool, 3> visible {};
    std::array<QString, 3> captions;
    QString message;
    QString title;
    bool onTop = false;
    QPoint position;
    QSize size;
    std::array<QRect, 3> buttons;
    std::array<int, 3> captionWidths {}; // what each caption needs to show whole
};

Shown inspectAndEscape(myMsgBox *box)
{
    Shown shown;
    shown.boxVisible = box->isVisible();
    for (int i = 0; i < 3; ++i) {
        shown.visible[i] = box->Command1[i]->isVisible();
        shown.captions[i] = box->Command1[i]->text();
        shown.buttons[i] = box->Command1[i]->geometry();
        shown.captionWidths[i] = box->Command1[i]->sizeHint().width();
    }
    shown.message = box->Label1->text();
    shown.title = box->windowTitle();
    shown.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    shown.position = box->pos();
    shown.size = box->size();
    QTest::keyClick(box, Qt::Key_Escape);
    return shown;
}

TEST_F(MsgBoxTest, ButtonCountDecidesWhichButtonsShow)
{
    const std::pair<int, std::array<bool, 3>> table[]
        = { { 1, { true, false, false } }, { 2, { true, true, false } }, { 3, { true, true, true } } };
    for (const auto &[count, visible] : table) {
        Shown shown;
        whenBoxIsUp([&](myMsgBox *box) { shown = inspectAndEscape(box); });
        ShowMyMsgBox(state, &mainWindow, fake.desktop, count, QStringLiteral("m"), QStringLiteral("A"),
            QStringLiteral("B"), QStringLiteral("C"), 0, 0, 0);
        EXPECT_EQ(shown.visible, visible) << count << " buttons";
    }
}

TEST_F(MsgBoxTest, ShowsTheCallersTextsAboveEverythingCentredOverTheMainWindow)
{
    Shown shown;
    whenBoxIsUp([&](myMsgBox *box) { shown = inspectAndEscape(box); });
    ShowMyMsgBox(state, &mainWindow, fake.desktop, 3, QStringLiteral("Found it"), QStringLiteral("&Yes (F2)"),
        QStringLiteral("Next &File (F3)"), QStringLiteral("&No (ESC)"), 113, 114, 0);

    EXPECT_TRUE(shown.boxVisible);
    EXPECT_EQ(shown.message, QStringLiteral("Found it"));
    EXPECT_EQ(shown.captions,
        (std::array<QString, 3> {
            QStringLiteral("&Yes (F2)"), QStringLiteral("Next &File (F3)"), QStringLiteral("&No (ESC)") }));
    EXPECT_EQ(shown.title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_TRUE(shown.onTop);
    EXPECT_EQ((std::array<int, 3> { state.MsgBoxKey1, state.MsgBoxKey2, state.MsgBoxKey3 }),
        (std::array<int, 3> { 113, 114, 0 }));

    // 15 twips a pixel: main window 4500,3000 9000x6000 twips; box 5535 twips wide, as high as
    // its message needs.
    EXPECT_EQ(shown.size.width(), 369);
    EXPECT_EQ(shown.position.x(), 416); // (4500 + 4500 - 2767) / 15
    EXPECT_NEAR(shown.position.y() + shown.size.height() / 2.0, 400, 1); // (3000 + 3000) / 15

    // Every caption shows whole, and the buttons stand apart inside the box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(shown.buttons[i].width(), shown.captionWidths[i]) << shown.captions[i].toStdString();
        EXPECT_TRUE(QRect(QPoint(), shown.size).contains(shown.buttons[i])) << i;
        if (i > 0) {
            EXPECT_LT(shown.buttons[i - 1].right(), shown.buttons[i].left()) << i;
        }
    }
}

TEST_F(MsgBoxTest, StaysOnTheScreenWhenTheMainWindowIsAtItsEdge)
{
    // A strip docked at the right edge of a 1280 x 1024 screen.
    mainWindow.setGeometry(1270, 0, 10, 1024);
    Shown shown;
    whenBoxIsUp([&](myMsgBox *box) { shown = inspectAndEscape(box); });
    showQuitBox();
    EXPECT_EQ(shown.position.x() + shown.size.width(), 1280);
}

} // namespace
} // namespace quillet
