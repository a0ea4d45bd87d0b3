// Finding text through the notes and the bookmark keys, on a real Form1 offscreen.
#include "NotesFixture.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

class SearchBookmarks : public test::NotesFixture
{
protected:
    void SetUp() override
    {
        writeFile("a.txt", "apple pie, apple tart");
        writeFile("b.txt", "banana and apple");
        writeFile("Quillet.cfg",
            "Position=Left\r\n"
            "Tab:A\t1\ta.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"
            "Tab:Program\t1\tc.exe\t0\texe\t255-255-255\t0-0-0\t0\t0\r\n"
            "Tab:B\t1\tb.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0-2\r\n");
        startQuilletHere();
        form->LoadData(0);
        box = form->rtfData;
    }

    // Answers the coming three-button questions with these keys, in order, as they come up. The
    // looks are tied to the window, so none outlives the test that started it.
    void answerQuestionsWith(std::vector<Qt::Key> keys)
    {
        pending = std::move(keys);
        QTimer::singleShot(0, form.get(), [this] { poll(); });
    }

    void poll()
    {
        if (pending.empty())
            return;
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++questions;
            const Qt::Key key = pending.front();
            pending.erase(pending.begin());
            // The answer closes this box; the next one may open inside the same call.
            QTimer::singleShot(0, form.get(), [this] { poll(); });
            QTest::keyClick(box, key);
        } else {
            QTimer::singleShot(10, form.get(), [this] { poll(); });
        }
    }

    RichTextBox *box = nullptr;
    int questions = 0;
    std::vector<Qt::Key> pending;
};

} // namespace

TEST_F(SearchBookmarks, FindAsksOnceThenRepeatsFromPastTheCaret)
{
    fake.desktop.inputBoxAnswers = { QStringLiteral("APPLE") };
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox: Search for:")).size(), 1);
    // The caret was at 0, and the search starts one past it: the match at 0 is skipped.
    EXPECT_EQ(box->SelStart(), 11);
    EXPECT_EQ(box->SelText(), QStringLiteral("apple"));
    // No further match: the question comes, and Escape ends the search.
    answerQuestionsWith({ Qt::Key_Escape });
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox")).size(), 1); // the text was kept
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(form->msgBoxState().MsgBoxResult, 2);
    EXPECT_TRUE(fake.windows.isTopmost(form.get()));
}

TEST_F(SearchBookmarks, CancelledSearchAsksAgainNextTime)
{
    fake.desktop.inputBoxAnswers = { std::nullopt };
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_TRUE(form->LastSearchText.isEmpty());
    // The editor counts as hidden for a moment, then takes the keyboard again.
    EXPECT_FALSE(state.EditorShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.EditorShown; }, 2000));
    fake.desktop.inputBoxAnswers = { std::nullopt };
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox")).size(), 2);
}

TEST_F(SearchBookmarks, NotFoundOffersTheTopAndTheNextNote)
{
    fake.desktop.inputBoxAnswers = { QStringLiteral("banana") };
    // Next File: the program tab is passed by and b.txt is searched. It starts with the word, and
    // the search starts at 1: not found there either, so the question comes again; Escape ends it.
    answerQuestionsWith({ Qt::Key_F3, Qt::Key_Escape });
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(state.CurrentTab, 2);
    EXPECT_FALSE(form->SearchingAllFiles);
    EXPECT_FALSE(fake.effects.contains(QStringLiteral("shellOpen: ") + path("c.exe")));
}

TEST_F(SearchBookmarks, RestartFromTheTopFindsALaterMatch)
{
    box->setSelStart(15);
    fake.desktop.inputBoxAnswers = { QStringLiteral("pie") };
    answerQuestionsWith({ Qt::Key_F2 }); // Yes: from the top
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(box->SelStart(), 6);
    EXPECT_EQ(box->SelText(), QStringLiteral("pie"));
}

TEST_F(SearchBookmarks, BookmarkKeysAndEditsKeepThemOnTheirText)
{
    box->setSelStart(17); // at "tart"
    QTest::keyClick(box, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(form->Label4->text(), QStringLiteral(" Bookmark added."));
    EXPECT_EQ(state.TabEntry[0].Bookmarks, QStringLiteral("0-17"));

    box->setSelStart(0);
    QTest::keyClicks(box, QStringLiteral("big "));
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_EQ(form->Label4->text(), QStringLiteral(" Bookmark:1"));
    EXPECT_EQ(box->SelStart(), 21);
    EXPECT_EQ(box->SelText(), QStringLiteral("t"));

    // Saving stores the moved bookmark; a second Ctrl+F2 on it removes it.
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    QFile cfg(path("Quillet.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cfg.readAll().contains("\t0-21\r\n"));
    box->setSelStart(21);
    QTest::keyClick(box, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(form->Label4->text(), QStringLiteral(" Bookmark deleted."));
    EXPECT_EQ(state.TabEntry[0].Bookmarks, QStringLiteral("0"));
}
