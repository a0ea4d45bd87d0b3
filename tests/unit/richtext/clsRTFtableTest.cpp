// Table markup: boundaries, centring, contents, and what reshaping does to the cells.
#include "richtext/clsRTFtable.h"

#include "documents/RichDocument.h"
#include "documents/Rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quillet;

TEST(RtfTable, TwoEmptyColumnsOneRowAsWritten)
{
    clsRTFtable table;
    // A negative xLeft goes into \trleft as it stands, and every cell edge is counted from it. No
    // width was set here, so each column is 1600 twips wide: the first edge is -100 + 1600 = 1500
    // and the second is 1500 + 1600 = 3100.
    table.xLeft = -100;
    table.setColumns(2);
    table.setRows(1);
    EXPECT_EQ(table.TableText(),
        QByteArray(
            "\\par \\trowd\\trgaph108\\trleft-100\\cellx1500\\cellx3100\\pard\\intbl \\cell \\cell\\row\r\n"
            "\\pard\r\n\\par\r\n"));
}

// Here xLeft is left at its default, which writes \trleft36. Each \cellx is a running sum from
// that edge: 36 + 1000 = 1036, then 1036 + 2000 = 3036, then 3036 + 500 = 3536.
TEST(RtfTable, BoundariesCentringAndContents)
{
    clsRTFtable table;
    table.setColumns(3);
    table.setRows(2);
    table.Column(1).xWidth = 1000;
    table.Column(2).xWidth = 2000;
    table.Column(3).xWidth = 500;
    // Centring adds \trqc to the row header. It comes before \trgaph, as the prefix below expects.
    table.isCentered = true;
    table.Cell(1, 1).Contents = 42;
    table.Cell(2, 3).Contents = QStringLiteral("a {b} c\\d é");
    const QByteArray text = table.TableText();
    EXPECT_TRUE(text.startsWith("\\par \\trowd\\trqc\\trgaph108\\trleft36\\cellx1036\\cellx3036\\cellx3536"));
    EXPECT_TRUE(text.contains("\\intbl 42\\cell"));
    EXPECT_TRUE(text.contains(" a \\{b\\} c\\\\d \\u233?\\cell\\row"));

    // A TAB stays a TAB; other control characters are not markup a reader keeps.
    table.Cell(1, 2).Contents = QStringLiteral("a\tb\x01"
                                               "c\x7f");
    // The expected text shows \x01 and \x7f each written as a space. The TAB becomes the \tab
    // control word.
    EXPECT_TRUE(table.TableText().contains(" a\\tab b c \\cell"));

    // Read back, the text sits in the cells as typed.
    const rich::Document doc = rich::readRtf("{\\rtf1\\ansi " + text + "}");
    EXPECT_TRUE(rich::plainText(doc).contains(QStringLiteral("a {b} c\\d é")));
}

// Rows without columns make no markup at all. Calling setColumns again, even with the same count,
// puts widths back to 1600 and drops the contents. Cell and Column count from 1 and throw
// out_of_range past either end. Running sums of edges that exceed qint32 throw overflow_error.
TEST(RtfTable, ReshapingEmptiesCellsAndNothingIsWrittenForAZeroDimension)
{
    clsRTFtable table;
    table.setRows(2);
    EXPECT_TRUE(table.TableText().isEmpty());
    table.setColumns(2);
    table.Column(1).xWidth = 900;
    table.Cell(1, 1).Contents = QStringLiteral("kept?");
    table.setColumns(2);
    EXPECT_EQ(table.Column(1).xWidth, 1600);
    EXPECT_FALSE(table.TableText().contains("kept?"));
    EXPECT_THROW(table.Cell(3, 1), std::out_of_range);
    EXPECT_THROW(table.Column(0), std::out_of_range);
    table.Column(1).xWidth = INT32_MAX;
    EXPECT_THROW(table.TableText(), std::overflow_error);
}

TEST(RtfTable, EveryColumnIsAsWideAsAskedFromTheRowsLeftEdgeThroughAWriteAndAReadAndAWriteAgain)
{
    struct Case
    {
        const char *name;
        qint32 left;
        std::vector<qint32> widths;
        QByteArray edges; // as written
    };
    const Case cases[] = {
        { "table button", -100, { 1600, 1600, 1600 }, "\\trleft-100\\cellx1500\\cellx3100\\cellx4700" },
        { "fitted csv", -100, { 900, 2500 }, "\\trleft-100\\cellx800\\cellx3300" },
        { "indented", 360, { 1000, 1000 }, "\\trleft360\\cellx1360\\cellx2360" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsRTFtable table;
        table.xLeft = c.left;
        table.setColumns(qint16(c.widths.size()));
        table.setRows(2);
        for (qint16 i = 1; i <= table.Columns(); ++i) {
            table.Column(i).xWidth = c.widths[size_t(i - 1)];
            // Only the second row gets text. That is the row whose first run is checked for font
            // and size below.
            table.Cell(2, i).Contents = QStringLiteral("cell %1").arg(i);
        }
        const QByteArray markup = table.TableText();
        EXPECT_TRUE(markup.contains(c.edges)) << markup.toStdString();

        // In a note whose text is in its default font at 14 points, as the editor saves it.
        const QByteArray note
            = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 before" + markup + "after}";
        const rich::Document read = rich::readRtf(note);
        const QByteArray written = rich::writeRtf(read);
        const rich::Document again = rich::readRtf(written);
        // A second read must equal the first, and writing again must give the same bytes, so one
        // round trip reaches a fixed point.
        EXPECT_TRUE(again == read);
        EXPECT_EQ(rich::writeRtf(again), written);

        const auto found = std::find_if(again.paragraphs.begin(), again.paragraphs.end(),
            [](const rich::Paragraph &p) { return p.isTable(); });
        ASSERT_NE(found, again.paragraphs.end());
        EXPECT_EQ(again.defaultFont.toStdString(), "DejaVu Serif");
        for (const rich::TableRow &row : found->table) {
            EXPECT_EQ(row.left, c.left);
            ASSERT_EQ(row.cells.size(), c.widths.size());
            // The first width is taken from the row's left edge. For "fitted csv" that is 800 -
            // (-100) = 900, and then 3300 - 800 = 2500.
            int previous = row.left;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                EXPECT_EQ(row.cells[i].rightEdge - previous, c.widths[i]) << "column " << i + 1;
                previous = row.cells[i].rightEdge;
            }
            // An empty fontName means the run uses the document's default font. The 28 half points
            // come from \fs28, which was set before the markup.
            const rich::Run &text = found->table[1].cells[0].paragraphs.at(0).runs.at(0);
            EXPECT_TRUE(text.format.fontName.isEmpty()); // the note's default font
            EXPECT_EQ(text.format.halfPoints, 28);
        }
    }
}
