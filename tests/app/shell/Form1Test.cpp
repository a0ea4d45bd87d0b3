// The main window's start-up, hand-over and quitting, offscreen, with a scripted platform.
#include "FakePlatform.h"
#include "ModalAnswer.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Settings lines first, then two tab lines whose tab-separated fields start with the name, a 1
// that puts the tab on the strip, and the note's path. Several tests compare the saved file with
// this text byte for byte, so any edit here changes what they expect.
const char WorkedExample[]
    = "Wrap lines=False\r\n"
      "PassTimeout=10\r\n"
      "Position=Right\r\n"
      "Hotkey=N\r\n"
      "Screen coverage (%)=50\r\n"
      "Edit with mouse button:2\r\n"
      "Line Size=30\r\n"
      "Tab:Shopping\t1\tC:\\Notes\\shopping.txt\t1\ttxt\t255-255-192\t0-0-0\t0\t0\r\n"
      "Tab:Diary\t1\tC:\\Notes\\diary.rtf.enc\t0\tenc\t192-224-255\t0-0-128\t1534\t0-120-877\r\n";

// Each test gets a new temporary folder, fake platform and state, so no configuration, effect or
// registration carries over from one test to the next.
class Form1Test : public ::testing::Test
{
protected:
    // An ASSERT inside this void helper ends only the helper, not the test. A write failure
    // therefore shows up as a failure and then later checks run on a missing file.
    void writeConfig(const QByteArray &bytes)
    {
        QFile file(folder.filePath(QStringLiteral("Quillet.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as "<missing>", so a missing configuration never passes
    // for the empty one the first start must create.
    QByteArray readConfig()
    {
        QFile file(folder.filePath(QStringLiteral("Quillet.cfg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The opener is swapped for a counter, so the configuration dialog never blocks and tests can
    // count how often it opens. The result is null when another instance already runs.
    std::unique_ptr<Form1> start(const QString &commandLine = QString())
    {
        return startQuillet(state, fake.platform(), folder.path(), commandLine,
            [this](Form1 &form) { form.setConfigDialogOpener([this] { ++configDialogOpened; }); });
    }

    // Answers the next modal box the way a user would, once it is up.
    void answerNextModal(std::function<void(QWidget *)> answer) { test::answerNextModal(std::move(answer)); }

    QTemporaryDir folder;
    test::FakePlatform fake;
    AppState state;
    // Counts calls to the configuration dialog opener that start installs.
    int configDialogOpened = 0;
};

} // namespace

TEST_F(Form1Test, FirstStartCreatesAnEmptyConfigurationAndAsksForATab)
{
    auto form = start();
    ASSERT_TRUE(form);
    // With no configuration file, start-up writes an empty one instead of failing.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Quillet.cfg"))));
    EXPECT_TRUE(readConfig().isEmpty());
    EXPECT_EQ(state.LastTabIndex, -1);
    // These four values are the defaults the loader keeps when the file sets nothing.
    EXPECT_EQ(state.Settings.Position, 2);
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
    EXPECT_EQ(state.Settings.MouseButton, 2);
    EXPECT_EQ(state.Settings.LineSize, 30);
    // The loader's "no visible tab" rule leads to the configuration dialog.
    EXPECT_EQ(configDialogOpened, 1);
    EXPECT_TRUE(fake.instance.listening);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(fake.windows.isTopmost(form.get()));
    EXPECT_EQ(state.ClosingFlag, QStringLiteral("False"));
}

TEST_F(Form1Test, ConfiguredStartLaysOutTheEdgeAndRegistersTheHotkey)
{
    // The same worked example is the start-up configuration for several tests below.
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    EXPECT_EQ(configDialogOpened, 0);
    EXPECT_EQ(state.Settings.Position, 3);
    EXPECT_TRUE(state.HotkeyRegistered);
    // The hotkey is checked under the id 95 that the fake platform records, and later tests use
    // the same id.
    EXPECT_TRUE(fake.hotkey.isRegistered(95));
    // Right edge of a 1280 px work area at 15 twips a pixel: the strip's left is W - L.
    EXPECT_FLOAT_EQ(form->windowTwips().left, 1280 * 15 - 30);
    // 19170 twips / 15 = 1278 px, so the strip is 2 px wide at the right edge.
    EXPECT_EQ(form->geometry().left(), 1278);
    EXPECT_TRUE(form->Label3[0]->isVisible());
    EXPECT_TRUE(form->Label3[1]->isVisible());
    // Only two tabs are configured, so the third label stays hidden.
    EXPECT_FALSE(form->Label3[2]->isVisible());
    EXPECT_EQ(form->Label3[1]->toolTip(), QStringLiteral("Diary"));
    EXPECT_EQ(state.CurrentTab, -1);
    // Loading and the start-up it is part of change nothing in the file.
    EXPECT_EQ(readConfig(), QByteArray(WorkedExample));
}

TEST_F(Form1Test, EachHotkeyOutcomeIsToldOnceWithItsOwnMessageAndStartUpGoesOn)
{
    using Registration = platform::GlobalHotkey::Registration;
    struct Case
    {
        // The outcome the fake hotkey service reports for the registration.
        Registration outcome;
        const char *message; // the one message box expected, or null for none
    };
    const Case cases[] = {
        { Registration::Registered, nullptr },
        { Registration::Taken, "messageBox: Hotkey (windows-N) already taken by another application" },
        { Registration::NotPossible, "messageBox: Hotkey (windows-N) cannot be registered here" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        // A platform and state of its own for each case, so the message count of one outcome
        // cannot leak into the next. The folder is shared and the configuration is rewritten.
        test::FakePlatform platform;
        AppState runState;
        platform.hotkey.outcome = c.outcome;
        writeConfig(WorkedExample);
        auto form = startQuillet(runState, platform.platform(), folder.path(), QString(),
            [](Form1 &f) { f.setConfigDialogOpener([] {}); });
        ASSERT_TRUE(form);
        const auto hotkeyMessages
            = [&] { return platform.effects.filter(QStringLiteral("Hotkey (windows-")); };
        if (c.message) {
            ASSERT_EQ(hotkeyMessages().size(), 1) << platform.effects.join('\n').toStdString();
            EXPECT_TRUE(hotkeyMessages().first().startsWith(QLatin1String(c.message)))
                << hotkeyMessages().first().toStdString();
        } else {
            EXPECT_TRUE(hotkeyMessages().isEmpty()) << platform.effects.join('\n').toStdString();
        }
        // Only a registered outcome leaves the key held. Taken and NotPossible leave it free, and
        // start-up still shows the window.
        EXPECT_EQ(platform.hotkey.isRegistered(95), c.outcome == Registration::Registered);
        EXPECT_TRUE(form->isVisible());
        // Reloading the configuration (closing the configuration dialog does) neither registers
        // again nor repeats the message.
        EXPECT_TRUE(runState.HotkeyRegistered);
        // A second load must not register again: the register effect count stays at one and no
        // message repeats.
        form->LoadConfig();
        EXPECT_EQ(platform.effects.filter(QStringLiteral("hotkey register")).size(), 1);
        EXPECT_EQ(hotkeyMessages().size(), c.message ? 1 : 0);
        // Closed before the next case starts a new window in the same folder.
        form->close();
    }
}

TEST_F(Form1Test, AHotkeyTheDesktopRefusesLaterIsToldFromTheEventQueueOnce)
{
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(fake.hotkey.isRegistered(95));
    const auto notPossible = [&] { return fake.effects.filter(QStringLiteral("cannot be registered here")); };

    // The desktop's answer arrives as a bus signal: recorded there, told once nothing else runs.
    fake.hotkey.refuseLater(95);
    EXPECT_TRUE(notPossible().isEmpty());
    test::runQueuedEvents();
    ASSERT_EQ(notPossible().size(), 1) << fake.effects.join('\n').toStdString();
    // The message carries a key binding the user can add by hand.
    EXPECT_TRUE(notPossible().first().contains(QStringLiteral("bindsym Mod4+n exec quillet")));

    // Loading again must neither register again nor tell of the refusal a second time.
    form->LoadConfig();
    test::runQueuedEvents();
    EXPECT_EQ(notPossible().size(), 1);
    // The key is gone: Super+N does nothing now.
    EXPECT_FALSE(fake.hotkey.press(QChar('N')));
}

TEST_F(Form1Test, WrapLinesSetsTheWideRightMargin)
{
    // mid(18) drops "Wrap lines=False\r\n" (16 characters plus CR LF), so only the wrap setting
    // differs from the worked example.
    writeConfig("Wrap lines=True\r\n" + QByteArray(WorkedExample).mid(18));
    auto form = start();
    ASSERT_TRUE(form);
    EXPECT_TRUE(state.Settings.WrapLines);
    // The editor is built by the event loop once the strip is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->rtfData != nullptr; }, 2000));
    ASSERT_NE(form->rtfData, nullptr);
    EXPECT_EQ(form->rtfData->RightMargin(), 300000);
}

// A hand-edited file: two good notes on the left edge, then a "Tab:" line with 4 of its 9
// fields, then one more note.
QByteArray brokenConfig(const QString &folder)
{
    // The good note lies in the test folder, written with the platform's separators, so the path
    // matches what the loader stores.
    const QByteArray good = QDir::toNativeSeparators(folder + QStringLiteral("/good.txt")).toLocal8Bit();
    return "Position=Left\r\n"
           "Hotkey=K\r\n"
           "Tab:One\t1\t"
        + good
        + "\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n"
          "Tab:Two\t1\t"
        + good
        + "\t0\ttxt\t192-224-255\t0-0-0\t0\t0\r\n"
          "Tab:Short\t1\tC:\\notes\\short.txt\t0\r\n"
          "Tab:After\t1\tC:\\notes\\after.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n";
}

TEST_F(Form1Test, AFaultKeepsTheTabsBeforeItOnTheStripAlongItsEdge)
{
    writeConfig(brokenConfig(folder.path()));
    auto form = start();
    ASSERT_TRUE(form);

    const QStringList messages = fake.effects.filter(QStringLiteral("messageBox: Error in cfg file! #1"));
    ASSERT_EQ(messages.size(), 1);
    const QString message = messages.first();
    EXPECT_TRUE(message.contains(QStringLiteral("\nline 5: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("has 4 fields, needs at least 8"))) << message.toStdString();
    // The message names every entry from the fault onward, so the user knows which tabs were
    // skipped.
    EXPECT_TRUE(message.contains(QStringLiteral("\"Short\", \"After\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Quillet.cfg.bad"))) << message.toStdString();

    // Index 1: the two entries before the fault loaded as tabs 0 and 1, and nothing after it.
    EXPECT_EQ(state.LastTabIndex, 1);
    EXPECT_EQ(configDialogOpened, 0);
    EXPECT_TRUE(form->Label3[0]->isVisible());
    EXPECT_TRUE(form->Label3[1]->isVisible());
    EXPECT_FALSE(form->Label3[2]->isVisible());
    EXPECT_EQ(form->Label3[1]->toolTip(), QStringLiteral("Two"));
    // A thin strip down the left edge of the work area, the tabs one above the other.
    EXPECT_EQ(form->geometry().left(), 0);
    // The left-edge strip is at most 3 px wide but runs down most of the work area, with the
    // labels stacked and taller than wide.
    EXPECT_LE(form->width(), 3);
    EXPECT_GT(form->height(), 500);
    EXPECT_GT(form->Label3[1]->geometry().top(), form->Label3[0]->geometry().top());
    EXPECT_GT(form->Label3[0]->height(), form->Label3[0]->width());
    EXPECT_TRUE(form->Label1->isVisible());
    // The hotkey line comes before the fault, so it still registers.
    EXPECT_TRUE(fake.hotkey.isRegistered(95));
}

TEST_F(Form1Test, AFaultLeavesTheConfigurationReachable)
{
    // The first entry is the faulty one: no tab at all, so the dialog opens by itself.
    writeConfig("Position=Bottom\r\nTab:Short\t1\tC:\\notes\\short.txt\t0\r\n");
    auto form = start();
    ASSERT_TRUE(form);
    EXPECT_EQ(configDialogOpened, 1);
    EXPECT_EQ(state.Settings.Position, 4);

    // And again from the strip: F4 and the configuration square.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Command1 != nullptr; }, 2000));
    // Each route to the dialog raises the counter by one: 1 at start, 2 after F4, 3 after the
    // square.
    QTest::keyRelease(form->Command1, Qt::Key_F4);
    EXPECT_EQ(configDialogOpened, 2);
    ASSERT_TRUE(form->Label1->isVisible());
    QTest::mouseClick(form->Label1, Qt::LeftButton);
    EXPECT_EQ(configDialogOpened, 3);
}

TEST_F(Form1Test, SavingAndQuittingAfterAFaultKeepEveryTabLineAndEveryCopy)
{
    const QByteArray original = brokenConfig(folder.path());
    writeConfig(original);
    {
        // The note must exist so the hand-over can load it and the quit can save into it.
        QFile good(folder.filePath(QStringLiteral("good.txt")));
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write("note\r\n");
    }
    {
        // An older copy already holds the .bad name, so the new copy must go to .bad.2 and leave
        // this one untouched.
        QFile older(folder.filePath(QStringLiteral("Quillet.cfg.bad")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older copy");
    }
    auto form = start();
    ASSERT_TRUE(form);
    QSignalSpy unloaded(form.get(), &Form1::unloaded);

    // A second launch opens the first note, the user types, and "quillet /quit" saves it on the way out.
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    ASSERT_TRUE(state.EditorShown);
    ASSERT_EQ(state.CurrentTab, 0);
    form->rtfData->setSelStart(0);
    form->rtfData->setSelText(QStringLiteral("typed "));
    ASSERT_TRUE(state.TextChanged);
    // A hand-over quit saves the typed text and unloads without asking.
    fake.instance.deliver(QStringLiteral("/quit"));
    test::runQueuedEvents();
    ASSERT_TRUE(unloaded.wait(2000));

    QFile note(folder.filePath(QStringLiteral("good.txt")));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_TRUE(note.readAll().startsWith("typed note"));
    const QByteArray saved = readConfig();
    // Saving after a fault keeps as many tab lines as the original had, the short one unchanged.
    EXPECT_EQ(saved.count("Tab:"), original.count("Tab:")) << saved.constData();
    EXPECT_TRUE(saved.contains("Tab:Short\t1\tC:\\notes\\short.txt\t0\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("Tab:After\t")) << saved.constData();

    QFile older(folder.filePath(QStringLiteral("Quillet.cfg.bad")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older copy"));
    QFile copy(folder.filePath(QStringLiteral("Quillet.cfg.bad.2")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds the file exactly as it was before the save.
    EXPECT_EQ(copy.readAll(), original);
}

TEST_F(Form1Test, AnEntryThatDidNotLoadCompletelyIsNeverOpened)
{
    // The only entry is incomplete, so no tab loads, yet the name "aa" still sits in the file.
    writeConfig("Position=Top\r\nTab:aa\t1\tC:\\notes\\x.txt\t0\r\n");
    auto form = start();
    ASSERT_TRUE(form);
    ASSERT_EQ(fake.effects.filter(QStringLiteral("messageBox: Error in cfg file! #1")).size(), 1);

    // Any second launch hands "aa" over, which opens the last requested tab.
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    // LoadData(0) is called directly too, so neither the hand-over nor a direct load may touch the
    // broken entry.
    form->LoadData(0);

    EXPECT_TRUE(fake.effects.filter(QStringLiteral("shellOpen")).isEmpty())
        << fake.effects.join('\n').toStdString();
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("Could not open")).isEmpty());
    // No program was started, no open error was shown and no tab became current.
    EXPECT_EQ(state.CurrentTab, -1);
}

TEST_F(Form1Test, AHotkeyThatIsNoKeyIsNamedAsSuch)
{
    // The N is replaced by one byte that names no key, giving a hotkey the platform can never
    // take.
    writeConfig(QByteArray(WorkedExample).replace("Hotkey=N", "Hotkey=\xC3"));
    auto form = start();
    ASSERT_TRUE(form);
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("already taken")).isEmpty());
    const QStringList messages = fake.effects.filter(
        QStringLiteral("messageBox: Hotkey (windows-\u00c3) is not a key that can be used"));
    EXPECT_EQ(messages.size(), 1) << fake.effects.join('\n').toStdString();
    EXPECT_FALSE(fake.hotkey.isRegistered(95));
    // A hotkey that is no key is not a file fault, so only the hotkey message appears.
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("Error in cfg file")).isEmpty());
}

TEST_F(Form1Test, SecondInstanceHandsOverItsCommandLineAndShowsNothing)
{
    // Another instance is already running, so this start-up only hands over and stops.
    fake.instance.otherRunning = true;
    auto form = start(QStringLiteral("/quit"));
    EXPECT_FALSE(form);
    ASSERT_EQ(fake.instance.sent.size(), 1);
    // The message sent to the first instance starts with "aa", followed by this launch's command
    // line.
    EXPECT_EQ(fake.instance.sent.first(), (QStringList { QStringLiteral("aa"), QStringLiteral("/quit") }));
    // It neither reads the configuration nor registers the hotkey.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Quillet.cfg"))));
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("hotkey")).isEmpty());
    EXPECT_TRUE(
        QApplication::topLevelWidgets().isEmpty() || !QApplication::topLevelWidgets().first()->isVisible());
}

TEST_F(Form1Test, HandOverAaSlidesTheEditorIn)
{
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    // The width while only the thin strip shows. The editor makes the window more than a hundred
    // times as wide.
    const int hiddenWidth = form->width();
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    EXPECT_TRUE(state.EditorShown);
    EXPECT_GT(form->width(), hiddenWidth * 100);
    EXPECT_FALSE(fake.effects.filter(QStringLiteral("forceForeground")).isEmpty());
    // Any other text is ignored, and so is everything while the caption marks a second instance.
    fake.instance.deliver(QStringLiteral("hello"));
    test::runQueuedEvents();
    EXPECT_TRUE(state.EditorShown);
    // With this caption the window treats itself as a second instance and ignores every hand-over,
    // /quit included.
    form->setWindowTitle(QStringLiteral("TEMP-quillet"));
    fake.instance.deliver(QStringLiteral("/quit"));
    test::runQueuedEvents();
    EXPECT_TRUE(state.EditorShown);
    // The quit timer never started, so the /quit was ignored.
    EXPECT_FALSE(form->TimerQuit->isActive());
}

TEST_F(Form1Test, HandOverQuitSlidesOutThenUnloadsWithoutAQuestion)
{
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    fake.instance.deliver(QStringLiteral("/quit"));
    test::runQueuedEvents();
    EXPECT_FALSE(state.EditorShown);
    // The editor slides out at once, and the unload waits for the timer.
    EXPECT_TRUE(unloaded.isEmpty()); // not at once: 100 ms later
    EXPECT_TRUE(unloaded.wait(2000));
    // After the unload the flag is the string "True" and the hotkey is released.
    EXPECT_EQ(state.ClosingFlag, QStringLiteral("True"));
    EXPECT_FALSE(fake.hotkey.isRegistered(95));
    EXPECT_EQ(form->msgBoxState().MsgBoxResult, 0); // no question was asked
}

TEST_F(Form1Test, QuitQuestionOnlyYesUnloads)
{
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    QSignalSpy unloaded(form.get(), &Form1::unloaded);

    QString asked;
    // Escape dismisses the question without an answer. The test then expects 2 in MsgBoxResult,
    // and no unload.
    answerNextModal([&](QWidget *box) {
        // The question's text is read from the box's child named Label1.
        asked = box->findChild<QWidget *>(QStringLiteral("Label1"))->property("text").toString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form->myQuit();
    EXPECT_EQ(asked, QStringLiteral("Really quit?"));
    EXPECT_EQ(form->msgBoxState().MsgBoxResult, 2);
    EXPECT_TRUE(unloaded.isEmpty());
    EXPECT_EQ(state.ClosingFlag, QStringLiteral("False"));

    // Clicking the button labelled Yes gives 6 in MsgBoxResult and one unload.
    answerNextModal([](QWidget *box) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Yes"))
                button->click();
    });
    form->myQuit();
    EXPECT_EQ(form->msgBoxState().MsgBoxResult, 6);
    EXPECT_EQ(unloaded.size(), 1);
    EXPECT_EQ(state.ClosingFlag, QStringLiteral("True"));
}

TEST_F(Form1Test, QuitQuestionSlidesTheEditorOutFirst)
{
    writeConfig(WorkedExample);
    auto form = start();
    ASSERT_TRUE(form);
    fake.instance.deliver(QStringLiteral("aa"));
    test::runQueuedEvents();
    ASSERT_TRUE(state.EditorShown);
    // Starts true, so the check below fails if the question never appeared.
    bool shownWhileAsking = true;
    answerNextModal([&](QWidget *box) {
        shownWhileAsking = state.EditorShown;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form->myQuit();
    EXPECT_FALSE(shownWhileAsking);
    // The window left the topmost band for the question and came back to it.
    const int off = fake.effects.lastIndexOf(QRegularExpression(QStringLiteral("topmost off.*")));
    const int on = fake.effects.lastIndexOf(QRegularExpression(QStringLiteral("topmost on.*")));
    EXPECT_GE(off, 0);
    EXPECT_GT(on, off);
}
