// rtfData loading a large RTF note: the top goes in at once and the rest from the event loop, and
// nobody outside ever sees the note half there.
#include "documents/Rtf.h"
#include "documents/ui/DocumentBridge.h"
#include "documents/ui/RichTextBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using quillet::RichTextBox;

namespace {

// A note of some 600 KB of text: formatted runs, bullet and numbered lists, a link and a table
// every 300 paragraphs. `seed` varies the words, so that two notes differ everywhere.
QByteArray largeNote(int seed)
{
    // RTF header with two fonts and a colour table whose index 1 is the red that \cf1 refers to;
    // the opening brace is closed by the one appended at the end.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                     "{\\colortbl;\\red192\\green0\\blue0;}\n";
    // 6000 paragraphs laid out by index: i % 300 == 299 gives a table (20 tables in all), i % 40
    // of 0 to 2 a bullet item, 3 or 4 a numbered step, otherwise i % 97 == 0 a link, and
    // everything else a plain formatted paragraph.
    for (int i = 0; i < 6000; ++i) {
        // The seed shifts every paragraph's number, so notes 1 and 2 differ in each paragraph: for
        // example, i = 3 gives 22 for seed 1 and 23 for seed 2.
        const QByteArray n = QByteArray::number(i * 7 + seed);
        if (i % 300 == 299) {
            // Three rows of two cells, with right edges at 2000 and 4000 twips; each row is closed
            // by \row.
            for (int r = 0; r < 3; ++r) {
                rtf += "\\trowd\\trgaph108\\cellx2000\\cellx4000\n";
                rtf += "\\pard\\intbl cell " + n + "\\cell \\pard\\intbl {\\b row} " + QByteArray::number(r)
                    + "\\cell \\row\n";
            }
            // Resets paragraph properties so the paragraph after the table is not read as a table
            // paragraph.
            rtf += "\\pard\n";
        } else if (i % 40 < 3) {
            rtf += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 item " + n
                + "\\par\n";
        } else if (i % 40 < 5) {
            // Numbers the two steps of each block of 40: i % 40 == 3 gives "1." and i % 40 == 4
            // gives "2.".
            rtf += "{\\pntext " + QByteArray::number(i % 40 - 2)
                + ".\\tab}{\\*\\pn\\pnlvlbody\\pndec}\\fi-360\\li720 step " + n + "\\par\n";
        } else if (i % 97 == 0) {
            // A HYPERLINK field whose visible text is "the page".
            rtf += "\\pard see {\\field{\\*\\fldinst HYPERLINK \"https://example.org/" + n
                + "\"}{\\fldrslt the page}} for more\\par\n";
        } else {
            // Every fifth plain paragraph uses font 1 and the rest font 0, so the note mixes fonts
            // as well as bold, italic and colour runs.
            rtf += "\\pard\\f" + QByteArray::number(i % 5 == 0 ? 1 : 0) + " paragraph " + n
                + " with {\\b bold} and {\\i italic} and {\\cf1 red caf\\'e9} words, written out to make a "
                  "line"
                  " of ordinary length in a note\\par\n";
        }
    }
    return rtf + "}";
}

// A 12 x 12 PNG picture.
constexpr const char TinyPicture[]
    = "{\\pict\\pngblip\\picw12\\pich12\\picwgoal240\\pichgoal240 "
      "89504e470d0a1a0a0000000d494844520000000c0000000c0802000000d917cbb0000000e04944415478da15d0511540"
      "5104445121841042082184104288134208218479f7f9de6b1822820a26b810420a25b48030c20a278828aa98e24a28a9"
      "94d20aca28ab9c3e64a861861b61a451461b1863ac71f690a38e39ee84934e39ede08cb3cef943810616781041061574"
      "4030c106170f259a58e249249954d209c9249b5c3e5468618517516451451714536c71f550a38d35de44934d35ddd04c"
      "b3cdf5437fd957e51dface784b5ec403ff0c2cdc7b990c3ad8e0430c39d4d0f3931976b87968d1c5165f62c9a596de3f"
      "64965d6e1f3af4b0c38f38f2a8a3ef5f33c71e777c5938d5c1455d2cf90000000049454e44ae426082}";

// What the note reads as when filled in one go, which a progressive fill has to match exactly.
struct Expected
{
    // The plain text of the parsed model, which Text() has to return.
    QString text;
    // RTF written back after a round trip through a QTextDocument, so it can be compared directly
    // with TextRTF().
    QByteArray rtf;
};

// Parses the note, fills an off-screen document in one step, then reads that document back into
// RTF; the result is what a box that filled progressively must produce.
Expected expectedFor(const QByteArray &note)
{
    const quillet::rich::Document model = quillet::rich::readRtf(note);
    QTextDocument staging;
    quillet::fillDocument(staging, model);
    return { quillet::rich::plainText(model), quillet::rich::writeRtf(quillet::readDocument(staging)) };
}

class ProgressiveLoad : public ::testing::Test
{
protected:
    // Runs once per suite before its tests, so the two large notes are built and parsed once
    // instead of in every test.
    static void SetUpTestSuite()
    {
        notes[0] = largeNote(1);
        notes[1] = largeNote(2);
        expected[0] = expectedFor(notes[0]);
        expected[1] = expectedFor(notes[1]);
    }

    // Writes note 0 or 1 into this test's temporary directory as note0.rtf or note1.rtf,
    // overwriting any earlier copy. EXPECT is used rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    QString write(int which)
    {
        const QString path = dir.filePath(QStringLiteral("note%1.rtf").arg(which));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes[which]);
        return path;
    }

    // Lets the event loop run the fill to its end, checking between steps what the user sees:
    // the caret where the load put it, no Change, nothing to undo, a note that only grows.
    // Returns the number of steps.
    int runFill(const QSignalSpy &changes, int caret = 0)
    {
        // The 100000-step cap stops a fill that never ends from hanging the test; the check after
        // the loop then reports it.
        int steps = 0;
        // Taken before the first turn of the event loop, so the first step is also checked for
        // shrinking.
        int characters = box.document()->characterCount();
        while (box.isFilling() && steps < 100000) {
            QCoreApplication::processEvents();
            ++steps;
            // The caret must stay exactly where the load left it, which is 0 unless the caller
            // says otherwise.
            EXPECT_EQ(box.textCursor().position(), caret);
            EXPECT_EQ(changes.count(), 0);
            EXPECT_FALSE(box.document()->isUndoAvailable());
            EXPECT_GE(box.document()->characterCount(), characters);
            characters = box.document()->characterCount();
        }
        EXPECT_FALSE(box.isFilling());
        return steps;
    }

    // Shared by every test in the suite and filled in SetUpTestSuite.
    static inline QByteArray notes[2];
    static inline Expected expected[2];
    // Declared before the box, so the box is destroyed first and the directory holding its file
    // outlives it.
    QTemporaryDir dir;
    RichTextBox box;
};

struct ReadCase
{
    const char *name;
    bool runEventLoop; // else read at once, which completes the fill
};

// Lets gtest print a case by its name.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadAfterLoad : public ProgressiveLoad, public ::testing::WithParamInterface<ReadCase>
{ };

TEST_P(ReadAfterLoad, TheWholeNoteIsThereWithoutChangeOrUndo)
{
    const QString path = write(0);
    QSignalSpy changes(&box, &RichTextBox::Change);
    // Here 0 is passed for RTF files, and 1 is passed for the text file further down.
    ASSERT_TRUE(box.LoadFile(path, 0));
    // Otherwise this note is too small to test anything here.
    ASSERT_TRUE(box.isFilling());
    // The part filled at once must be under a quarter of the note, so most of it has to arrive
    // from the event loop.
    ASSERT_LT(box.document()->characterCount(), expected[0].text.size() / 4);
    if (GetParam().runEventLoop) {
        // More than one step shows the fill was spread over several turns of the event loop.
        EXPECT_GT(runFill(changes), 1);
    }

    // In the AtOnce case this is the first read, and it completes the fill; isFilling is checked
    // only afterwards.
    EXPECT_EQ(box.Text(), expected[0].text);
    EXPECT_FALSE(box.isFilling());
    EXPECT_EQ(box.TextLength(), expected[0].text.size());
    EXPECT_EQ(box.TextRTF(), expected[0].rtf);
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(box.document()->isUndoAvailable());
    EXPECT_FALSE(box.document()->isModified());
}

// Uses the case name as the test-name suffix, giving Reads/ReadAfterLoad.<test>/AtOnce and
// /AfterTheEventLoop.
INSTANTIATE_TEST_SUITE_P(Reads, ReadAfterLoad,
    ::testing::Values(ReadCase { "AtOnce", false }, ReadCase { "AfterTheEventLoop", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgressiveLoad, MembersThatReadPositionsOrContentCompleteTheFillFirst)
{
    const QString path = write(0);
    // The last "paragraph" lies near the end of the note, well beyond the part filled at once.
    const qsizetype lastWord = expected[0].text.lastIndexOf(QStringLiteral("paragraph"));
    ASSERT_GT(lastWord, 0);
    // Each of these needs the end of the note, which is not in yet right after LoadFile.
    struct Member
    {
        const char *name;
        std::function<void()> use;
    };
    const Member members[] = {
        { "TextLength", [&] { EXPECT_EQ(box.TextLength(), expected[0].text.size()); } },
        { "Find",
            [&] {
                // Searching from lastWord returns lastWord itself, so a match at the start
                // position counts.
                EXPECT_EQ(box.Find(QStringLiteral("paragraph"), static_cast<qint32>(lastWord)), lastWord);
            } },
        { "setSelStart",
            [&] {
                box.setSelStart(static_cast<qint32>(expected[0].text.size()));
                EXPECT_EQ(box.SelStart(), expected[0].text.size());
            } },
        { "toQtPosition", [&] { EXPECT_GT(box.toQtPosition(static_cast<qint32>(lastWord)), 0); } },
    };
    for (const Member &member : members) {
        // Each member gets a fresh load, so a fill is pending again before it is used.
        ASSERT_TRUE(box.LoadFile(path, 0));
        ASSERT_TRUE(box.isFilling());
        member.use();
        // The member's name is added to the failure message to show which member failed.
        EXPECT_FALSE(box.isFilling()) << member.name;
        EXPECT_EQ(box.Text(), expected[0].text) << member.name;
    }
}

TEST_F(ProgressiveLoad, ALoadWhileAFillIsPendingReplacesIt)
{
    QSignalSpy changes(&box, &RichTextBox::Change);
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    // The second load arrives while note 0 is still filling; only note 1 may end up shown.
    ASSERT_TRUE(box.LoadFile(write(1), 0));
    runFill(changes);
    EXPECT_EQ(box.Text(), expected[1].text);
    EXPECT_EQ(box.TextRTF(), expected[1].rtf);

    // A text file in its place: nothing of the note comes after it.
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    const QString textPath = dir.filePath(QStringLiteral("short.txt"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("short\r\nnote");
    text.close();
    // The text file is loaded with 1, and it fills at once.
    ASSERT_TRUE(box.LoadFile(textPath, 1));
    EXPECT_FALSE(box.isFilling());
    // Ten turns give any leftover fill step from note 0 the chance to overwrite the text; none may
    // do so.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(box.Text(), QStringLiteral("short\r\nnote"));
    // The spy has counted since before the first load, so all four loads together raised no
    // Change.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(box.document()->isUndoAvailable());
}

TEST_F(ProgressiveLoad, AFailedLoadKeepsThePendingNoteComplete)
{
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    QString error;
    // The load fails on the missing file with an error message, and the pending fill is completed
    // rather than dropped.
    EXPECT_FALSE(box.LoadFile(dir.filePath(QStringLiteral("missing.rtf")), 0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(box.isFilling());
    EXPECT_EQ(box.Text(), expected[0].text);
}

TEST_F(ProgressiveLoad, AKeystrokeDuringTheFillEditsTheCompleteNoteAndUndoes)
{
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    QSignalSpy changes(&box, &RichTextBox::Change);
    // The keystroke first completes the fill, then inserts at the caret, which is 0, so "x" starts
    // the whole note.
    QTest::keyClicks(&box, QStringLiteral("x"));
    EXPECT_FALSE(box.isFilling());
    EXPECT_EQ(box.Text(), QStringLiteral("x") + expected[0].text);
    EXPECT_EQ(box.SelStart(), 1);
    // The spy is created after the load, so the one Change it sees is the keystroke's.
    EXPECT_EQ(changes.count(), 1);
    // Exactly one step to undo: the keystroke, not the fill.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), expected[0].text);
    EXPECT_FALSE(box.document()->isUndoAvailable());
}

TEST_F(ProgressiveLoad, EditingAfterTheFillWorks)
{
    QSignalSpy changes(&box, &RichTextBox::Change);
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    runFill(changes);
    // With the caret at the text length, setSelText appends.
    const auto end = static_cast<qint32>(expected[0].text.size());
    box.setSelStart(end);
    box.setSelText(QStringLiteral(" the end"));
    box.setSelStart(0);
    box.setSelLength(9);
    box.setSelBold(true);
    // Two changes: the inserted text and the bolding; moving the selection raises none.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(box.Text(), expected[0].text + QStringLiteral(" the end"));
    EXPECT_TRUE(box.SelBold());
    // A new box read from TextRTF shows that the appended text and the bold on the first 9
    // characters survive RTF.
    RichTextBox again;
    again.setTextRTF(box.TextRTF());
    EXPECT_EQ(again.Text(), box.Text());
    again.setSelLength(9);
    EXPECT_TRUE(again.SelBold());
}

TEST_F(ProgressiveLoad, SetTextRtfFillsTheSameWayButIsAChange)
{
    QSignalSpy changes(&box, &RichTextBox::Change);
    box.setTextRTF(notes[1]);
    EXPECT_TRUE(box.isFilling());
    // Unlike LoadFile, setTextRTF raises one Change; the spy is cleared so runFill can require
    // zero during the steps.
    EXPECT_EQ(changes.count(), 1);
    changes.clear();
    runFill(changes);
    EXPECT_EQ(box.TextRTF(), expected[1].rtf);
    EXPECT_FALSE(box.document()->isUndoAvailable());
}

TEST_F(ProgressiveLoad, CaretSelectionAndScrollPositionSurviveTheWholeNoteReplacingItsTop)
{
    // Showing the sized widget lays the text out, which gives the scroll bar its range.
    box.resize(600, 400);
    box.show();
    QSignalSpy changes(&box, &RichTextBox::Change);
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    // The document shown during the fill; when the fill ends the box shows a different one, as
    // checked below.
    const QTextDocument *shown = box.document();
    // The default-font property has to carry over to the document that replaces this one.
    const QVariant defaultFont = shown->property(quillet::DefaultFontProperty);
    ASSERT_FALSE(defaultFont.toString().isEmpty());

    // Both well inside the part already shown, so setting them does not complete the fill.
    const qint32 start = 5000;
    const qint32 length = 40;
    box.setSelStart(start);
    box.setSelLength(length);
    EXPECT_TRUE(box.isFilling());
    // Scrolled away from the caret, which the swap must not scroll back to.
    QScrollBar *bar = box.verticalScrollBar();
    // A range over 2000 makes the middle position far from the caret, so any scroll back to the
    // caret would change the value.
    ASSERT_GT(bar->maximum(), 2000);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    // Qt positions of the selection, compared after the swap to the same Qt positions in the whole
    // note.
    const int anchor = box.textCursor().anchor();
    const int position = box.textCursor().position();

    int steps = 0;
    while (box.isFilling() && steps < 100000) {
        QCoreApplication::processEvents();
        ++steps;
    }
    ASSERT_FALSE(box.isFilling());
    EXPECT_NE(box.document(), shown);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(box.textCursor().anchor(), anchor);
    EXPECT_EQ(box.textCursor().position(), position);
    EXPECT_EQ(box.SelStart(), start);
    EXPECT_EQ(box.SelLength(), length);
    EXPECT_EQ(box.SelText(), expected[0].text.mid(start, length));
    EXPECT_EQ(box.Text(), expected[0].text);
    EXPECT_EQ(box.document()->property(quillet::DefaultFontProperty), defaultFont);
    EXPECT_EQ(box.document()->defaultFont(), box.font());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(box.document()->isUndoAvailable());
    EXPECT_FALSE(box.document()->isModified());

    // The document shown now raises Change and undoes, like any.
    QTest::keyClicks(&box, QStringLiteral("y"));
    EXPECT_EQ(changes.count(), 1);
    // Typing replaces the 40 selected characters with "y", so the caret lands at start + 1.
    EXPECT_EQ(box.SelStart(), start + 1);
    EXPECT_TRUE(box.document()->isUndoAvailable());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), expected[0].text);
    EXPECT_FALSE(box.document()->isUndoAvailable());
}

TEST_F(ProgressiveLoad, ASelectionInThePartShownIsTheSameStretchOfTheWholeNote)
{
    // Across the first table, whose cells end in TABs and whose rows in CR LF.
    const qsizetype table = expected[0].text.indexOf(QStringLiteral("cell "));
    ASSERT_GT(table, 0);
    const auto start = static_cast<qint32>(table - 30);
    const qint32 length = 200;
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    box.setSelStart(start);
    box.setSelLength(length);
    EXPECT_TRUE(box.isFilling());
    // Reading SelText completes the fill, as the next check shows, and it matches the same stretch
    // of the whole note.
    EXPECT_EQ(box.SelText(), expected[0].text.mid(start, length));
    EXPECT_FALSE(box.isFilling());

    // A selection reaching past the part shown has to wait for the rest.
    ASSERT_TRUE(box.LoadFile(write(0), 0));
    ASSERT_TRUE(box.isFilling());
    box.setSelStart(start);
    EXPECT_TRUE(box.isFilling());
    // Ending in a paragraph: Qt widens a selection that ends inside a table to the whole table.
    const auto far = static_cast<qint32>(expected[0].text.lastIndexOf(QStringLiteral("paragraph")) - start);
    box.setSelLength(far);
    // A length reaching past the part shown completes the fill before it is applied.
    EXPECT_FALSE(box.isFilling());
    EXPECT_EQ(box.SelStart(), start);
    EXPECT_EQ(box.SelLength(), far);
}

TEST_F(ProgressiveLoad, PicturesAfterThePartShownHaveTheirResources)
{
    // A 12 x 12 PNG at the very end of the note.
    QByteArray note = notes[0];
    // Inserted before the final brace, so the picture paragraph is the last thing inside the RTF
    // group.
    note.insert(note.size() - 1, QByteArray("\\pard a picture: ") + TinyPicture + "\\par\n");
    const Expected wanted = expectedFor(note);
    ASSERT_TRUE(wanted.rtf.contains("pngblip"));
    const QString path = dir.filePath(QStringLiteral("picture.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(note);
    file.close();
    ASSERT_TRUE(box.LoadFile(path, 0));
    ASSERT_TRUE(box.isFilling());
    // U+FFFC stands for the picture in Text(); reading Text() also completes the fill.
    EXPECT_TRUE(box.Text().endsWith(QStringLiteral("a picture: \uFFFC")));
    EXPECT_FALSE(box.isFilling());
    const QTextDocument *doc = box.document();
    QString name;
    // Walks back from the last block because the picture is at the end; the loop stops once a name
    // is found.
    for (QTextBlock block = doc->lastBlock(); block.isValid() && name.isEmpty(); block = block.previous()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                name = it.fragment().charFormat().toImageFormat().name();
        }
    }
    ASSERT_FALSE(name.isEmpty());
    // The image is looked up by its format's name; a 12 x 12 result shows the resource was
    // registered in the document now shown.
    const QImage picture = doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    EXPECT_EQ(picture.size(), QSize(12, 12));
    EXPECT_EQ(box.TextRTF(), wanted.rtf);
}

} // namespace
