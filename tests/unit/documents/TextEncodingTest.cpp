// Plain-text files: detection of UTF-8 and Windows-1252, encoding with fallback, line ends.
#include "documents/TextEncoding.h"

#include <gtest/gtest.h>

namespace quillet {
using namespace Qt::StringLiterals;
namespace {

// Gives readable names, so EXPECT_STREQ failures show the encoding by name instead of a bare
// number.
const char *name(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Undetermined:
        return "Undetermined";
    case TextEncoding::Windows1252:
        return "Windows1252";
    case TextEncoding::Utf8:
        return "Utf8";
    case TextEncoding::Utf8Bom:
        return "Utf8Bom";
    }
    return "?";
}

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
};

// Prints the case name and its bytes as spaced hex, so failures show the exact input.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.bytes.toHex(' ').toStdString();
}

class DecodeText : public testing::TestWithParam<DecodeCase>
{ };

TEST_P(DecodeText, detectsAndDecodes)
{
    const DecodeCase &c = GetParam();
    const DecodedText decoded = decodeText(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_STREQ(name(decoded.encoding), name(c.encoding));
}

// Pure ASCII stays Undetermined, since both encodings read it the same way. A BOM is dropped from
// the text. Any input that is not valid UTF-8 falls back to Windows-1252 byte by byte:
// "\xE0\x80\xAF" gives à, € and ¯. The same holds for an overlong form, a surrogate, a value above
// the maximum, a truncated sequence or a lone continuation byte. The unassigned bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D decode to U+0081 through U+009D.
INSTANTIATE_TEST_SUITE_P(Bytes, DecodeText,
    testing::Values(DecodeCase { "empty", "", u""_s, TextEncoding::Undetermined },
        DecodeCase { "ascii", "hello\r\n", u"hello\r\n"_s, TextEncoding::Undetermined },
        DecodeCase { "bom", "\xEF\xBB\xBFhi", u"hi"_s, TextEncoding::Utf8Bom },
        DecodeCase { "bomOnly", "\xEF\xBB\xBF", u""_s, TextEncoding::Utf8Bom },
        DecodeCase { "utf8", "caf\xC3\xA9", u"caf\u00e9"_s, TextEncoding::Utf8 },
        DecodeCase { "utf8ThreeBytes", "\xE2\x82\xAC 5", u"\u20ac 5"_s, TextEncoding::Utf8 },
        DecodeCase { "utf8FourBytes", "\xF0\x9F\x98\x80", u"\U0001F600"_s, TextEncoding::Utf8 },
        DecodeCase { "utf8AfterLongAscii", "0123456789abcdef\xC3\xA9", u"0123456789abcdef\u00e9"_s,
            TextEncoding::Utf8 },
        DecodeCase { "latin", "caf\xE9", u"caf\u00e9"_s, TextEncoding::Windows1252 },
        DecodeCase { "euroSign", "\x80", u"\u20ac"_s, TextEncoding::Windows1252 },
        DecodeCase { "smartQuotes", "\x93x\x94", u"\u201cx\u201d"_s, TextEncoding::Windows1252 },
        DecodeCase { "holesRoundTrip", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008d\u008f\u0090\u009d"_s,
            TextEncoding::Windows1252 },
        DecodeCase { "overlong", "\xC0\xAF", u"\u00c0\u00af"_s, TextEncoding::Windows1252 },
        DecodeCase { "overlongThree", "\xE0\x80\xAF", u"\u00e0\u20ac\u00af"_s, TextEncoding::Windows1252 },
        DecodeCase { "surrogate", "\xED\xA0\x80", u"\u00ed\u00a0\u20ac"_s, TextEncoding::Windows1252 },
        DecodeCase {
            "aboveMax", "\xF4\x90\x80\x80", u"\u00f4\u0090\u20ac\u20ac"_s, TextEncoding::Windows1252 },
        DecodeCase { "truncated", "ab\xE2\x82", u"ab\u00e2\u201a"_s, TextEncoding::Windows1252 },
        DecodeCase { "loneContinuation", "a\xA9", u"a\u00a9"_s, TextEncoding::Windows1252 }),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(TextEncoding, everyWindows1252ByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The 256 bytes together are not valid UTF-8, so each byte decodes to one character.
    const DecodedText decoded = decodeText(all);
    ASSERT_EQ(decoded.encoding, TextEncoding::Windows1252);
    ASSERT_EQ(decoded.text.size(), 256);
    // Starts with a different encoding so the test proves that encodeText writes the one it used.
    TextEncoding used = TextEncoding::Utf8;
    // Encoding back must return every byte, including the five unassigned ones.
    EXPECT_EQ(encodeText(decoded.text, TextEncoding::Windows1252, &used), all);
    EXPECT_EQ(used, TextEncoding::Windows1252);
}

TEST(TextEncoding, encodesInTheAskedEncoding)
{
    TextEncoding used = TextEncoding::Utf8Bom;
    EXPECT_EQ(
        encodeText(u"caf\u00e9 \u20ac"_s, TextEncoding::Windows1252, &used), QByteArray("caf\xE9 \x80"));
    EXPECT_EQ(used, TextEncoding::Windows1252);
    EXPECT_EQ(encodeText(u"caf\u00e9"_s, TextEncoding::Utf8, &used), QByteArray("caf\xC3\xA9"));
    EXPECT_EQ(used, TextEncoding::Utf8);
    EXPECT_EQ(encodeText(u"caf\u00e9"_s, TextEncoding::Utf8Bom, &used),
        QByteArray("\xEF\xBB\xBF"
                   "caf\xC3\xA9"));
    EXPECT_EQ(used, TextEncoding::Utf8Bom);
}

// Undetermined text is written in whatever newFileEncoding() returns, and the used encoding
// reports that choice.
TEST(TextEncoding, textWithNoEncodingYetIsWrittenAsNewFilesAre)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(newFileEncoding(), TextEncoding::Windows1252);
    const QByteArray expected("caf\xE9");
#else
    // Other programs on these systems read UTF-8, and show the ANSI page's letters as garbage.
    EXPECT_EQ(newFileEncoding(), TextEncoding::Utf8);
    const QByteArray expected("caf\xC3\xA9");
#endif
    TextEncoding used = TextEncoding::Undetermined;
    EXPECT_EQ(encodeText(u"caf\u00e9"_s, TextEncoding::Undetermined, &used), expected);
    EXPECT_STREQ(name(used), name(newFileEncoding()));
}

TEST(TextEncoding, fallsBackToUtf8WithBom)
{
    TextEncoding used = TextEncoding::Windows1252;
    // Two characters outside Windows-1252 force the whole text into UTF-8 with a BOM, é included,
    // not just those two characters.
    const QByteArray bytes = encodeText(u"caf\u00e9 \u65e5\u672c"_s, TextEncoding::Windows1252, &used);
    EXPECT_EQ(used, TextEncoding::Utf8Bom);
    EXPECT_EQ(bytes,
        QByteArray("\xEF\xBB\xBF"
                   "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"));
    // The BOM lets decodeText recognize the fallback output as Utf8Bom.
    const DecodedText back = decodeText(bytes);
    EXPECT_EQ(back.text, u"caf\u00e9 \u65e5\u672c"_s);
    EXPECT_EQ(back.encoding, TextEncoding::Utf8Bom);
    // Without a place to report it, the fallback still happens.
    EXPECT_EQ(encodeText(u"\u0416"_s, TextEncoding::Windows1252), QByteArray("\xEF\xBB\xBF\xD0\x96"));
}

TEST(TextEncoding, utf8RoundTrips)
{
    // Holds characters of three, two and four UTF-8 bytes. With no BOM written, decoding reports
    // Utf8.
    const QString text = u"\u20ac \u0416 \U0001F600"_s;
    const DecodedText back = decodeText(encodeText(text, TextEncoding::Utf8));
    EXPECT_EQ(back.text, text);
    EXPECT_EQ(back.encoding, TextEncoding::Utf8);
}

// Each \n, \r or \r\n becomes one \r\n. "\n\r" counts as two line ends, and "\r\r\n\n" as three.
TEST(TextEncoding, toCrLf)
{
    EXPECT_EQ(toCrLf(u""_s), u""_s);
    EXPECT_EQ(toCrLf(u"abc"_s), u"abc"_s);
    EXPECT_EQ(toCrLf(u"a\nb\rc\r\nd\n\r"_s), u"a\r\nb\r\nc\r\nd\r\n\r\n"_s);
    EXPECT_EQ(toCrLf(u"\r\r\n\n"_s), u"\r\n\r\n\r\n"_s);
}

} // namespace
} // namespace quillet
