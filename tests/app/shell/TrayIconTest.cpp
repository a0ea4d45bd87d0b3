// The tray icon's menu and click, offscreen, on a real main window with a scripted platform. The
// desktop's tray itself is not there offscreen; what it would deliver is called directly.
#include "FakePlatform.h"
#include "ModalAnswer.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Three notes on the right edge; the second is hidden, the third's description has an ampersand.
const char Notes[] = "Position=Right\r\n"
                     "Screen coverage (%)=50\r\n"
                     "Edit with mouse button:2\r\n"
                     "Line Size=30\r\n"
                     "Tab:Shopping\t1\tshopping.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n"
                     "Tab:Hidden\t0\thidden.txt\t0\ttxt\t192-192-192\t0-0-0\t0\t0\r\n"
                     "Tab:Pens & paper\t1\tpens.txt\t0\ttxt\t192-224-255\t0-0-0\t0\t0\r\n";

// Starts a real Form1 on a temporary folder holding the three notes, with configure and help
// replaced by recorders that append to calls, and builds the TrayIcon on that window.
class TrayIconTest : public ::testing::Test
{
protected:
    void write(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when QFile leaves scope; ASSERT_TRUE in this void helper returns only
        // from write, not from the test.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void SetUp() override
    {
        write(QStringLiteral("Quillet.cfg"), Notes);
        // Each note's text is "text of " plus its file name, which the editor checks compare
        // against.
        for (const char *note : { "shopping.txt", "hidden.txt", "pens.txt" })
            write(QString::fromLatin1(note), QByteArray("text of ") + note);
        form = startQuillet(state, fake.platform(), folder.path(), QString(), [this](Form1 &window) {
            window.collaborators().showConfigDialog = [this] { calls << QStringLiteral("config"); };
            window.collaborators().showHelp = [this] { calls << QStringLiteral("help"); };
        });
        ASSERT_TRUE(form);
        form->ensureEditor();
        tray = std::make_unique<TrayIcon>(*form);
        // Effects from start-up are cleared, so each test sees only its own.
        fake.effects.clear();
    }

    void TearDown() override
    {
        // The tray is built on *form, so it is destroyed first.
        tray.reset();
        form.reset();
    }

    // The menu as the user reads it: captions, "---" for a separator.
    QStringList menuLines() const
    {
        QStringList lines;
        for (const QAction *action : tray->menu()->actions())
            lines << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return lines;
    }

    QAction *item(const QString &caption) const
    {
        for (QAction *action : tray->menu()->actions())
            if (action->text() == caption)
                return action;
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        // A failed lookup still returns an action, so the caller's trigger() has an object to act
        // on and the test goes on to report its other checks.
        static QAction none;
        return &none;
    }

    QTemporaryDir folder;
    test::FakePlatform fake;
    AppState state;
    QStringList calls;
    std::unique_ptr<Form1> form;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayIconTest, MenuListsTheNotesOfTheStripThenConfigureHelpQuit)
{
    // Hidden, the second note, is left out; the notes keep their strip order, before the separator
    // and the commands.
    EXPECT_EQ(menuLines(),
        (QStringList { QStringLiteral("Shopping"), QStringLiteral("Pens && paper"), QStringLiteral("---"),
            QStringLiteral("Configure"), QStringLiteral("Help"), QStringLiteral("Quit") }));
}

TEST_F(TrayIconTest, MenuFollowsTheTabListWhenItIsReadAgain)
{
    // Shopping is now the hidden one and Hidden is shown; reloading the config must rebuild the
    // menu to match.
    write(QStringLiteral("Quillet.cfg"),
        "Position=Right\r\n"
        "Tab:Diary\t1\tdiary.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"
        "Tab:Shopping\t0\tshopping.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n"
        "Tab:Hidden\t1\thidden.txt\t0\ttxt\t192-192-192\t0-0-0\t0\t0\r\n");
    write(QStringLiteral("diary.txt"), "dear diary");
    form->LoadConfig();
    EXPECT_EQ(menuLines(),
        (QStringList { QStringLiteral("Diary"), QStringLiteral("Hidden"), QStringLiteral("---"),
            QStringLiteral("Configure"), QStringLiteral("Help"), QStringLiteral("Quit") }));

    // No note at all: only the commands.
    write(QStringLiteral("Quillet.cfg"), "Position=Right\r\n");
    form->setConfigDialogOpener([] {});
    form->LoadConfig();
    EXPECT_EQ(menuLines(),
        (QStringList { QStringLiteral("Configure"), QStringLiteral("Help"), QStringLiteral("Quit") }));
}

TEST_F(TrayIconTest, ANoteChosenInTheMenuOpensInTheEditorWithTheKeyboard)
{
    // The ampersand is doubled as in the menu caption, or the lookup would fail.
    item(QStringLiteral("Pens && paper"))->trigger();
    // Only recorded while the menu closes; it runs from the event queue.
    EXPECT_FALSE(state.EditorShown);
    test::runQueuedEvents();
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("text of pens.txt"));
    // The forceForeground effect shows that the window was brought to the front, so the editor
    // gets the keyboard.
    EXPECT_FALSE(fake.effects.filter(QStringLiteral("forceForeground")).isEmpty());

    // Another note: the open one is saved first and the chosen one takes its place.
    form->rtfData->setText(QStringLiteral("pencils"));
    // TextChanged set by hand, so switching notes has to save "pencils" into pens.txt before
    // Shopping replaces it.
    state.TextChanged = true;
    item(QStringLiteral("Shopping"))->trigger();
    test::runQueuedEvents();
    EXPECT_EQ(state.CurrentTab, 0);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("text of shopping.txt"));
    QFile pens(folder.filePath(QStringLiteral("pens.txt")));
    ASSERT_TRUE(pens.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pens.readAll().contains("pencils"));
}

TEST_F(TrayIconTest, AClickBringsUpTheLastRequestedNoteAndOtherActivationsDoNothing)
{
    item(QStringLiteral("Pens && paper"))->trigger();
    test::runQueuedEvents();
    form->EditorHide();
    ASSERT_FALSE(state.EditorShown);
    fake.effects.clear();

    // Context, DoubleClick and MiddleClick must not open anything; only Trigger, a plain click,
    // brings the note up.
    for (const auto reason :
        { QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick }) {
        tray->activated(reason);
        test::runQueuedEvents();
        EXPECT_FALSE(state.EditorShown) << int(reason);
    }
    tray->activated(QSystemTrayIcon::Trigger);
    test::runQueuedEvents();
    EXPECT_TRUE(state.EditorShown);
    // Tab 2 is the note last chosen from the menu, even though the editor was hidden in between.
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_FALSE(fake.effects.filter(QStringLiteral("forceForeground")).isEmpty());
}

TEST_F(TrayIconTest, ConfigureHelpAndQuitDoWhatTheirKeysDo)
{
    item(QStringLiteral("Configure"))->trigger();
    item(QStringLiteral("Help"))->trigger();
    EXPECT_TRUE(calls.isEmpty());
    test::runQueuedEvents();
    EXPECT_EQ(calls, (QStringList { QStringLiteral("config"), QStringLiteral("help") }));

    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    QString asked;
    test::answerNextModal([&](QWidget *box) {
        // Label1 in the modal window holds the question text; Yes is clicked so the quit goes
        // through.
        asked = box->findChild<QWidget *>(QStringLiteral("Label1"))->property("text").toString();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Yes"))
                button->click();
    });
    item(QStringLiteral("Quit"))->trigger();
    test::runQueuedEvents();
    EXPECT_EQ(asked, QStringLiteral("Really quit?"));
    // Answering Yes to "Really quit?" unloads the window exactly once.
    EXPECT_EQ(unloaded.size(), 1);
}

TEST_F(TrayIconTest, WhileAQuestionIsOpenAClickRaisesItAndMenuChoicesAreDropped)
{
    QSignalSpy raised(&form->gate(), &EventGate::raiseRequested);
    {
        // The hold stands for an open question until the end of this block; events that arrive
        // meanwhile meet the gate.
        const EventGate::Hold question = form->gate().hold();
        item(QStringLiteral("Shopping"))->trigger();
        item(QStringLiteral("Configure"))->trigger();
        item(QStringLiteral("Quit"))->trigger();
        tray->activated(QSystemTrayIcon::Trigger);
        test::runQueuedEvents();
        // Only the click asks for the question to be raised; the three menu choices do not.
        EXPECT_EQ(raised.size(), 1);
        EXPECT_FALSE(state.EditorShown);
    }
    // Once the question is answered, nothing that came meanwhile runs after all.
    test::runQueuedEvents();
    EXPECT_FALSE(state.EditorShown);
    // -1: no note was opened at any point in this test.
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(form->msgBoxState().MsgBoxResult, 0); // "Really quit?" was never asked
}

TEST_F(TrayIconTest, TheIconIsDrawnFromItsOwnPicture)
{
    const QIcon icon = quilletIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    // The strip lines at the left in their colours, the page white, the corner outside it clear.
    EXPECT_EQ(QColor(image.pixel(6, 10)), QColor(0xe8, 0x46, 0x3a));
    EXPECT_EQ(QColor(image.pixel(6, 52)), QColor(0x35, 0x77, 0xd4));
    EXPECT_EQ(QColor(image.pixel(30, 57)), QColor(0xfd, 0xfc, 0xf7));
    EXPECT_EQ(qAlpha(image.pixel(62, 1)), 0);
}

} // namespace
