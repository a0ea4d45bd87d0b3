// Hostile and broken RTF: the reader must not crash, hang or grow without bound.
#include "documents/Rtf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

qsizetype textSize(const Document &d)
{
    qsizetype n = 0;
    for (const Paragraph &p : d.paragraphs) {
        for (const Run &r : p.runs)
            n += r.text.size();
    }
    return n;
}

TEST(RtfRobustness, deepNestingClosed)
{
    const int depth = 100000;
    const QByteArray rtf = "{\\rtf1 " + QByteArray(depth, '{') + "\\b x" + QByteArray(depth, '}') + "y}";
    const Document d = readRtf(rtf);
    EXPECT_EQ(plainText(d), u"xy"_s);
}

TEST(RtfRobustness, deepNestingNeverClosed)
{
    const QByteArray rtf = "{\\rtf1 " + QByteArray(100000, '{') + "x";
    EXPECT_EQ(plainText(readRtf(rtf)), u"x"_s);
}

TEST(RtfRobustness, deepNestingInsideSkippedGroup)
{
    const int depth = 100000;
    const QByteArray rtf
        = "{\\rtf1 a{\\*\\x " + QByteArray(depth, '{') + "hidden" + QByteArray(depth, '}') + "}b}";
    EXPECT_EQ(plainText(readRtf(rtf)), u"ab"_s);
}

TEST(RtfRobustness, binPastTheEnd)
{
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
    std::mt19937 random(7);
    const char alphabet[] = "{}\\\\\\'*;-0123456789 abcdefghiklnoprstuxABF\r\n\xe9\x80";
    const char *words[] = { "\\par", "\\bin5 ", "\\u-1", "\\uc3", "\\'", "\\*\\pn", "\\pnlvlblt", "\\fonttbl",
        "\\colortbl", "\\f1", "\\fcharset204", "\\cell", "\\row", "\\line", "\\plain", "\\pard", "{\\pict" };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000; ++i) {
        QByteArray input = "{\\rtf1 ";
        const int length = std::uniform_int_distribution<int>(0, 2000)(random);
        while (input.size() < length) {
            if (std::uniform_int_distribution<int>(0, 4)(random) == 0)
                input += words[std::uniform_int_distribution<int>(0, int(std::size(words)) - 1)(random)];
            else
                input += alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(random)];
        }
        const Document d = readRtf(input);
        ASSERT_GE(d.paragraphs.size(), 1u);
        // At most one character per input byte, and a paragraph needs at least four.
        ASSERT_LE(textSize(d), input.size());
        ASSERT_LE(qsizetype(d.paragraphs.size()), input.size() / 4 + 1);
        // What was read can be written and read again.
        readRtf(writeRtf(d));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RtfRobustness, binaryBytes)
{
    QByteArray input;
    std::mt19937 random(11);
    for (int i = 0; i < 1 << 16; ++i)
        input.append(char(random()));
    const Document d = readRtf(input);
    EXPECT_LE(textSize(d), input.size());
}

} // namespace
} // namespace quillet::rich
