// Hostile and broken RTF: the reader must not crash, hang or grow without bound.
#include "DocumentPrinters.h"
#include "documents/Rtf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

// Counts the characters of every run plus any embedded image bytes, recursing into each table
// cell. This way the input-size bound below also covers text held in tables and pictures.
qsizetype textSize(const std::vector<Paragraph> &paragraphs)
{
    qsizetype n = 0;
    for (const Paragraph &p : paragraphs) {
        for (const Run &r : p.runs)
            n += r.text.size() + (r.image ? r.image->data.size() : 0);
        for (const TableRow &row : p.table) {
            for (const TableCell &cell : row.cells)
                n += textSize(cell.paragraphs);
        }
    }
    return n;
}

qsizetype textSize(const Document &d)
{
    return textSize(d.paragraphs);
}

// Paragraphs and cells, everywhere in the document.
qsizetype blockCount(const std::vector<Paragraph> &paragraphs)
{
    qsizetype n = 0;
    for (const Paragraph &p : paragraphs) {
        ++n;
        for (const TableRow &row : p.table) {
            for (const TableCell &cell : row.cells)
                n += 1 + blockCount(cell.paragraphs);
        }
    }
    return n;
}

TEST(RtfRobustness, deepNestingClosed)
{
    // 100000 groups opened and then closed around the text. The text inside and after them must
    // both survive.
    const int depth = 100000;
    const QByteArray rtf = "{\\rtf1 " + QByteArray(depth, '{') + "\\b x" + QByteArray(depth, '}') + "y}";
    const Document d = readRtf(rtf);
    EXPECT_EQ(plainText(d), u"xy"_s);
}

TEST(RtfRobustness, deepNestingNeverClosed)
{
    // The groups are never closed, and the input ends inside them; the text already read is still
    // kept.
    const QByteArray rtf = "{\\rtf1 " + QByteArray(100000, '{') + "x";
    EXPECT_EQ(plainText(readRtf(rtf)), u"x"_s);
}

TEST(RtfRobustness, deepNestingInsideSkippedGroup)
{
    const int depth = 100000;
    // Every nested group inside the ignorable destination is skipped along with its text, however
    // deep it goes.
    const QByteArray rtf
        = "{\\rtf1 a{\\*\\x " + QByteArray(depth, '{') + "hidden" + QByteArray(depth, '}') + "}b}";
    EXPECT_EQ(plainText(readRtf(rtf)), u"ab"_s);
}

TEST(RtfRobustness, binPastTheEnd)
{
    // A \bin count that runs past the end swallows the rest of the input, so b is lost. A negative
    // count skips nothing, so b stays.
    EXPECT_EQ(plainText(readRtf("{\\rtf1 a\\bin999999999 b}")), u"a"_s);
    EXPECT_EQ(plainText(readRtf("{\\rtf1 a{\\*\\x\\bin999999999999999999 b}")), u"a"_s);
    EXPECT_EQ(plainText(readRtf("{\\rtf1 a\\bin-5 b}")), u"ab"_s);
}

TEST(RtfRobustness, hugeParameters)
{
    const Document d = readRtf("{\\rtf1\\fs99999999999999999999\\li-99999999999999999999\\cf77777777777 "
                               "{\\uc99999999999 \\u99999999999999999999 abc\\par}z\\par"
                               "\\f-2147483648 d\\u-99999 ?e\\'ffffff}");
    ASSERT_EQ(d.paragraphs.size(), 2u);
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
    // \uc is capped, and the rest of its group is the fallback of one character.
    EXPECT_EQ(d.paragraphs[0].runs[0].text, u"\ufffdz"_s);
    EXPECT_EQ(d.paragraphs[0].runs[0].format.halfPoints, 32767);
    EXPECT_FALSE(d.paragraphs[0].runs[0].format.color.has_value());
    EXPECT_EQ(d.paragraphs[0].format.leftIndent, -INT_MAX);
    EXPECT_EQ(plainText(d), u"\ufffdz\r\nd\ufffde\u00ffffff"_s);
}

TEST(RtfRobustness, endsInTheMiddleOfAnything)
{
    const QByteArray full = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}}{\\colortbl;\\red1;}"
                            "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\f0\\'e9\\u8364?\\bin3 abc x\\par}";
    for (qsizetype n = 0; n <= full.size(); ++n)
        readRtf(full.first(n));
    SUCCEED();
}

TEST(RtfRobustness, randomGarbage)
{
    // A fixed seed, so any failing input reproduces.
    std::mt19937 random(7);
    // sizeof counts the terminating NUL as well, which is why the index drawn from this array
    // stops at sizeof - 2.
    const char alphabet[] = "{}\\\\\\'*;-0123456789 abcdefghiklnoprstuxABF\r\n\xe9\x80";
    const char *words[] = { "\\par", "\\bin5 ", "\\u-1", "\\uc3", "\\'", "\\*\\pn", "\\pnlvlblt", "\\fonttbl",
        "\\colortbl", "\\f1", "\\fcharset204", "\\cell", "\\row", "\\line", "\\plain", "\\pard", "{\\pict",
        "\\trowd", "\\cellx100", "\\intbl", "\\nestcell", "\\nestrow", "\\pngblip", "\\jpegblip", "89504e",
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt ", "\\ls1",
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}",
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}", "{\\*\\shppict", "{\\nonshppict",
        "\\page" };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000; ++i) {
        QByteArray input = "{\\rtf1 ";
        // The target length is 0 to 2000 bytes. The 7-byte header already meets short targets, and
        // a whole word may overshoot the target.
        const int length = std::uniform_int_distribution<int>(0, 2000)(random);
        while (input.size() < length) {
            if (std::uniform_int_distribution<int>(0, 4)(random) == 0)
                input += words[std::uniform_int_distribution<int>(0, int(std::size(words)) - 1)(random)];
            else
                input += alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(random)];
        }
        const Document d = readRtf(input);
        // Any input yields at least one paragraph.
        ASSERT_GE(d.paragraphs.size(), 1u);
        // At most one character per input byte, and a paragraph needs at least four.
        ASSERT_LE(textSize(d), input.size());
        ASSERT_LE(qsizetype(d.paragraphs.size()), input.size() / 4 + 1);
        // Every paragraph or cell costs the input at least three bytes ("\\row" closes a cell
        // padded out from a "\\cellx0" that is seven).
        ASSERT_LE(blockCount(d.paragraphs), input.size() / 3 + 2);
        // What was read can be written and read again, as the same document once normalized.
        const Document n = normalized(d);
        // Once normalised, whatever was read must survive writing and reading back unchanged. A
        // failure prints the input that caused it.
        ASSERT_EQ(readRtf(writeRtf(n)), n) << input.toStdString();
    }
    // The whole loop of 3000 inputs must finish within 20 seconds, which catches a hang or a
    // quadratic blow-up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RtfRobustness, binaryBytes)
{
    // 65536 random bytes that need not begin like RTF; only the output-size bound is checked.
    QByteArray input;
    std::mt19937 random(11);
    for (int i = 0; i < 1 << 16; ++i)
        input.append(char(random()));
    const Document d = readRtf(input);
    EXPECT_LE(textSize(d), input.size());
}

TEST(RtfRobustness, hostileTablesPicturesAndFields)
{
    struct Case
    {
        const char *name;
        QByteArray rtf;
    };
    const Case cases[] = {
        { "binPastTheEndInPicture", "{\\rtf1 a{\\pict\\pngblip\\bin999999999 abc" },
        { "hugePictureSizes",
            "{\\rtf1{\\pict\\pngblip\\picw99999999999\\picwgoal-99999999999\\picscalex99999999999"
            "\\picscaley-5 89}}" },
        { "oddHexDigits", "{\\rtf1{\\pict\\jpegblip abc}}" },
        { "manyCellsInOneRow", "{\\rtf1\\trowd" + QByteArray("\\cellx1").repeated(5000) + "\\intbl\\row}" },
        { "manyCellEnds", "{\\rtf1\\intbl" + QByteArray("\\cell").repeated(5000) + "\\row}" },
        { "unclosedField", "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"" + QByteArray(200000, 'x') },
        { "fieldWithoutResult", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}}after}" },
        { "nestedPictures", "{\\rtf1{\\pict\\pngblip{\\pict\\pngblip 89}50}}" },
        { "listTableWithoutLists", "{\\rtf1{\\*\\listtable\\levelnfc23\\listid5}\\ls5 x}" },
        { "deepGroupsInCells",
            "{\\rtf1\\trowd\\cellx1\\intbl" + QByteArray(50000, '{') + "x\\cell\\row" + QByteArray(50000, '}')
                + "}" },
    };
    // Every case also has to meet the same size bounds and the round trip used for random garbage.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Document d = readRtf(c.rtf);
        ASSERT_GE(d.paragraphs.size(), 1u);
        EXPECT_LE(textSize(d), c.rtf.size());
        EXPECT_LE(blockCount(d.paragraphs), c.rtf.size() / 3 + 2);
        const Document n = normalized(d);
        EXPECT_EQ(readRtf(writeRtf(n)), n);
    }
}

} // namespace
} // namespace quillet::rich
