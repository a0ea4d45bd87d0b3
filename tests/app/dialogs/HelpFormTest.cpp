// The help page and the command menu, on a real Form1 offscreen.
#include "FakePlatform.h"

#include "dialogs/ui/HelpForm.h"
#include "documents/ui/RichTextBox.h"
#include "shell/Version.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

class HelpAndMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile note(folder.filePath(QStringLiteral("a.txt")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("some words");
        note.close();
        QFile cfg(folder.filePath(QStringLiteral("Quillet.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("Position=Top\r\nTab:A\t1\ta.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"
                  "Tab:Secret\t1\ts.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n");
        cfg.close();
        form = startQuillet(state, fake.platform(), folder.path(), QString());
        ASSERT_TRUE(form);
        form->LoadData(0);
    }

    HelpForm *helpForm() const { return form->findChild<HelpForm *>(); }

    QAction *action(const QString &caption) const
    {
        for (QAction *a : helpForm()->menu1->findChildren<QAction *>()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }

    QTemporaryDir folder;
    test::FakePlatform fake;
    AppState state;
    std::unique_ptr<Form1> form;
};

} // namespace

TEST_F(HelpAndMenu, F1SlidesOutAndShowsThePageEscapeClosesIt)
{
    QTest::keyRelease(form->rtfData, Qt::Key_F1);
    EXPECT_FALSE(state.EditorShown);
    HelpForm *help = helpForm();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help"));
    const QString page = help->Text1->toPlainText();
    EXPECT_TRUE(page.startsWith(
        QStringLiteral("Set/remove bookmark with ctrl-F2, Jump to next bookmark with F2.\n")));
    EXPECT_TRUE(page.contains(
        QStringLiteral(
            "\n\nYou can also add files by draging and droping them on the colored lines.\nCurrent version:")
        + versionText()));
    EXPECT_EQ(page.count(u'\n'), 21);
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(HelpAndMenu, MenuMarksTheEncryptedTabAndItsItemsReachTheEditor)
{
    // The right button pops the menu up; close it as a user would.
    auto closeMenu = [] {
        QTimer::singleShot(50, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    };
    closeMenu();
    form->ShowCommandMenu();
    ASSERT_NE(helpForm(), nullptr);
    EXPECT_FALSE(helpForm()->mnuEncrypted->isChecked());
    state.CurrentTab = 1;
    state.TabEntry[1].Encrypted = true;
    closeMenu();
    form->ShowCommandMenu();
    EXPECT_TRUE(helpForm()->mnuEncrypted->isChecked());
    state.CurrentTab = 0;

    form->rtfData->setSelStart(0);
    form->rtfData->setSelLength(4);
    action(QStringLiteral("Toggle case"))->trigger();
    EXPECT_TRUE(form->rtfData->Text().startsWith(QStringLiteral("SOME words")));
    action(QStringLiteral("&Save"))->trigger();
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Saved!"));
    QFile note(folder.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), QByteArray("SOME words"));
    action(QStringLiteral("&Undo"))->trigger();
    EXPECT_TRUE(form->rtfData->Text().startsWith(QStringLiteral("some words")));
    // The archive mode's item shows the mode.
    EXPECT_TRUE(action(QStringLiteral("Use &RAR encryption"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("Use &RAR encryption"))->isChecked());
}

TEST_F(HelpAndMenu, TheRightButtonOpensTheMenuOnceOnRelease)
{
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++opened;
            popup->close();
        }
    });
    closer.start(20);
    QWidget *viewport = form->rtfData->viewport();
    const qint32 caret = form->rtfData->SelStart();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(60);
    EXPECT_EQ(opened, 0);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(60);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(form->rtfData->SelStart(), caret); // the press did not move the caret
}
