// The streaming plain-text path gives exactly the bytes of the whole-document path.
#include "documents/RtfSink.h"
#include "DocumentPrinters.h"
#include "documents/Rtf.h"
#include "documents/TextEncoding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

// What the batch conversion writes: Windows-1252, or UTF-8 with a BOM when that cannot hold it.
QByteArray streamedText(const QByteArray &rtf)
{
    for (const bool utf8 : { false, true }) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EncodedTextSink sink(buffer, utf8);
        parseRtf(rtf, sink);
        if (sink.needsUtf8())
            continue;
        EXPECT_TRUE(sink.flush());
        return buffer.data();
    }
    ADD_FAILURE() << "UTF-8 asked for UTF-8";
    return {};
}

QByteArray wholeDocumentText(const QByteArray &rtf)
{
    return encodeText(plainText(readRtf(rtf)), TextEncoding::Windows1252);
}

TEST(RtfSink, streamedTextEqualsWholeDocumentText)
{
    const QByteArray cases[] = {
        "{\\rtf1 Hello}",
        "{\\rtf1 a\\par b\\line c\\par\\par}",
        "{\\rtf1 caf\\'e9 \\u8364?}", // all in 1252
        "{\\rtf1 caf\\'e9 \\u1046?\\par x}", // not: UTF-8 from the start
        "{\\rtf1 \\u-10179?\\u-8704? emoji}",
        "{\\rtf1 lone \\u-10179? high\\par \\u-8704? low}",
        "{\\rtf1 a{\\pict\\pngblip 89504e47}b\\par\\trowd\\cellx1\\cellx2\\intbl c\\cell d\\cell\\row "
        "\\pard e\\par}",
        "{\\rtf1\\trowd\\cellx1\\intbl x\\par y\\cell\\row}",
        "{\\rtf1\\ansicpg1251 \\'c6\\'e8}",
        "{\\rtf1 \\u129?\\u141?}", // the holes of 1252 are kept as their bytes
        "",
        "no rtf at all",
    };
    for (const QByteArray &rtf : cases)
        EXPECT_EQ(streamedText(rtf), wholeDocumentText(rtf)) << rtf.toStdString();
}

TEST(RtfSink, streamedTextOfFilesOtherProgramsWrote)
{
    const QDir dir(QStringLiteral(QUILLET_FIXTURES "/corpus"));
    const QStringList files = dir.entryList({ QStringLiteral("*.rtf") }, QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus files";
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        EXPECT_EQ(streamedText(rtf), wholeDocumentText(rtf)) << name.toStdString();
    }
}

// Long text goes out in pieces; a surrogate pair split between two of them is still one
// character, wherever the split falls.
TEST(RtfSink, longTextAcrossPieces)
{
    for (const int prefix : { (1 << 16) - 1, (1 << 16), (1 << 20) - 3, (1 << 20) - 2, (1 << 20) - 1 }) {
        const QByteArray rtf = "{\\rtf1 " + QByteArray(prefix, 'a') + "\\u-10179?\\u-8704?"
            + QByteArray(70000, 'b') + "\\u1046?}";
        const QByteArray streamed = streamedText(rtf);
        EXPECT_TRUE(streamed == wholeDocumentText(rtf)) << prefix;
        EXPECT_TRUE(streamed.contains("a\xf0\x9f\x98\x80"
                                      "b"))
            << prefix;
    }
}

TEST(PlainText, tablesAndPictures)
{
    Document d;
    d.paragraphs.push_back(Paragraph { {}, { textRun(u"intro"_s) }, {} });
    Paragraph table;
    TableRow row;
    row.cells
        = { TableCell { 1, { Paragraph { {}, { textRun(u"a"_s) }, {} } } }, TableCell { 2, { Paragraph {} } },
              TableCell { 3, { Paragraph { {}, { textRun(u"b\u2028c"_s) }, {} } } } };
    TableRow second;
    second.cells = { TableCell { 1, { Paragraph { {}, { textRun(u"d"_s) }, {} } } } };
    table.table = { row, second };
    d.paragraphs.push_back(table);
    rich::Run picture = textRun(QString(QChar(0xFFFC)));
    picture.image = Image { Image::Kind::Jpeg, "x", 1, 1, 0, 0 };
    d.paragraphs.push_back(Paragraph { {}, { textRun(u"e"_s), picture, textRun(u"f"_s) }, {} });
    EXPECT_EQ(plainText(d), u"intro\r\na\t\tb\r\nc\r\nd\r\nef"_s);

    // A table at either end: no empty line before it, its last row still ends the line.
    Document onlyTable;
    onlyTable.paragraphs.push_back(table);
    EXPECT_EQ(plainText(onlyTable), u"a\t\tb\r\nc\r\nd\r\n"_s);
}

} // namespace
} // namespace quillet::rich
