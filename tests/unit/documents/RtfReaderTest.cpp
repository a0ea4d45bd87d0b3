// The RTF reader on small hand-written snippets, as WordPad and others write them.
#include "DocumentPrinters.h"
#include "documents/Rtf.h"

#include <gtest/gtest.h>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

// One parameterised reader case: a label used as the test's name, the raw RTF bytes to read, and
// the plain text those bytes must produce.
struct ReaderCase
{
    const char *name;
    QByteArray rtf;
    QString text; // plainText of what was read
};

// gtest finds this overload by argument-dependent lookup in this namespace and uses it to print a
// failing case as its label followed by its raw RTF.
void PrintTo(const ReaderCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.rtf.toStdString();
}

// An empty fixture, because each case needs only its parameter.
class RtfReaderText : public testing::TestWithParam<ReaderCase>
{ };

TEST_P(RtfReaderText, readsTheText)
{
    const ReaderCase &c = GetParam();
    // Only the plain text is compared, so formatting, lists and tables in these snippets are
    // checked by the plain tests further down.
    EXPECT_EQ(plainText(readRtf(c.rtf)), c.text);
}

// A WordPad bulleted list. The \pntext group holds the visible bullet and tab, and neither may
// reach the text. The ignorable \pn group is what marks the paragraph as a bullet item. The second
// item repeats only \pntext and has no \pn of its own.
const QByteArray kWordPadBullets
    = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil"
      "\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Intro\\par\r\n"
      "\r\n"
      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
      "\\fi-360\\li720\\sa200\\sl276\\slmult1 One\\par\r\n"
      "{\\pntext\\f1\\'B7\\tab}Two\\par\r\n"
      "\r\n"
      "\\pard\\sa200\\sl276\\slmult1 After\\par\r\n"
      "}\r\n";

// A WordPad numbered list. \pnlvlbody with \pndec marks decimal items, the "1." and "2." inside
// \pntext are dropped from the text, and \pard before "Plain" ends the list.
const QByteArray kWordPadNumbers
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
      "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
      "{\\pntxta.}}\\fi-360\\li720 First\\par\r\n"
      "{\\pntext\\f0 2.\\tab}Second\\par\r\n"
      "\\pard Plain\\par\r\n}";

INSTANTIATE_TEST_SUITE_P(Snippets, RtfReaderText,
    testing::Values(ReaderCase { "minimal", "{\\rtf1 Hello}", u"Hello"_s },
        ReaderCase { "wordpadBullets", kWordPadBullets, u"Intro\r\nOne\r\nTwo\r\nAfter"_s },
        ReaderCase { "wordpadNumbers", kWordPadNumbers, u"First\r\nSecond\r\nPlain"_s },
        ReaderCase { "hexUnder1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", u"caf\u00e9"_s },
        ReaderCase { "hexUnder1251", "{\\rtf1\\ansi\\ansicpg1251 \\'e9}", u"\u0439"_s },
        ReaderCase { "fcharset204Overrides1252",
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
            "\\'e9\\f1\\'e9\\f0\\'e9}",
            u"\u00e9\u0439\u00e9"_s },
        ReaderCase {
            "fcharset238", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0\\'b9}", u"\u0105"_s },
        ReaderCase { "fcharset161Greek", "{\\rtf1{\\fonttbl{\\f0\\fcharset161 Arial;}}\\'e1}", u"\u03b1"_s },
        ReaderCase {
            "fcharset2FallsBackToAnsi", "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\'e9}", u"\u00e9"_s },
        ReaderCase { "unicodeWithFallback", "{\\rtf1 \\u8364?x}", u"\u20acx"_s },
        ReaderCase { "unicodeNegative", "{\\rtf1 \\u-4064?}", u"\uf020"_s },
        ReaderCase { "uc2SkipsTwoHexBytes", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}", u"\u20acx"_s },
        ReaderCase { "uc2SkipsTwoLetters", "{\\rtf1\\uc2 \\u8364 EUx}", u"\u20acx"_s },
        ReaderCase { "uc0SkipsNothing", "{\\rtf1\\uc0 \\u8364 x}", u"\u20acx"_s },
        ReaderCase { "ucIsScopedToItsGroup", "{\\rtf1{\\uc2 a}\\u8364??}", u"a\u20ac?"_s },
        ReaderCase { "braceEndsSkipping", "{\\rtf1\\uc3 \\u8364?}", u"\u20ac"_s },
        ReaderCase { "hexFallbackCountsAsOne", "{\\rtf1 \\u233\\'e9x}", u"\u00e9x"_s },
        ReaderCase { "surrogatePair", "{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"_s },
        ReaderCase { "nestedGroups", "{\\rtf1 a{b{c{\\b d}}e}f}", u"abcdef"_s },
        ReaderCase { "ignorableDestination", "{\\rtf1 a{\\*\\unknown junk {more}}b}", u"ab"_s },
        ReaderCase { "ignorableKnownWord", "{\\rtf1 a{\\*\\fldinst HYPERLINK}b}", u"ab"_s },
        ReaderCase { "truncated", "{\\rtf1 Hello {\\b wor", u"Hello wor"_s },
        ReaderCase { "truncatedInWord", "{\\rtf1 Hello\\par Wor\\", u"Hello\r\nWor"_s },
        ReaderCase { "truncatedInHex", "{\\rtf1 Hello\\'e", u"Hello"_s },
        ReaderCase { "malformedHex", "{\\rtf1 a\\'eg}", u"ag"_s },
        ReaderCase { "lineBreak", "{\\rtf1 a\\line b}", u"a\r\nb"_s },
        ReaderCase { "tab", "{\\rtf1 a\\tab b}", u"a\tb"_s },
        ReaderCase { "specials",
            "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\-\\_\\{\\}\\\\}",
            u"\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0\u00ad\u2011{}\\"_s },
        ReaderCase { "tablesSkipped",
            "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
            "{\\info{\\title T}{\\author A}}body}",
            u"body"_s },
        ReaderCase { "binSkipsItsBytes", "{\\rtf1 a\\bin4 {}\\\\b}", u"ab"_s },
        ReaderCase { "binInsideSkippedGroup", "{\\rtf1 a{\\*\\blob\\bin2 }}}b}", u"ab"_s },
        ReaderCase { "unknownWordsIgnored", "{\\rtf1 a\\foo123 \\bar-4 b\\baz c}", u"abc"_s },
        ReaderCase { "field", "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} now}",
            u"see link now"_s },
        ReaderCase { "pictureSkipped", "{\\rtf1 a{\\pict\\pngblip\\picw10 89504e470d0a}b}", u"ab"_s },
        ReaderCase { "tableKeepsText",
            "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}",
            u"a\tb\r\nafter"_s },
        ReaderCase { "lastParClosesLastParagraph", "{\\rtf1 a\\par }", u"a"_s },
        ReaderCase { "emptyLastParagraph", "{\\rtf1 a\\par\\par }", u"a\r\n"_s },
        ReaderCase { "backslashNewlineIsPar", "{\\rtf1 a\\\nb}", u"a\r\nb"_s },
        ReaderCase { "newlinesAreNotText", "{\\rtf1 a\r\nb\nc}", u"abc"_s },
        ReaderCase { "textAfterTheDocumentIgnored", "{\\rtf1 a}b", u"a"_s },
        ReaderCase { "bareEightBitText", "{\\rtf1 caf\xe9}", u"caf\u00e9"_s },
        ReaderCase { "spaceAfterWordIsItsDelimiter", "{\\rtf1 \\b  x\\b0}", u" x"_s },
        ReaderCase { "empty", "", u""_s }, ReaderCase { "notRtfAtAll", "just text", u"just text"_s }),
    [](const testing::TestParamInfo<ReaderCase> &info) { return std::string(info.param.name); });

TEST(RtfReader, characterFormatting)
{
    // Colour indices are 1-based after the empty first colour-table entry: \cf1 is red,
    // \highlight2 is blue, and \cf0 and \highlight0 clear them. \cb1 fills the same background
    // field as \highlight. \plain resets font and size as well as the toggles.
    const Document d = readRtf("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                               "\\f1\\fs28\\b\\i\\ul\\strike\\cf1\\highlight2\\super x"
                               "\\b0\\i0\\ulnone\\strike0\\cf0\\highlight0\\nosupersub y"
                               "\\sub\\cb1 z\\plain w\\ul v\\ul0 u}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    const std::vector<rich::Run> &runs = d.paragraphs[0].runs;
    // Six runs, one per letter, since each letter's format differs from both of its neighbours.
    ASSERT_EQ(runs.size(), 6u);

    CharFormat x;
    x.fontName = u"Courier New"_s;
    x.halfPoints = 28;
    x.bold = x.italic = x.underline = x.strike = true;
    x.color = 0xFF0000;
    x.background = 0x0000FF;
    x.vertical = VerticalAlign::Superscript;
    EXPECT_EQ(runs[0], textRun(u"x"_s, x));

    CharFormat y;
    y.fontName = u"Courier New"_s;
    y.halfPoints = 28;
    EXPECT_EQ(runs[1], textRun(u"y"_s, y));

    // z keeps y's font and size. \sub and \cb1 add subscript and a red background to them.
    CharFormat z = y;
    z.vertical = VerticalAlign::Subscript;
    z.background = 0xFF0000;
    EXPECT_EQ(runs[2], textRun(u"z"_s, z));

    EXPECT_EQ(runs[3], textRun(u"w"_s));
    CharFormat v;
    v.underline = true;
    EXPECT_EQ(runs[4], textRun(u"v"_s, v));
    EXPECT_EQ(runs[5], textRun(u"u"_s));
    // \deff0 makes Arial the document's default font. The runs carry Courier New because \f1
    // selected it.
    EXPECT_EQ(d.defaultFont, u"Arial"_s);
}

TEST(RtfReader, formatIsScopedToGroups)
{
    // Each closing brace restores the enclosing group's format, so d returns to bold only and e to
    // no formatting.
    const Document d = readRtf("{\\rtf1 a{\\b b{\\i c}d}e}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    CharFormat bold;
    bold.bold = true;
    CharFormat boldItalic = bold;
    boldItalic.italic = true;
    const std::vector<rich::Run> expected { textRun(u"a"_s), textRun(u"b"_s, bold),
        textRun(u"c"_s, boldItalic), textRun(u"d"_s, bold), textRun(u"e"_s) };
    EXPECT_EQ(d.paragraphs[0].runs, expected);
}

TEST(RtfReader, runsOfOneFormatAreMerged)
{
    // Two colour entries of one colour, and a format switched off and on again.
    const Document d = readRtf("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;\\red1\\green2\\blue3;}"
                               "\\cf1 a\\cf2 b\\b\\b0 c{}d}");
    // Adjacent runs with equal formats merge into one. Equality is on the resolved colour, not the
    // table index, and \b\b0 or an empty {} with no text between them leaves no boundary.
    ASSERT_EQ(d.paragraphs.size(), 1u);
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(d.paragraphs[0].runs[0].text, u"abcd"_s);
    EXPECT_EQ(d.paragraphs[0].runs[0].format.color, Rgb(0x010203));
}

TEST(RtfReader, paragraphFormatting)
{
    // Properties before the first \par apply to "one" and carry on to "two". \pard resets them, so
    // "three" has only \qr. For "five", \ql follows \qc and the later one wins.
    const Document d = readRtf("{\\rtf1\\qc\\li720\\ri360\\fi-360\\sb120\\sa240 one\\par "
                               "two\\par\\pard\\qr three\\par\\qj four\\par\\pard\\qc\\ql five}");
    ASSERT_EQ(d.paragraphs.size(), 5u);
    ParagraphFormat first;
    first.alignment = Alignment::Center;
    first.leftIndent = 720;
    first.rightIndent = 360;
    first.firstLineIndent = -360;
    first.spaceBefore = 120;
    first.spaceAfter = 240;
    EXPECT_EQ(d.paragraphs[0].format, first);
    EXPECT_EQ(d.paragraphs[1].format, first) << "paragraph formatting lasts until \\pard";
    EXPECT_EQ(d.paragraphs[2].format.alignment, Alignment::Right);
    // The \pard before "three" cleared the 720 left indent, even though only the alignment was
    // given again.
    EXPECT_EQ(d.paragraphs[2].format.leftIndent, 0);
    EXPECT_EQ(d.paragraphs[3].format.alignment, Alignment::Justify);
    // The later \ql leaves "five" equal to a default-constructed ParagraphFormat.
    EXPECT_EQ(d.paragraphs[4].format, ParagraphFormat {});
}

TEST(RtfReader, wordPadBulletedList)
{
    const Document d = readRtf(kWordPadBullets);
    // Four paragraphs: the bare CRLF lines between \par words are not text and open no paragraph.
    ASSERT_EQ(d.paragraphs.size(), 4u);
    EXPECT_EQ(d.defaultFont, u"Calibri"_s);
    EXPECT_EQ(d.paragraphs[0].format.list, ListKind::None);
    EXPECT_EQ(d.paragraphs[0].format.spaceAfter, 200);
    // Item "Two" has no \pn group of its own, yet it is still a bullet with WordPad's indents,
    // because paragraph formatting lasts until the next \pard.
    for (int i : { 1, 2 }) {
        const ParagraphFormat &f = d.paragraphs[i].format;
        EXPECT_EQ(f.list, ListKind::Bullet) << i;
        EXPECT_EQ(f.firstLineIndent, -360) << i;
        EXPECT_EQ(f.leftIndent, 720) << i;
    }
    EXPECT_EQ(d.paragraphs[3].format.list, ListKind::None);
    // The run's font is the default font, so it carries no name; its size was explicit.
    CharFormat expected;
    expected.halfPoints = 22;
    EXPECT_EQ(d.paragraphs[1].runs, (std::vector<rich::Run> { textRun(u"One"_s, expected) }));
}

TEST(RtfReader, wordPadNumberedList)
{
    const Document d = readRtf(kWordPadNumbers);
    ASSERT_EQ(d.paragraphs.size(), 3u);
    // \pnlvlbody combined with \pndec is read as a decimal list.
    EXPECT_EQ(d.paragraphs[0].format.list, ListKind::Decimal);
    EXPECT_EQ(d.paragraphs[1].format.list, ListKind::Decimal);
    EXPECT_EQ(d.paragraphs[2].format.list, ListKind::None);
}

TEST(RtfReader, lineBreakIsInTheRun)
{
    const Document d = readRtf("{\\rtf1 a\\line b}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    // \line stays inside the run as U+2028 rather than splitting the paragraph; plainText renders
    // it as CRLF, as in the lineBreak case.
    EXPECT_EQ(d.paragraphs[0].runs, (std::vector<rich::Run> { textRun(u"a\u2028b"_s) }));
}

TEST(RtfReader, fontNamesInTheirOwnCharset)
{
    // Each font name is decoded in its own font's charset: \f0 under charset 204, and \f1 under
    // charset 0, which gives é. \deff1 makes the second font the default, so run x in \f0 keeps an
    // explicit name.
    const Document d = readRtf("{\\rtf1\\deff1{\\fonttbl{\\f0\\fcharset204 \\'d2\\'e0\\'e9\\'ec\\'f1;}"
                               "{\\f1\\fcharset0 Caf\\'e9 Sans;}}\\f0 x}");
    EXPECT_EQ(d.defaultFont, u"Caf\u00e9 Sans"_s);
    ASSERT_EQ(d.paragraphs.size(), 1u);
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(d.paragraphs[0].runs[0].format.fontName, u"\u0422\u0430\u0439\u043c\u0441"_s);
}

TEST(RtfReader, emptyInputIsOneEmptyParagraph)
{
    // Even a document with no text reads as one paragraph, which holds no runs.
    const Document d = readRtf("{\\rtf1}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    EXPECT_TRUE(d.paragraphs[0].runs.empty());
}

TEST(RtfReader, looksLikeRtf)
{
    // Whitespace (space, CR, LF, tab) may precede the "{\rtf" header. A cut-off "{\rt", text
    // before the header, or empty input are all rejected.
    EXPECT_TRUE(looksLikeRtf("{\\rtf1\\ansi}"));
    EXPECT_TRUE(looksLikeRtf(" \r\n\t{\\rtf1"));
    EXPECT_FALSE(looksLikeRtf("{\\rt"));
    EXPECT_FALSE(looksLikeRtf("hello {\\rtf1"));
    EXPECT_FALSE(looksLikeRtf(""));
}

} // namespace
} // namespace quillet::rich
