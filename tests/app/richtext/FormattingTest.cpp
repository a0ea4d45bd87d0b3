// The button bar of an RTF note: toggles over mixed selections and the editor's own keys.
#include "FakePlatform.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QFile>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages; global, beside QString, for GoogleTest to find.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace quillet;

namespace {

// Each test starts Quillet on a temporary folder that holds one RTF note and a config naming it,
// then loads that note. Dialogs, input boxes and window state go to `fake`, whose answer queues
// the tests fill before clicking. After every LoadData the tests take `box` again from
// form->rtfData instead of keeping the old pointer.
class Formatting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile note(folder.filePath(QStringLiteral("n.rtf")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        // The note has "bold" in bold, then " plain", a paragraph break and "second line". Text()
        // reads it as "bold plain\r\nsecond line".
        note.write("{\\rtf1\\ansi {\\b bold} plain\\par second line\\par}");
        note.close();
        QFile cfg(folder.filePath(QStringLiteral("Quillet.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        // One tab entry, with tab-separated fields that name n.rtf and the rtf kind, and CRLF line
        // ends.
        cfg.write("Position=Top\r\nTab:N\t1\tn.rtf\t0\trtf\t255-255-255\t0-0-0\t0\t0\r\n");
        cfg.close();
        // Quillet is started on the fake platform, so no real dialog or window-manager call is
        // made.
        form = startQuillet(state, fake.platform(), folder.path(), QString());
        ASSERT_TRUE(form);
        // Tab 0 is the only tab the config lists, and loading it fills form->rtfData.
        form->LoadData(0);
        box = form->rtfData;
    }

    // Replaces the note on disk and opens it again.
    void openNote(const QByteArray &rtf)
    {
        qint16 K = 15; // edits of the last one saved first, not over the new one
        form->DoIsave(K);
        QFile note(folder.filePath(QStringLiteral("n.rtf")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(rtf);
        note.close();
        // The note is read again from the bytes just written, and the box is taken again after the
        // reload.
        form->LoadData(0);
        box = form->rtfData;
    }

    // The font the editor draws `word` in: the fragment's own settings over the document's.
    QFont shownFont(const QString &word) const
    {
        // The first fragment whose text contains `word` wins, so a word split across two fragments
        // is not found. Properties the fragment leaves unset are filled from the document's
        // default font by resolve(), so family and size read as drawn.
        const QTextDocument &document = *box->document();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(word))
                    return it.fragment().charFormat().font().resolve(document.defaultFont());
            }
        }
        // A value has to be returned here, so ADD_FAILURE is used instead of an ASSERT. The caller
        // then compares against a default QFont and fails there as well.
        ADD_FAILURE() << "no text " << word.toStdString();
        return {};
    }

    QTextTable *firstTable() const
    {
        // Only direct children of the root frame are searched, and the first table among them is
        // returned.
        for (QTextFrame *frame : box->document()->rootFrame()->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(frame))
                return table;
        }
        return nullptr;
    }

    void select(qint32 start, qint32 length)
    {
        // For example, select(0, 10) covers "bold plain" in Text()'s terms.
        box->setSelStart(start);
        box->setSelLength(length);
    }

    QTemporaryDir folder;
    test::FakePlatform fake;
    AppState state;
    // Members are destroyed in reverse order, so the form goes before `state`, `fake` and
    // `folder`, which it was started with.
    std::unique_ptr<Form1> form;
    // The box is not owned here; it belongs to the form.
    RichTextBox *box = nullptr;
};

} // namespace

TEST_F(Formatting, TogglesMakeAMixedSelectionWholeThenUndoIt)
{
    ASSERT_EQ(box->Text(), QStringLiteral("bold plain\r\nsecond line"));
    // Only "bold" is bold, so the first Bold click has to make the whole selection bold, and the
    // second click has to clear it all.
    select(0, 10); // "bold plain": partly bold
    form->myBold->click();
    EXPECT_TRUE(box->SelBold());
    form->myBold->click();
    EXPECT_FALSE(box->SelBold());
    // One click each, on a selection that has none of these three styles yet.
    for (QPushButton *button : { form->myItalic, form->myUnderline, form->myStrike })
        button->click();
    EXPECT_TRUE(box->SelItalic());
    EXPECT_TRUE(box->SelUnderline());
    EXPECT_TRUE(box->SelStrikeThru());
    EXPECT_EQ(box->SelText(), QStringLiteral("bold plain")); // the selection stays
    EXPECT_TRUE(state.TextChanged); // formatting is an edit that gets saved
}

TEST_F(Formatting, SizeAlignmentAndBulletsGoThroughTheEditorsKeys)
{
    select(0, 4);
    // Bigger followed by Smaller must land back on exactly the same size.
    const double before = box->SelFontSize();
    form->myFontBigger->click();
    EXPECT_GT(box->SelFontSize(), before);
    form->MyFontSmaller->click();
    EXPECT_DOUBLE_EQ(box->SelFontSize(), before);

    // "bold plain" is 10 characters and "\r\n" adds 2, so position 12 is the first character of
    // "second".
    box->setSelStart(12); // in "second line"
    form->Jright->click();
    // The mask keeps only the horizontal bits, so any other alignment flags don't affect the
    // comparison.
    EXPECT_EQ(box->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    form->Jmiddle->click();
    EXPECT_EQ(box->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    form->Jleft->click();
    EXPECT_EQ(box->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    form->mBullet->click();
    EXPECT_NE(box->textCursor().currentList(), nullptr);
    // "bold plain", the block before this one, must not have been pulled into the list.
    EXPECT_EQ(box->textCursor().block().previous().textList(), nullptr); // only that paragraph
}

TEST_F(Formatting, ButtonsSitWhereTheBarPutsThemAndShowOnlyForRtf)
{
    // 15 twips a pixel: Bold at 0, Italic at 240 twips = 16 px, the clipboard's Cut at 4140 = 276 px.
    EXPECT_EQ(form->myBold->geometry(), QRect(0, 0, 17, 17));
    // 240 twips / 15 = 16 px.
    EXPECT_EQ(form->myItalic->x(), 16);
    EXPECT_EQ(form->mCutFrame->x(), 276);
    EXPECT_TRUE(form->myBold->isVisibleTo(form.get()));
    EXPECT_EQ(form->myBold->toolTip(), QStringLiteral("Bold (ctrl+alt+b)"));
    EXPECT_EQ(form->mBullet->text(), QString(QChar(183)));
}

TEST_F(Formatting, InsertTableAsksThreeTimesAndPutsAnEmptyTableAtTheCaret)
{
    box->setSelStart(4); // after "bold"
    // The answers are taken in order: 3 columns, then 2 rows, then a cell width of 1000.
    fake.desktop.inputBoxAnswers = { QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1000") };
    form->mTable->click();
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox:")),
        (QStringList { QStringLiteral("inputBox: Number of columns?"),
            QStringLiteral("inputBox: Number of rows?"), QStringLiteral("inputBox: Cell Width?") }));
    // Two rows of three empty cells after the paragraph break the table starts with; the empty
    // paragraph it ends with takes in the rest of the line, as a paste would.
    EXPECT_EQ(box->Text(), QStringLiteral("bold\r\n\t\t\r\n\t\t\r\n plain\r\nsecond line"));
    EXPECT_TRUE(state.TextChanged);
    // The form has to end up topmost after the prompts.
    EXPECT_TRUE(fake.windows.isTopmost(form.get()));

    // A refused answer ends the command with nothing inserted.
    for (const char *bad : { "0", "x", "99999999999" }) {
        const QString before = box->Text();
        fake.desktop.inputBoxAnswers = { QString::fromLatin1(bad) };
        form->mTable->click();
        EXPECT_EQ(box->Text(), before) << bad;
    }
    // Five columns are given, then the rows prompt is cancelled.
    fake.desktop.inputBoxAnswers = { QStringLiteral("5"), std::nullopt };
    const QString before = box->Text();
    form->mTable->click();
    // The text has to stay unchanged, so the five columns already answered insert nothing.
    EXPECT_EQ(box->Text(), before);
}

TEST_F(Formatting, TableCellsAndTextTypedAfterATableKeepTheSurroundingFontAlsoAfterReopening)
{
    struct Case
    {
        // Both notes use \fs28, which is in half-points, so the words are 14 pt.
        const char *font; // of the words the table goes after
        QByteArray note;
    };
    // In the note's default font, and in another one; both bigger than the editor's own.
    const Case cases[] = {
        { "DejaVu Serif", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 some words\\par}" },
        { "Nimbus Sans",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}{\\f1 Nimbus Sans;}}\\f1\\fs28 some "
            "words\\par}" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        openNote(c.note);
        ASSERT_EQ(shownFont(QStringLiteral("words")).family(), QString::fromLatin1(c.font));
        // "some words" is 10 characters, so position 10 is the end of its paragraph, where the
        // table goes.
        box->setSelStart(10); // after "some words"
        // 2 columns, 1 row, and a width of 1600.
        fake.desktop.inputBoxAnswers = { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1600") };
        form->mTable->click();
        // "after" lands in the paragraph that follows the table.
        QTest::keyClicks(box, QStringLiteral("after"));
        QTextTable *table = firstTable();
        ASSERT_NE(table, nullptr);
        // Only the second cell gets text; the first is left empty until after the reopen.
        box->setTextCursor(table->cellAt(0, 1).firstCursorPosition());
        QTest::keyClicks(box, QStringLiteral("cell"));
        // The empty first cell still shows as an empty field before the tab.
        ASSERT_EQ(box->Text(), QStringLiteral("some words\r\n\tcell\r\nafter"));

        auto expectSurroundingFont = [&] {
            const QFont around = shownFont(QStringLiteral("words"));
            EXPECT_EQ(around.family().toStdString(), c.font);
            EXPECT_DOUBLE_EQ(around.pointSizeF(), 14);
            for (const QString &word : { QStringLiteral("cell"), QStringLiteral("after") }) {
                const QFont shown = shownFont(word);
                EXPECT_EQ(shown.family().toStdString(), c.font) << word.toStdString();
                EXPECT_DOUBLE_EQ(shown.pointSizeF(), around.pointSizeF()) << word.toStdString();
            }
        };
        expectSurroundingFont();
        qint16 K = 15;
        // Saving and then loading round-trips the note through RTF, which is what the second check
        // covers.
        form->DoIsave(K);
        form->LoadData(0);
        box = form->rtfData;
        // This trace stays active to the end of the loop body, so failures below it are marked as
        // after reopening.
        SCOPED_TRACE("reopened");
        expectSurroundingFont();
        // A cell left empty takes typing in that font too.
        table = firstTable();
        ASSERT_NE(table, nullptr);
        // An empty cell has no fragment of its own, so typing into it shows which format the
        // cell's block carries after a reload.
        box->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        QTest::keyClicks(box, QStringLiteral("later"));
        const QFont later = shownFont(QStringLiteral("later"));
        EXPECT_EQ(later.family().toStdString(), c.font);
        EXPECT_DOUBLE_EQ(later.pointSizeF(), 14);
    }
}

TEST_F(Formatting, TextTypedAfterATableThatEndsTheNoteKeepsTheTablesFontAlsoAfterReopening)
{
    openNote("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 some words\\par"
             "\\trowd\\trgaph108\\trleft-100\\cellx1500\\pard\\intbl cell\\cell\\row}");
    ASSERT_EQ(box->Text(), QStringLiteral("some words\r\ncell\r\n"));
    // TextLength() puts the caret after the table, at the very end of the note.
    box->setSelStart(box->TextLength());
    QTest::keyClicks(box, QStringLiteral("after"));
    // The first pass checks the typed text, then saves and reloads. The second pass checks the
    // reopened text, then saves and reloads once more.
    for (int reopened = 0; reopened < 2; ++reopened) {
        SCOPED_TRACE(reopened ? "reopened" : "typed");
        const QFont shown = shownFont(QStringLiteral("after"));
        EXPECT_EQ(shown.family().toStdString(), "DejaVu Serif");
        EXPECT_DOUBLE_EQ(shown.pointSizeF(), 14);
        qint16 K = 15;
        form->DoIsave(K);
        form->LoadData(0);
        box = form->rtfData;
    }
}

TEST_F(Formatting, CsvCellsShowInTheSurroundingFontWithNoWordBrokenWhereThePageAllows)
{
    const QByteArray note = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 some words\\par}";
    openNote(note);
    const QString path = folder.filePath(QStringLiteral("list.csv"));
    const QByteArray shortFields = "name,qty\r\nitem1987,12\r\n";
    const QByteArray longNote
        = "name,amount,note\r\n"
          "item1987,\"1,5\",\"He said \"\"hi\"\" to everybody in the warehouse team\"\r\n";
    const QString longNoteText
        = QStringLiteral("name\tamount\tnote\r\n"
                         "item1987\t1,5\tHe said \"hi\" to everybody in the warehouse team\r\n");

    struct Case
    {
        const char *name;
        QByteArray csv;
        QString cells; // as Text() reads them
        int pagePixels;
        bool oneLineEach; // every cell's text on one line
    };
    const Case cases[] = {
        { "short fields", shortFields, QStringLiteral("name\tqty\r\nitem1987\t12\r\n"), 1200, true },
        { "a long note on a wide page", longNote, longNoteText, 1200, true },
        { "a long note on a narrow page", longNote, longNoteText, 260, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(c.csv);
        csv.close();
        // Each case starts again from the plain note, so firstTable finds this case's table and
        // not the last one.
        box->setTextRTF(note);
        // The margin is given in twips at 15 per pixel, so 260 px becomes 3900.
        box->setRightMargin(c.pagePixels * 15);
        box->setSelStart(10);
        fake.desktop.fileDialogAnswers = { path };
        // The separator prompt is answered with a comma, which is what the expected cells split
        // on.
        fake.desktop.inputBoxAnswers = { QStringLiteral(",") };
        form->mnuInsertCSV_Click();
        ASSERT_EQ(box->Text(), QStringLiteral("some words\r\n") + c.cells);

        QTextTable *table = firstTable();
        ASSERT_NE(table, nullptr);
        // Asking for the size lays the document out, so lineCount() is valid below.
        box->document()->size(); // lays the whole document out
        int lines = 0;
        for (int r = 0; r < table->rows(); ++r) {
            for (int col = 0; col < table->columns(); ++col) {
                // Only each cell's first block is measured.
                const QTextBlock block = table->cellAt(r, col).firstCursorPosition().block();
                const QTextLayout &layout = *block.layout();
                lines += layout.lineCount();
                if (c.oneLineEach) {
                    EXPECT_LE(layout.lineCount(), 1) << block.text().toStdString();
                }
                // Every wrapped line must start just after a space, so no word is split across
                // lines.
                for (int i = 1; i < layout.lineCount(); ++i) {
                    const int start = layout.lineAt(i).textStart();
                    EXPECT_EQ(block.text().at(start - 1), u' ')
                        << "broken at " << start << " in " << block.text().toStdString();
                }
                // An empty cell has no fragment, so the surrounding "some" is checked in its
                // place.
                const QFont shown = shownFont(block.text().isEmpty() ? QStringLiteral("some") : block.text());
                EXPECT_EQ(shown.family().toStdString(), "DejaVu Serif");
                EXPECT_DOUBLE_EQ(shown.pointSizeF(), 14);
            }
        }
        if (!c.oneLineEach) {
            // The table has 2 rows of 3 cells, so the count is at least 6; more than 6 means at
            // least one cell wrapped.
            EXPECT_GT(lines, 6); // the long note did have to wrap
        }
    }
}

TEST_F(Formatting, EverySizeTheFontDialogOffersIsTheSizeApplied)
{
    // The sizes the toolkit's font dialog lists for the face it opens on.
    QFont start(QStringLiteral("DejaVu Serif"));
    start.setPointSize(12);
    QFontDialog dialog(start);
    QStringList offered;
    // The size list is recognised as the list view that contains both "12" and "72"; if several
    // match, the last one wins.
    for (const QListView *list : dialog.findChildren<QListView *>()) {
        QStringList entries;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            entries << list->model()->index(row, 0).data().toString();
        if (entries.contains(QStringLiteral("12")) && entries.contains(QStringLiteral("72")))
            offered = entries;
    }
    // "6" is checked so that the test fails visibly if no size list was found.
    ASSERT_TRUE(offered.contains(QStringLiteral("6"))) << offered.join(u' ').toStdString();

    // 100 is not in the dialog's list, so it stands for a size typed by hand.
    offered << QStringLiteral("100"); // a size typed into the dialog's field
    // For every entry, one font answer is queued and one selector click consumes it.
    select(0, 4);
    for (const QString &entry : offered) {
        QFont chosen = start;
        chosen.setPointSize(entry.toInt());
        fake.desktop.fontDialogAnswers = { chosen };
        form->MyFontSelector->click();
        EXPECT_DOUBLE_EQ(box->SelFontSize(), entry.toInt()) << "offered " << entry.toStdString();
    }
}

TEST_F(Formatting, ColourAndFontDialogsChangeTheSelectionAndCancelChangesNothing)
{
    select(0, 4);
    fake.desktop.colorDialogAnswers = { QColor(200, 0, 0) };
    form->myColorSelector->click();
    // SelColor() gives the colour as one integer with red in the low byte, so (200, 0, 0) reads as
    // 200.
    EXPECT_EQ(box->SelColor(), 200);
    fake.desktop.colorDialogAnswers = { std::nullopt };
    // Ctrl+Alt+C opens the colour dialog, and the queued std::nullopt answers it as Cancel.
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    // The dialog opens on the selection's colour, not on white.
    EXPECT_EQ(fake.desktop.lastColorDialogStart, QColor(200, 0, 0));
    EXPECT_EQ(box->SelColor(), 200); // Cancel is not black
    EXPECT_EQ(box->SelText(), QStringLiteral("bold")); // and the key typed nothing

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(11);
    chosen.setWeight(QFont::DemiBold); // semibold is not bold
    chosen.setItalic(true);
    fake.desktop.fontDialogAnswers = { chosen };
    form->MyFontSelector->click();
    // The fake records the font the dialog was opened on.
    EXPECT_EQ(fake.desktop.lastFontDialogStart.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(fake.desktop.lastFontDialogStart.pointSize(), 12);
    EXPECT_EQ(box->SelFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(box->SelFontSize(), 11);
    EXPECT_TRUE(box->SelItalic());
    // DemiBold has to come out as not bold.
    EXPECT_FALSE(box->SelBold());

    fake.desktop.fontDialogAnswers = { std::nullopt };
    // Ctrl+Alt+F opens the font dialog, and this time it is cancelled, so the font chosen before
    // has to stay.
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(box->SelFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(box->SelFontSize(), 11);
}
