// rtfData with tables and pictures: Text, the position mapping, selection, Find and editing.
#include "documents/ui/RichTextBox.h"

#include "documents/Rtf.h"
#include "documents/ui/DocumentBridge.h"

#include "RichModelSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string_view>

using namespace samples;
using quillet::RichTextBox;

namespace {

bool endsABlock(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

class BoxStructures : public ::testing::TestWithParam<Sample>
{ };

TEST_P(BoxStructures, TextAndPositionsAgree)
{
    const Sample &sample = GetParam();
    RichTextBox box;
    quillet::fillDocument(*box.document(), sample.model);
    const QString text = box.Text();
    EXPECT_EQ(text, sample.text);
    ASSERT_EQ(box.TextLength(), text.size());

    const QTextDocument &document = *box.document();
    const int qtEnd = document.characterCount() - 1;
    int previous = 0;
    for (int qt = 0; qt <= qtEnd; ++qt) {
        const int position = box.fromQtPosition(qt);
        ASSERT_GE(position, previous) << "qt " << qt;
        ASSERT_LE(position, text.size()) << "qt " << qt;
        previous = position;
        const QTextBlock block = document.findBlock(qt);
        // The blocks kept only for a table have no text: their one position is the next one's.
        if (quillet::isTableGlue(block)) {
            EXPECT_EQ(position, box.fromQtPosition(qt + 1)) << "qt " << qt;
            continue;
        }
        EXPECT_EQ(box.toQtPosition(position), qt) << "qt " << qt;
        if (qt == qtEnd)
            continue;
        const QChar atQt = document.characterAt(qt);
        if (!endsABlock(atQt)) {
            EXPECT_EQ(text.at(position), atQt) << "qt " << qt;
        } else {
            // A block end is CR LF or, between cells of a row, TAB.
            const bool tab = text.mid(position, 1) == QStringLiteral("\t");
            EXPECT_TRUE(tab || text.mid(position, 2) == QStringLiteral("\r\n")) << "qt " << qt;
            EXPECT_EQ(box.fromQtPosition(qt + 1), position + (tab ? 1 : 2)) << "qt " << qt;
        }
    }
    EXPECT_EQ(box.fromQtPosition(qtEnd), text.size());
    EXPECT_EQ(box.toQtPosition(text.size() + 5), qtEnd);
}

TEST_P(BoxStructures, SelTextIsTheSelectedStretchOfText)
{
    const Sample &sample = GetParam();
    RichTextBox box;
    quillet::fillDocument(*box.document(), sample.model);
    const QString text = box.Text();
    // Selections that start and end anywhere: Qt widens some of them to whole cells or tables,
    // and whatever it selects reads as that stretch of Text().
    for (int start = 0; start <= text.size(); start += 3) {
        for (int length : { 0, 1, 4, 9, 1000 }) {
            box.setSelStart(start);
            box.setSelLength(length);
            EXPECT_EQ(box.SelText(), text.mid(box.SelStart(), box.SelLength()))
                << "start " << start << " length " << length;
        }
    }
}

TEST_P(BoxStructures, TextRtfRoundTripKeepsWhatRtfCanHold)
{
    const Sample &sample = GetParam();
    RichTextBox box;
    quillet::fillDocument(*box.document(), sample.model);
    RichTextBox other;
    other.setText(QStringLiteral("replaced"));
    other.setTextRTF(box.TextRTF());
    // RTF has no way to keep two tables apart when nothing stands between them: they come back
    // as one. Everything else comes back as it was.
    const rich::Document throughRtf = rich::readRtf(rich::writeRtf(sample.model));
    EXPECT_TRUE(quillet::readDocument(*other.document()) == throughRtf);
    if (std::string_view(sample.name) != "TablesAtTheEdges") {
        EXPECT_TRUE(throughRtf == sample.model);
        EXPECT_EQ(other.Text(), sample.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, BoxStructures, ::testing::ValuesIn(structureSamples()),
    [](const ::testing::TestParamInfo<Sample> &info) { return std::string(info.param.name); });

class BoxTable : public ::testing::Test
{
protected:
    void SetUp() override { quillet::fillDocument(*box.document(), tableBetweenParagraphs()); }
    RichTextBox box;
    // "before\r\na\tb\tc\r\nline one\r\nline two\twide\r\nafter"
};

TEST_F(BoxTable, SelectionInsideACell)
{
    box.setSelStart(15); // "line one"
    box.setSelLength(4);
    EXPECT_EQ(box.SelStart(), 15);
    EXPECT_EQ(box.SelLength(), 4);
    EXPECT_EQ(box.SelText(), QStringLiteral("line"));
    EXPECT_EQ(box.textCursor().currentTable()->cellAt(box.textCursor()).row(), 1);
}

TEST_F(BoxTable, FindRunsAcrossCellsAndRows)
{
    // Qt widens a selection over several cells to whole cells, so only the position is exact.
    EXPECT_EQ(box.Find(QStringLiteral("B\tC"), 0), 10);
    EXPECT_EQ(box.Find(QStringLiteral("c\r\nline"), 0), 12);
    EXPECT_EQ(box.Find(QStringLiteral("two\twide\nafter"), 0), 30);
    // A selection leaving a table takes in the whole table.
    EXPECT_LE(box.SelStart(), 30);
    EXPECT_GE(box.SelStart() + box.SelLength(), 45);
    EXPECT_EQ(box.Find(QStringLiteral("after"), 0), 40);
    EXPECT_EQ(box.SelText(), QStringLiteral("after"));
    // Past the "a" of the first cell, the next is in the paragraph after the table.
    EXPECT_EQ(box.Find(QStringLiteral("a"), 9), 40);
}

TEST_F(BoxTable, TypingInACellKeepsTheTableAndItsCoordinates)
{
    box.setSelStart(11); // just after "b"
    QTest::keyClicks(&box, QStringLiteral("XY"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("Z"));
    EXPECT_EQ(box.Text(), QStringLiteral("before\r\na\tbXY\r\nZ\tc\r\nline one\r\nline two\twide\r\nafter"));
    EXPECT_EQ(box.SelStart(), 16);

    rich::Document expected = tableBetweenParagraphs();
    auto &cell = expected.paragraphs[1].table[0].cells[1].paragraphs;
    cell[0].runs[0].text = QStringLiteral("bXY");
    cell.push_back(para({ run(QStringLiteral("Z"), bold()) }));
    EXPECT_TRUE(quillet::readDocument(*box.document()) == expected);
}

TEST_F(BoxTable, SaveAsTextWritesTheTableAsTabsAndLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    quillet::fillDocument(*box.document(),
        doc({ para({ run(QStringLiteral("pic ")), png() }),
            table({ row({ cell(500, { text(QStringLiteral("1")) }),
                cell(900, { text(QStringLiteral("2")) }) }) }) }));
    ASSERT_TRUE(box.SaveFile(path, 1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No picture character, which would also have forced the file into UTF-8.
    EXPECT_EQ(file.readAll(), QByteArray("pic \r\n1\t2\r\n"));
}

TEST(BoxFiles, ANoteWithTablesListsAndPicturesIsEditedAndSavedWithoutLoss)
{
    rich::Document note = tableBetweenParagraphs();
    note.paragraphs.push_back(text(QStringLiteral("item"), listItem(rich::ListKind::Bullet)));
    note.paragraphs.push_back(para({ run(QStringLiteral("see ")), png(720, 360),
        run(QStringLiteral("here"), {}, QStringLiteral("https://example.com/")) }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.rtf"));
    {
        RichTextBox box;
        quillet::fillDocument(*box.document(), note);
        ASSERT_TRUE(box.SaveFile(path, 0));
    }
    {
        RichTextBox box;
        ASSERT_TRUE(box.LoadFile(path, 0));
        ASSERT_TRUE(quillet::readDocument(*box.document()) == note);
        box.setSelStart(34); // "wide", the spanning cell of the second row
        box.setSelLength(4);
        ASSERT_EQ(box.SelText(), QStringLiteral("wide"));
        box.setSelText(QStringLiteral("narrow"));
        ASSERT_TRUE(box.SaveFile(path, 0));
    }
    RichTextBox box;
    ASSERT_TRUE(box.LoadFile(path, 0));
    note.paragraphs[1].table[1].cells[1].paragraphs[0].runs[0].text = QStringLiteral("narrow");
    EXPECT_TRUE(quillet::readDocument(*box.document()) == note);
}

TEST(BoxPictures, APastedPictureShowsInTheOtherBox)
{
    RichTextBox source;
    quillet::fillDocument(*source.document(), doc({ para({ run(QStringLiteral("x")), png() }) }));
    source.selectAll();
    RichTextBox target;
    target.textCursor().insertFragment(QTextDocumentFragment(source.textCursor()));
    QString name;
    for (auto it = target.document()->firstBlock().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            name = it.fragment().charFormat().toImageFormat().name();
    }
    ASSERT_FALSE(name.isEmpty());
    const QImage shown
        = target.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(4, 3));
    EXPECT_EQ(target.Text(), QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(target.TextLength(), 2);
}

} // namespace
