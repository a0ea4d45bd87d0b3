// rtfData's CR LF coordinates: the position mapping, the selection members and Find.
#include "documents/ui/RichTextBox.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using quillet::RichTextBox;

namespace {

std::string visible(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
    out.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    return out.toStdString();
}

struct MappingCase
{
    const char *name;
    QString text; // as given to setText
    QString expectedText; // as Text() reads it back
    std::vector<int> qtForPosition; // index: position in CR LF coordinates, 0..TextLength
};

void PrintTo(const MappingCase &c, std::ostream *os)
{
    *os << c.name << " \"" << visible(c.text) << '"';
}

class CoordinateMapping : public ::testing::TestWithParam<MappingCase>
{ };

TEST_P(CoordinateMapping, MapsEveryPositionBothWays)
{
    const MappingCase &c = GetParam();
    RichTextBox box;
    box.setText(c.text);

    EXPECT_EQ(box.Text(), c.expectedText);
    ASSERT_EQ(box.TextLength(), c.expectedText.size());
    ASSERT_EQ(static_cast<int>(c.qtForPosition.size()), box.TextLength() + 1);

    for (int position = 0; position <= box.TextLength(); ++position)
        EXPECT_EQ(box.toQtPosition(position), c.qtForPosition[position]) << "position " << position;

    // Every Qt position has exactly one CR LF position, and maps back to itself.
    const int qtEnd = box.document()->characterCount() - 1;
    for (int qt = 0; qt <= qtEnd; ++qt) {
        const int position = box.fromQtPosition(qt);
        EXPECT_EQ(box.toQtPosition(position), qt) << "qt " << qt;
        // A CR LF position names the same character of Text(); a paragraph break is its CR.
        if (qt < qtEnd) {
            const QChar atQt = box.document()->characterAt(qt);
            EXPECT_EQ(box.Text().at(position), atQt == QChar::ParagraphSeparator ? QChar(u'\r') : atQt)
                << "qt " << qt;
        }
    }

    // Out of range positions clamp to the ends.
    EXPECT_EQ(box.toQtPosition(-5), 0);
    EXPECT_EQ(box.toQtPosition(box.TextLength() + 10), qtEnd);
}

INSTANTIATE_TEST_SUITE_P(Texts, CoordinateMapping,
    ::testing::Values(
        // "a\r\nb": position 2 lies between CR and LF and clamps to before the break.
        MappingCase { "OneBreak", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), { 0, 1, 1, 2, 3 } },
        MappingCase { "Empty", QString(), QString(), { 0 } },
        MappingCase {
            "EmptyLines", QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n\r\n"), { 0, 0, 1, 1, 2 } },
        MappingCase { "EndsInBreak", QStringLiteral("ab\r\n"), QStringLiteral("ab\r\n"), { 0, 1, 2, 2, 3 } },
        MappingCase { "EmptyLineInside", QStringLiteral("x\r\n\r\ny"), QStringLiteral("x\r\n\r\ny"),
            { 0, 1, 1, 2, 2, 3, 4 } },
        // Lone LF, lone CR and the Unicode line separator all become CR LF paragraph breaks.
        MappingCase { "MixedBreaks", QStringLiteral("a\nb\rc") + QChar::LineSeparator + QStringLiteral("d"),
            QStringLiteral("a\r\nb\r\nc\r\nd"), { 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7 } }),
    [](const ::testing::TestParamInfo<MappingCase> &info) { return std::string(info.param.name); });

class Selection : public ::testing::Test
{
protected:
    void SetUp() override { box.setText(QStringLiteral("one\r\ntwo\r\nthree")); }
    RichTextBox box;
};

TEST_F(Selection, StartAndLengthCountLineBreaksAsTwo)
{
    box.setSelStart(5);
    box.setSelLength(5);
    EXPECT_EQ(box.SelStart(), 5);
    EXPECT_EQ(box.SelLength(), 5);
    EXPECT_EQ(box.SelText(), QStringLiteral("two\r\n"));
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("two") + QChar::ParagraphSeparator);

    // Setting the start empties the selection.
    box.setSelStart(10);
    EXPECT_EQ(box.SelStart(), 10);
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(box.SelText(), QString());
    EXPECT_EQ(box.textCursor().block().text(), QStringLiteral("three"));
}

TEST_F(Selection, PositionsPastTheEndOrInsideABreakClamp)
{
    box.setSelStart(1000);
    EXPECT_EQ(box.SelStart(), box.TextLength());
    box.setSelStart(0);
    box.setSelLength(1000);
    EXPECT_EQ(box.SelLength(), box.TextLength());
    EXPECT_EQ(box.SelText(), box.Text());

    // Position 4 is between the CR and the LF after "one".
    box.setSelStart(4);
    EXPECT_EQ(box.SelStart(), 3);
}

TEST_F(Selection, SelTextReplacesTheSelectionAndMakesParagraphs)
{
    box.setSelStart(5);
    box.setSelLength(3);
    ASSERT_EQ(box.SelText(), QStringLiteral("two"));
    box.setSelText(QStringLiteral("X\r\nY\nZ"));
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\nX\r\nY\r\nZ\r\nthree"));
    EXPECT_EQ(box.document()->blockCount(), 5);
    // The caret ends after the inserted text, with nothing selected.
    EXPECT_EQ(box.SelStart(), 12);
    EXPECT_EQ(box.SelLength(), 0);
}

struct FindCase
{
    const char *name;
    QString needle;
    int start;
    int expected; // -1: not found
};

void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name << " \"" << visible(c.needle) << "\" from " << c.start;
}

class Find : public ::testing::TestWithParam<FindCase>
{ };

// 0         1         2
// 0123456 7890123456 78901234
// Alpha\r\nbeta Gamma\r\nALPHA
const QString FindHaystack = QStringLiteral("Alpha\r\nbeta Gamma\r\nALPHA");

TEST_P(Find, SelectsTheMatchAndReturnsItsPosition)
{
    const FindCase &c = GetParam();
    RichTextBox box;
    box.setText(FindHaystack);
    box.setSelStart(3);

    const int found = box.Find(c.needle, c.start);
    EXPECT_EQ(found, c.expected);
    if (c.expected < 0) {
        // A failed search leaves the caret where it was.
        EXPECT_EQ(box.SelStart(), 3);
        EXPECT_EQ(box.SelLength(), 0);
        return;
    }
    EXPECT_EQ(box.SelStart(), c.expected);
    EXPECT_EQ(box.SelLength(), c.needle.size());
    EXPECT_EQ(box.SelText(), FindHaystack.mid(c.expected, c.needle.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Find,
    ::testing::Values(FindCase { "FirstFromStart", QStringLiteral("alpha"), 0, 0 },
        FindCase { "StartPastAMatch", QStringLiteral("alpha"), 1, 19 },
        FindCase { "IgnoresCase", QStringLiteral("gAMMA"), 0, 12 },
        FindCase { "AcrossALineBreak", QStringLiteral("a\r\nbeta"), 0, 4 },
        FindCase { "AcrossTheSecondBreak", QStringLiteral("gamma\r\nalpha"), 0, 12 },
        FindCase { "StartInsideBreakStillFindsWhatFollows", QStringLiteral("beta"), 6, 7 },
        FindCase { "NotFound", QStringLiteral("delta"), 0, -1 },
        FindCase { "StartPastTheLastMatch", QStringLiteral("alpha"), 20, -1 },
        FindCase { "StartPastTheEnd", QStringLiteral("a"), 100, -1 },
        FindCase { "EmptyNeedle", QString(), 0, -1 }),
    [](const ::testing::TestParamInfo<FindCase> &info) { return std::string(info.param.name); });

} // namespace
