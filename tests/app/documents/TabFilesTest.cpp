// Loading a tab's file into the editor, saving it back, and stepping between text tabs: a real
// Form1 offscreen, its notes in a temporary program folder, the desktop scripted.
#include "NotesFixture.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace quillet;

namespace {

// Index: description, visible, path, ask to save, type, background, text colour, caret, bookmarks.
const char Config[] = "Wrap lines=False\r\n"
                      "PassTimeout=10\r\n"
                      "Position=Right\r\n"
                      "Screen coverage (%)=50\r\n"
                      "Edit with mouse button:2\r\n"
                      "Line Size=30\r\n"
                      "Tab:Shopping\t1\tshopping.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n" // 0
                      "Tab:Hidden\t0\thidden.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n" // 1
                      "Tab:Diary\t1\tdiary.txt\t1\ttxt\t200-100-50\t0-0-128\t5\t0\r\n" // 2
                      "Tab:Letter\t1\tletter.rtf\t0\trtf\t255-255-192\t0\t0\t0\r\n" // 3
                      "Tab:Tool\t1\ttool.exe\t0\texe\t0-0-0\t0-0-0\t0\t0\r\n" // 4
                      "Tab:Upper\t1\tupper.TXT\t0\tTXT\t255-255-255\t0-0-0\t0\t0\r\n" // 5
                      "Tab:Gone\t0\tgone.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"; // 6

constexpr qint16 Shopping = 0, Diary = 2, Letter = 3, Tool = 4, Gone = 6;

// Green text, written by another editor: the tab's "0" text colour leaves it green.
const QByteArray LetterRtf = "{\\rtf1\\ansi{\\colortbl;\\red0\\green128\\blue0;}\\cf1 green words\\par}";
constexpr qint32 Green = 128 * 256;

class TabFiles : public test::NotesFixture
{
protected:
    void SetUp() override
    {
        writeFile("Quillet.cfg", Config);
        writeFile("shopping.txt", "milk\r\neggs\r\n");
        writeFile("hidden.txt", "hidden\r\n");
        writeFile("diary.txt", "dear diary\r\n");
        writeFile("letter.rtf", LetterRtf);
        writeFile("upper.TXT", "upper\r\n");
        startQuilletHere();
    }

    // The caret field of a tab's line in Quillet.cfg as it is on disk now.
    QByteArray storedCaret(const QByteArray &description) const
    {
        for (const QByteArray &line : readFile("Quillet.cfg").split('\n')) {
            if (line.startsWith("Tab:" + description + '\t'))
                return line.split('\t').value(7);
        }
        return "<no line>";
    }

    // Types at the start of the note, as the user would.
    void typeAtStart(const QString &text)
    {
        form->rtfData->setSelStart(0);
        form->rtfData->setSelText(text);
    }

    qint32 colorAt(qint32 position)
    {
        form->rtfData->setSelStart(position);
        form->rtfData->setSelLength(1);
        return form->rtfData->SelColor();
    }

    QColor titleBackground() const { return form->Label4->palette().color(QPalette::Window); }
};

TEST_F(TabFiles, LoadsTheFileWithItsTitleColoursAndCaret)
{
    form->LoadData(Diary);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, Diary);
    EXPECT_EQ(state.LastRequestedTab, Diary);
    EXPECT_FALSE(state.TextChanged);
    // The hidden tab before it does not count.
    EXPECT_EQ(form->Label4->text(), QStringLiteral("2 Diary"));
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("dear diary\r\n"));
    EXPECT_EQ(form->SyncedTextLength, 12);
    EXPECT_EQ(form->rtfData->SelStart(), 5);
    EXPECT_EQ(form->rtfData->BackColor(), 200 + 256 * 100 + 65536 * 50);
    EXPECT_EQ(titleBackground(), QColor(173, 75, 26));
    EXPECT_EQ(colorAt(0), 128 * 65536);
    EXPECT_EQ(colorAt(9), 128 * 65536);

    form->LoadData(Shopping);
    EXPECT_EQ(form->Label4->text(), QStringLiteral("1 Shopping"));
    EXPECT_EQ(form->rtfData->BackColor(), 0xffffff);
    EXPECT_EQ(titleBackground(), QColor(230, 207, 207));
}

struct TextColourCase
{
    std::string name;
    QString textColor;
    qint32 expected;
};

void PrintTo(const TextColourCase &c, std::ostream *os)
{
    *os << c.name;
}

class TabFilesTextColour : public TabFiles, public ::testing::WithParamInterface<TextColourCase>
{ };

TEST_P(TabFilesTextColour, RecoloursOnlyForAColourOfItsOwn)
{
    state.TabEntry[Letter].TextColor = GetParam().textColor;
    form->LoadData(Letter);
    ASSERT_EQ(state.CurrentTab, Letter);
    EXPECT_EQ(colorAt(0), GetParam().expected);
    EXPECT_EQ(colorAt(form->rtfData->TextLength() - 3), GetParam().expected);
    EXPECT_FALSE(state.TextChanged);
}

INSTANTIATE_TEST_SUITE_P(Colours, TabFilesTextColour,
    ::testing::Values(TextColourCase { "black_means_the_files_own", "0-0-0", Green },
        TextColourCase { "zero_means_the_files_own", "0", Green },
        TextColourCase { "blue_recolours", "0-0-255", 255 * 65536 },
        TextColourCase { "unreadable_changes_nothing", "12-34", Green }),
    [](const auto &info) { return info.param.name; });

TEST_F(TabFiles, NonTextTypeGoesToItsProgramAndTheEditorStaysHidden)
{
    form->LoadData(Diary);
    form->EditorHide();
    ASSERT_EQ(state.CurrentTab, Diary);

    form->LoadData(Tool);
    EXPECT_TRUE(fake.effects.contains(QStringLiteral("shellOpen: ") + path("tool.exe")));
    EXPECT_FALSE(state.EditorShown);
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_EQ(state.LastRequestedTab, Diary);
    EXPECT_FALSE(state.TextChanged);
}

TEST_F(TabFiles, MissingFileIsRememberedButNothingLoads)
{
    // No file at all, then a folder by that name: neither is a note.
    for (const bool folderInItsPlace : { false, true }) {
        if (folderInItsPlace) {
            ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("gone.txt")));
        }
        form->LoadData(Gone);
        EXPECT_EQ(state.LastRequestedTab, Gone);
        EXPECT_EQ(state.CurrentTab, -1);
        EXPECT_FALSE(state.EditorShown);
        EXPECT_FALSE(state.TextChanged);
        EXPECT_TRUE(form->rtfData->Text().isEmpty());
        EXPECT_TRUE(fake.effects.filter(QStringLiteral("messageBox")).isEmpty())
            << fake.effects.join(u'\n').toStdString();
    }
}

struct ReloadCase
{
    std::string name;
    qint16 tab;
    const char *file;
    QByteArray changedOnDisk;
    QString expected; // found in the editor after the second load
};

void PrintTo(const ReloadCase &c, std::ostream *os)
{
    *os << c.name;
}

class TabFilesReload : public TabFiles, public ::testing::WithParamInterface<ReloadCase>
{ };

TEST_P(TabFilesReload, LoadingTheCurrentTabAgainRereadsOnlyWhatMayHaveChanged)
{
    const ReloadCase &c = GetParam();
    form->LoadData(c.tab);
    ASSERT_EQ(state.CurrentTab, c.tab);
    writeFile(c.file, c.changedOnDisk);
    form->LoadData(c.tab);
    EXPECT_TRUE(form->rtfData->Text().contains(c.expected)) << form->rtfData->Text().toStdString();
    EXPECT_TRUE(state.EditorShown);
}

INSTANTIATE_TEST_SUITE_P(Files, TabFilesReload,
    ::testing::Values(
        // Same size as the text loaded: taken as unchanged.
        ReloadCase { "text_of_the_same_size_is_kept", Shopping, "shopping.txt", "MILK\r\nEGGS\r\n", "milk" },
        ReloadCase {
            "text_of_another_size_is_reread", Shopping, "shopping.txt", "milk\r\nbread\r\n", "bread" },
        // The markup makes an RTF file longer than its text: always reread.
        ReloadCase { "rtf_is_always_reread", Letter, "letter.rtf",
            "{\\rtf1\\ansi{\\colortbl;\\red0\\green128\\blue0;}\\cf1 GREEN WORDS\\par}", "GREEN" }),
    [](const auto &info) { return info.param.name; });

TEST_F(TabFiles, LoadingTheCurrentTabAgainKeepsWhatWasTyped)
{
    form->LoadData(Shopping);
    typeAtStart(QStringLiteral("fresh "));
    ASSERT_TRUE(state.TextChanged);
    form->LoadData(Shopping);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("fresh milk\r\neggs\r\n"));
    // Still unsaved, so sliding out writes it.
    EXPECT_TRUE(state.TextChanged);
    form->EditorHide();
    EXPECT_EQ(readFile("shopping.txt"), QByteArray("fresh milk\r\neggs\r\n"));
}

TEST_F(TabFiles, CaretEndsWhereTheTabLeftIt)
{
    writeFile("shopping.txt", QByteArray(300, 'x'));
    for (const qint32 caret : { 0, 5, 49, 50, 51, 120 }) {
        state.TabEntry[Shopping].CaretPos = caret;
        form->LoadData(Shopping);
        EXPECT_EQ(form->rtfData->SelStart(), caret);
    }
}

struct SaveCase
{
    std::string name;
    qint16 tab;
    const char *file;
    bool edit;
    std::optional<platform::Desktop::Answer> answer; // scripted when the question is expected
    qint16 kIn;
    qint16 kOut;
    bool saved;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class TabFilesSave : public TabFiles, public ::testing::WithParamInterface<SaveCase>
{ };

TEST_P(TabFilesSave, SavesAskingOnlyWhenTheTabWantsIt)
{
    const SaveCase &c = GetParam();
    const QByteArray before = readFile(c.file);
    form->LoadData(c.tab);
    ASSERT_EQ(state.CurrentTab, c.tab);
    const qint32 caretOfTheFile = state.TabEntry[c.tab].CaretPos;
    state.TabEntry[c.tab].Bookmarks = QStringLiteral("0-8");
    if (c.edit)
        typeAtStart(QStringLiteral("new "));
    if (c.answer)
        fake.desktop.messageBoxAnswers.push_back(*c.answer);
    // A click the user made before the question must be handled before it comes up.
    QTimer::singleShot(0, form.get(), [this] { fake.effects << QStringLiteral("queued click"); });

    qint16 K = c.kIn;
    form->DoIsave(K);

    EXPECT_EQ(K, c.kOut);
    const QString question
        = QStringLiteral("messageBox: Save changes in ") + form->Label3[c.tab]->text() + u'?';
    EXPECT_EQ(fake.effects.count(question), c.answer ? 1 : 0);
    if (c.answer) {
        const qsizetype click = fake.effects.indexOf(QStringLiteral("queued click"));
        EXPECT_GE(click, 0);
        EXPECT_LT(click, fake.effects.indexOf(question));
        // The question forces the next load to reread the file without touching the length the
        // bookmarks are shifted against. Saved, the one behind the edit moves by the four
        // characters; thrown away, it stays on the file's text.
        EXPECT_EQ(state.TabEntry[c.tab].Bookmarks, c.saved ? QStringLiteral("0-12") : QStringLiteral("0-8"));
        EXPECT_EQ(form->SyncedTextLength, form->rtfData->TextLength());
    }
    EXPECT_EQ(readFile(c.file), c.saved ? "new " + before : before);
    EXPECT_FALSE(state.TextChanged);
    const bool discarded = c.answer == platform::Desktop::Answer::No;
    const qint32 caret = discarded ? caretOfTheFile : form->rtfData->SelStart();
    EXPECT_EQ(state.TabEntry[c.tab].CaretPos, caret);
    EXPECT_EQ(storedCaret(form->Label3[c.tab]->text().toUtf8()), QByteArray::number(caret));

    // The next load shows what is on disk: after No the edits are gone.
    form->LoadData(c.tab);
    EXPECT_EQ(form->rtfData->Text().toLatin1(), readFile(c.file));
}

using Answer = platform::Desktop::Answer;
INSTANTIATE_TEST_SUITE_P(Answers, TabFilesSave,
    ::testing::Values(SaveCase { "asked_yes_saves", Diary, "diary.txt", true, Answer::Yes, 0, 6, true },
        SaveCase { "asked_no_discards", Diary, "diary.txt", true, Answer::No, 0, 7, false },
        SaveCase { "no_question_when_the_tab_does_not_ask", Shopping, "shopping.txt", true, std::nullopt, 0,
            6, true },
        SaveCase { "k15_never_asks", Diary, "diary.txt", true, std::nullopt, 15, 15, true },
        SaveCase { "nothing_changed_keeps_k", Diary, "diary.txt", false, std::nullopt, 3, 3, false }),
    [](const auto &info) { return info.param.name; });

TEST_F(TabFiles, EditsThrownAwayLeaveTheBookmarksAndCaretOfTheFile)
{
    writeFile("diary.txt", "dear diary, today was long\r\n");
    form->LoadData(Diary);
    ASSERT_EQ(form->rtfData->SelStart(), 5);
    // A bookmark on "today", set with Ctrl+F2 before anything was typed.
    form->rtfData->setSelStart(12);
    QTest::keyClick(form->rtfData, Qt::Key_F2, Qt::ControlModifier);
    ASSERT_EQ(state.TabEntry[Diary].Bookmarks, QStringLiteral("0-12"));

    // Typing at the top, then moving on: the bookmark follows the typed text, and a second one is
    // set in it.
    typeAtStart(QStringLiteral("0123456789"));
    QTest::keyClick(form->rtfData, Qt::Key_Right);
    ASSERT_EQ(state.TabEntry[Diary].Bookmarks, QStringLiteral("0-22"));
    form->rtfData->setSelStart(30);
    QTest::keyClick(form->rtfData, Qt::Key_F2, Qt::ControlModifier);
    typeAtStart(QStringLiteral("more words"));

    fake.desktop.messageBoxAnswers = { platform::Desktop::Answer::No };
    form->EditorHide();
    ASSERT_EQ(fake.effects.count(QStringLiteral("messageBox: Save changes in Diary?")), 1);

    EXPECT_EQ(state.TabEntry[Diary].Bookmarks, QStringLiteral("0-12"));
    EXPECT_EQ(state.TabEntry[Diary].CaretPos, 5);
    const QByteArray cfg = readFile("Quillet.cfg");
    EXPECT_TRUE(cfg.contains("Tab:Diary\t1\tdiary.txt\t1\ttxt\t200-100-50\t0-0-128\t5\t0-12\r\n"))
        << cfg.constData();

    // Back in the file as it is: F2 still finds "today".
    form->LoadData(Diary);
    EXPECT_EQ(form->rtfData->SelStart(), 5);
    QTest::keyClick(form->rtfData, Qt::Key_F2);
    EXPECT_EQ(form->Label4->text(), QStringLiteral(" Bookmark:1"));
    EXPECT_EQ(form->rtfData->SelText(), QStringLiteral("t"));
    EXPECT_EQ(form->rtfData->SelStart(), 12);
}

TEST_F(TabFiles, FailedSaveKeepsTheTextAndNamesTheFile)
{
    form->LoadData(Shopping);
    typeAtStart(QStringLiteral("precious "));
    // A folder where the note was: no user, root included, can write the note there.
    ASSERT_TRUE(QFile::remove(path("shopping.txt")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("shopping.txt")));

    form->EditorHide();
    const QStringList reports
        = fake.effects.filter(QStringLiteral("messageBox: Could not save ") + path("shopping.txt"));
    EXPECT_EQ(reports.size(), 1) << fake.effects.join(u'\n').toStdString();
    EXPECT_TRUE(state.TextChanged);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("precious milk\r\neggs\r\n"));

    // Another tab does not replace the unsaved text.
    form->LoadData(Diary);
    EXPECT_EQ(state.CurrentTab, Shopping);
    EXPECT_FALSE(state.EditorShown);
    EXPECT_TRUE(state.TextChanged);
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("precious milk\r\neggs\r\n"));

    // Once the way is clear again, the text reaches the disk.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("shopping.txt")));
    qint16 K = 0;
    form->DoIsave(K);
    EXPECT_FALSE(state.TextChanged);
    EXPECT_EQ(readFile("shopping.txt"), QByteArray("precious milk\r\neggs\r\n"));
}

TEST_F(TabFiles, NextAndPreviousTextTabWrapAndSkipTheRest)
{
    // Skipped: hidden tabs, "exe", and "TXT", which the step matches case-sensitively.
    form->LoadData(Letter);
    form->NextTextTab();
    EXPECT_EQ(state.CurrentTab, Shopping);
    form->NextTextTab();
    EXPECT_EQ(state.CurrentTab, Diary);
    form->PrevTextTab();
    EXPECT_EQ(state.CurrentTab, Shopping);
    form->PrevTextTab();
    EXPECT_EQ(state.CurrentTab, Letter);
    EXPECT_TRUE(state.EditorShown);
    EXPECT_FALSE(fake.effects.contains(QStringLiteral("shellOpen: ") + path("tool.exe")));
}

TEST_F(TabFiles, NoTextTabToStepToChangesNothing)
{
    form->LoadData(Shopping);
    for (const qint16 tab : { Shopping, Diary, Letter })
        state.TabEntry[tab].Visible = false;
    form->NextTextTab();
    form->PrevTextTab();
    EXPECT_EQ(state.CurrentTab, Shopping);
    EXPECT_TRUE(state.EditorShown);
}

} // namespace
