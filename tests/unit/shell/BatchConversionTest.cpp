// The "/source/target" conversion: which command lines ask for it, and what it writes.
#include "shell/BatchConversion.h"

#include "documents/FileIO.h"
#include "documents/Rtf.h"
#include "documents/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

// Only a line that splits on "/" into exactly three parts is a request. The part before the first
// slash is ignored, and the other two parts are kept untrimmed as source and target. "//" gives
// three empty parts, so it still counts as a request.
TEST(ConversionRequest, OnlyExactlyThreePartsAskForIt)
{
    struct Case
    {
        const char *commandLine;
        bool asks;
        const char *source;
        const char *target;
    };
    const Case cases[] = {
        { "/a.rtf/b.txt", true, "a.rtf", "b.txt" },
        { "x/a b.rtf/ b.txt", true, "a b.rtf", " b.txt" }, // parts are used as they are
        { "/quit", false, "", "" },
        { "x/y", false, "", "" },
        { "", false, "", "" },
        { "/a/b/c", false, "", "" },
        { "//", true, "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandLine);
        const auto request = conversionRequest(QString::fromUtf8(c.commandLine));
        ASSERT_EQ(request.has_value(), c.asks);
        if (request) {
            EXPECT_EQ(request->source, QString::fromUtf8(c.source));
            EXPECT_EQ(request->target, QString::fromUtf8(c.target));
        }
    }
}

TEST(ConversionMistake, TwoSlashesThatAreNoSourceAndTargetAreSaidToBeOne)
{
    struct Case
    {
        const char *commandLine;
        bool mistake;
    };
    // Two or more slashes that do not give two non-empty names count as a mistake. That covers
    // extra parts, as in a path, and an empty source or target. "//" is accepted by
    // conversionRequest above, yet it is reported as a mistake here.
    const Case cases[] = {
        { "/a.rtf/b.txt", false },
        { "x/a.rtf/b.txt", false },
        { "/quit", false },
        { "", false },
        { "notes.txt", false },
        { "/notes/a.rtf/b.txt", true }, // a name with "/" in it
        { "/home/me/notes/a.rtf", true },
        { "/a.rtf/", true },
        { "//b.txt", true },
        { "//", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandLine);
        const QString mistake = conversionMistake(QString::fromUtf8(c.commandLine));
        // An empty string means no mistake. Otherwise the message is always the fixed sentence
        // below.
        EXPECT_EQ(mistake.isEmpty(), !c.mistake);
        if (c.mistake) {
            EXPECT_EQ(mistake, QStringLiteral("a conversion takes two file names in the current folder"));
        }
    }
}

// Each test gets a new temporary folder, which QTemporaryDir removes when the fixture is
// destroyed. path() places every name inside that folder.
class ConversionTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    void write(const char *name, const QByteArray &bytes)
    {
        // A failed ASSERT in a void helper returns only from the helper. The test carries on, with
        // the failure recorded.
        ASSERT_TRUE(writeFileAtomic(path(name), bytes).ok);
    }
    QByteArray read(const char *name) const { return readWholeFile(path(name)).data; }

    QTemporaryDir dir;
};

TEST_F(ConversionTest, RtfToTextWritesThePlainTextWithCrLf)
{
    write("a.rtf",
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b world\\b0\\par Caf\\'e9\\par}");
    // The target ending is written in capitals and is still taken as text. The bold markup is
    // dropped.
    const ConversionResult result = ConvertFromCommandLine({ path("a.rtf"), path("a.TXT") });
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    // \par becomes CRLF, and there is none after the last paragraph. All of the text fits
    // Windows-1252, so the é from \'e9 is written as the single byte E9.
    EXPECT_EQ(read("a.TXT"), QByteArray("Hello world\r\nCaf\xe9"));
}

TEST_F(ConversionTest, TextToRtfAndBackKeepsEveryCharacter)
{
    const QString text = QStringLiteral("line one\r\ncaf\u00e9 \u20ac \u05d0\u05d1 \U0001F600\r\nlast");
    // The source starts with a UTF-8 BOM. Its line ends, non-BMP character and right-to-left
    // letters all have to survive two conversions.
    write("in.txt", QByteArray("\xef\xbb\xbf") + text.toUtf8());
    ASSERT_EQ(ConvertFromCommandLine({ path("in.txt"), path("out.rtf") }).exitCode, 0);
    EXPECT_TRUE(read("out.rtf").startsWith("{\\rtf1"));
    ASSERT_EQ(ConvertFromCommandLine({ path("out.rtf"), path("back.txt") }).exitCode, 0);
    // Hebrew and the emoji are not in Windows-1252, so the text comes back as UTF-8 with a BOM.
    EXPECT_EQ(read("back.txt"), QByteArray("\xef\xbb\xbf") + text.toUtf8());
}

TEST_F(ConversionTest, RtfToRtfRewritesTheDocument)
{
    write("a.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\qc Centred\\par}");
    ASSERT_EQ(ConvertFromCommandLine({ path("a.rtf"), path("b.rtf") }).exitCode, 0);
    const QByteArray out = read("b.rtf");
    EXPECT_TRUE(out.contains("\\qc"));
    EXPECT_TRUE(out.contains("Centred"));
}

// An ending the converter does not know makes it do nothing at all. It gives exit code 0, no error
// text and no target file.
TEST_F(ConversionTest, UnknownEndingWritesNothingAndSaysNothing)
{
    write("a.rtf", "{\\rtf1 x}");
    const ConversionResult result = ConvertFromCommandLine({ path("a.rtf"), path("a.doc") });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path("a.doc")));
}

TEST_F(ConversionTest, UnreadableSourceFailsNamingItAndWritesNothing)
{
    // A missing source gives a non-zero exit code and an error naming the file, and no target is
    // created.
    const ConversionResult result = ConvertFromCommandLine({ path("missing.rtf"), path("out.txt") });
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.error.contains(QStringLiteral("missing.rtf")));
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

TEST_F(ConversionTest, UnwritableTargetFailsAndLeavesTheOldFile)
{
    write("a.rtf", "{\\rtf1 new}");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    write("locked/out.txt", "old");
    // The folder is made read-only so the target cannot be replaced. The old "old" file stays, to
    // check that a failed write leaves it as it was.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // This is checked after the permissions are lowered, since a user who can write anywhere would
    // make the failure impossible.
    const bool canStillWrite = QFileInfo(path("locked")).isWritable(); // true when run as root
    const ConversionResult result = ConvertFromCommandLine({ path("a.rtf"), path("locked/out.txt") });
    // Write permission is given back before any check or skip can end the test, so the temporary
    // folder can still be removed.
    QFile::setPermissions(
        path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (canStillWrite)
        GTEST_SKIP() << "running as a user who can write anywhere";
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.error.contains(QStringLiteral("out.txt")));
    EXPECT_EQ(read("locked/out.txt"), QByteArray("old"));
}

TEST_F(ConversionTest, TargetInAMissingFolderFails)
{
    write("a.rtf", "{\\rtf1 new}");
    const ConversionResult result = ConvertFromCommandLine({ path("a.rtf"), path("nowhere/out.txt") });
    EXPECT_NE(result.exitCode, 0);
    // The error text includes the target path, with its missing folder.
    EXPECT_TRUE(result.error.contains(QStringLiteral("nowhere/out.txt")));
}

TEST_F(ConversionTest, RtfTableToTextSeparatesCellsWithTabsAndEndsRowsWithCrLf)
{
    // The first row has three cells, the last of them empty, so the row yields two tabs and a
    // trailing one before CRLF. The second row has one cell. The bold is dropped, and the picture
    // between x and y yields no text.
    write("t.rtf",
        "{\\rtf1\\ansi Before\\par\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl "
        "{\\b Name}\\cell Caf\\'e9\\cell\\cell\\row\\trowd\\cellx3000\\pard\\intbl x{\\pict\\pngblip 8950}y"
        "\\cell\\row\\pard After\\par}");
    const ConversionResult result = ConvertFromCommandLine({ path("t.rtf"), path("t.txt") });
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_EQ(read("t.txt"), QByteArray("Before\r\nName\tCaf\xe9\t\r\nxy\r\nAfter"));
}

TEST_F(ConversionTest, RtfToTextFallsBackToUtf8LateInTheFile)
{
    // The first character outside Windows-1252 comes after more than a write buffer of text.
    const QByteArray body = QByteArray("caf\\'e9 ").repeated(300000);
    write("late.rtf", "{\\rtf1\\ansi " + body + "\\par \\u1046?}");
    ASSERT_EQ(ConvertFromCommandLine({ path("late.rtf"), path("late.txt") }).exitCode, 0);
    const QByteArray text = read("late.txt");
    EXPECT_TRUE(text.startsWith("\xef\xbb\xbf"
                                "caf\xc3\xa9 caf"))
        << text.left(20).toStdString();
    EXPECT_TRUE(text.endsWith("caf\xc3\xa9 \r\n\xd0\x96"));
    // The size is 3 bytes of BOM, plus 300000 × 6 bytes of text, plus 2 for CRLF, plus 2 for the
    // UTF-8 Ж.
    EXPECT_EQ(text.size(), 3 + 300000 * 6 + 2 + 2);
}

TEST_F(ConversionTest, RtfToRtfKeepsTableLinkAndPicture)
{
    write("in.rtf",
        "{\\rtf1\\ansi\\trowd\\trgaph120\\trleft10\\cellx1500\\cellx3000\\pard\\intbl one\\cell "
        "two\\cell\\row"
        "\\pard see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\"}}{\\fldrslt{\\ul site}}} "
        "{\\pict\\pngblip\\picw2\\pich3\\picwgoal30\\pichgoal45 89504e470d0a1a0a}\\par}");
    ASSERT_EQ(ConvertFromCommandLine({ path("in.rtf"), path("out.rtf") }).exitCode, 0);
    const rich::Document original = rich::readRtf(read("in.rtf"));
    const rich::Document rewritten = rich::readRtf(read("out.rtf"));
    // The source and the rewritten file must read as the same document, so the table, link and
    // picture all survive the rewrite.
    EXPECT_EQ(rewritten, original);
    ASSERT_EQ(rewritten.paragraphs.size(), 2u);
    ASSERT_EQ(rewritten.paragraphs[0].table.size(), 1u);
    const rich::TableRow &row = rewritten.paragraphs[0].table[0];
    EXPECT_EQ(row.gap, 120);
    EXPECT_EQ(row.left, 10);
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[1].rightEdge, 3000);
    // Cells are joined by a tab, the row ends with CRLF, and the picture adds no text. That leaves
    // the trailing space after "site".
    EXPECT_EQ(rich::plainText(rewritten), QStringLiteral("one\ttwo\r\nsee site "));
    const std::vector<rich::Run> &runs = rewritten.paragraphs[1].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].link, QStringLiteral("https://example.com/"));
    EXPECT_EQ(runs[1].text, QStringLiteral("site"));
    ASSERT_TRUE(runs[3].image.has_value());
    EXPECT_EQ(runs[3].image->data, QByteArray::fromHex("89504e470d0a1a0a"));
    // The picture's width comes from \picwgoal30, not from \picw.
    EXPECT_EQ(runs[3].image->widthTwips, 30);
}

// Conversions to RTF write as they read, a paragraph at a time; the bytes must be exactly those of
// the whole document written at once, which is what the editor saves.
TEST_F(ConversionTest, StreamedRtfOutputIsTheWholeDocumentsBytes)
{
    // Past the writer's one-megabyte piece, so the output reaches the file in several writes.
    const QByteArray manyLines = QByteArray("a line of text {with} \\ marks\t\xc3\xa9\r\n").repeated(40000);
    // This line is 2.8 million bytes of Windows-1252 with no line break. Its paragraph alone is
    // longer than the writer's piece.
    const QByteArray longLine = QByteArray("caf\xe9 \x80 ").repeated(400000); // Windows-1252, no break
    struct Case
    {
        const char *name;
        QByteArray source;
    };
    // The source file "in" has no ending, so its kind comes from its bytes. The expected document
    // is built the same way, with looksLikeRtf choosing readRtf or decoding followed by
    // fromPlainText.
    const Case cases[] = {
        { "empty text", "" },
        { "line ends of every kind", "one\r\ntwo\nthree\rfour\n\r\nfive\r\n" },
        { "ASCII only", "plain 7-bit text\nsecond\n" },
        { "UTF-8 with a BOM", "\xef\xbb\xbf\xd0\x96 first\n\xe2\x82\xac second" },
        { "only a BOM", "\xef\xbb\xbf" },
        { "a BOM then bytes that are no UTF-8", "\xef\xbb\xbf ok\n\xe9t\xe9\n\xe2\x82" },
        { "UTF-8 outside the BMP", "smile \xf0\x9f\x98\x80\n\xe2\x80\xa8 sep" },
        { "Windows-1252", "caf\xe9\r\n\x93quoted\x94\r\n" },
        { "many lines", manyLines },
        { "one long line", longLine },
        { "RTF with fonts, colours, bullets, numbers and a link",
            "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}{\\f2 Courier;}}"
            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
            "\\f0 A {\\f2\\cf2 mono} {\\highlight1 lit}\\par"
            "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}\\li360 bullet\\par"
            "\\pard{\\*\\pn\\pnlvlbody\\pndec} one\\par two\\par"
            "\\pard x{\\super 2} {\\field{\\*\\fldinst{HYPERLINK \"https://e.org/\"}}{\\fldrslt "
            "site}}\\par}" },
        { "RTF with tables before, between and after text",
            "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\par c\\cell\\row"
            "\\pard mid\\par\\trowd\\trqc\\cellx500\\pard\\intbl\\qc z\\cell\\row}" },
        { "RTF of many paragraphs",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + QByteArray(manyLines).replace("\r\n", "\\par ") + "}" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("in", c.source);
        const ConversionResult result = ConvertFromCommandLine({ path("in"), path("out.rtf") });
        ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();
        const rich::Document whole = rich::looksLikeRtf(c.source)
            ? rich::readRtf(c.source)
            : rich::fromPlainText(decodeText(c.source).text);
        // The streamed output must match, byte for byte, writeRtf of the document read all at
        // once.
        EXPECT_EQ(read("out.rtf"), rich::writeRtf(whole));
    }
}
