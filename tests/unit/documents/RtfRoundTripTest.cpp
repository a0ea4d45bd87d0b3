// What the RTF writer writes, the reader reads back as the same document.
#include "DocumentPrinters.h"
#include "documents/Rtf.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

// Builds varied documents from a seeded generator, so a failure reproduces.
class DocumentGenerator
{
public:
    // The same seed always gives the same sequence of documents.
    explicit DocumentGenerator(unsigned seed)
        : m_random(seed)
    { }

    Document next()
    {
        // The default font may be empty, and a document has 1 to 8 top-level blocks, about 15% of
        // them tables. The result is normalised, so it can be compared directly with what the
        // reader returns.
        Document d;
        d.defaultFont = pick<QString>({ u""_s, u"Calibri"_s, u"Segoe UI"_s });
        const int paragraphs = between(1, 8);
        for (int p = 0; p < paragraphs; ++p) {
            if (chance(15))
                d.paragraphs.push_back(table());
            else
                d.paragraphs.push_back(paragraph());
        }
        return normalized(std::move(d));
    }

private:
    // Both bounds are inclusive, so between(1, 3) yields 1, 2 or 3.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // True for percent of the 100 equally likely values; for example, chance(15) holds for 1
    // through 15.
    bool chance(int percent) { return between(1, 100) <= percent; }

    template <typename T> T pick(std::initializer_list<T> values)
    {
        // Picks one element uniformly. T is given explicitly where the literals alone would deduce
        // another type, as with Rgb from integer literals.
        return *(values.begin() + between(0, int(values.size()) - 1));
    }

    Paragraph paragraph()
    {
        Paragraph paragraph;
        paragraph.format = paragraphFormat();
        // A paragraph may have zero runs. An image run's text becomes a single U+FFFC, as the
        // picture run in tableLinkAndPicture has.
        const int runs = between(0, 5);
        for (int r = 0; r < runs; ++r) {
            rich::Run run = textRun(text(), charFormat());
            if (chance(15))
                run.link
                    = pick<QString>({ u"https://example.com/a?b=1&c"_s, u"#anchor"_s, u"page.html#part"_s,
                        u"C:\\notes\\a \"quoted\" file.txt"_s, u"mailto:caf\u00e9@x.org"_s, u"#"_s });
            if (chance(10)) {
                // The four integers map to \picw, \pich, \picwgoal and \pichgoal, in that order,
                // as writesTablesLinksAndPicturesAsOtherReadersExpect shows with 16, 8, 240 and
                // 120.
                run.image = Image { pick({ Image::Kind::Png, Image::Kind::Jpeg }), imageBytes(),
                    between(0, 500), between(0, 500), pick({ 0, 1500, 7200 }), pick({ 0, 900 }) };
                run.text = QString(QChar(0xFFFC));
            }
            paragraph.runs.push_back(std::move(run));
        }
        return paragraph;
    }

    Paragraph table()
    {
        // 1 to 3 rows of 1 to 4 cells each. Cell paragraphs come from paragraph(), which never
        // makes a table, so no table is nested.
        Paragraph result;
        const int rows = between(1, 3);
        for (int r = 0; r < rows; ++r) {
            TableRow row;
            row.gap = pick({ 0, 108, 120 });
            row.left = pick({ 0, -108, 360 });
            row.alignment = pick({ RowAlignment::Left, RowAlignment::Center, RowAlignment::Right });
            const int cells = between(1, 4); // rows of one table may differ
            for (int c = 0; c < cells; ++c) {
                TableCell cell;
                // Right edges grow along the row: 1440, 2880 and so on, each plus 0 or 7 so that
                // they are not always round.
                cell.rightEdge = 1440 * (c + 1) + pick({ 0, 7 });
                // A cell may get no paragraphs at all; normalisation then gives it one empty
                // paragraph.
                const int count = between(0, 3);
                for (int i = 0; i < count; ++i)
                    cell.paragraphs.push_back(paragraph());
                row.cells.push_back(std::move(cell));
            }
            result.table.push_back(std::move(row));
        }
        return result;
    }

    QByteArray imageBytes()
    {
        QByteArray bytes;
        // 63, 64 and 65 bytes straddle the 64-byte width of one line of hex in a written picture.
        const int size = pick({ 1, 63, 64, 65, 200 });
        for (int i = 0; i < size; ++i)
            bytes.append(char(between(0, 255)));
        return bytes;
    }

    QString text()
    {
        // Pieces chosen to stress the writer: RTF specials, words that could run into a control
        // word, 1252 characters, others, a surrogate pair, a 1252 hole, leading spaces.
        static const QString pieces[] = { u"plain"_s, u" "_s, u"  two spaces"_s, u"\\"_s, u"{"_s, u"}"_s,
            u"\t"_s, u"\u2028"_s, u"123"_s, u"-dash"_s, u"caf\u00e9"_s, u"\u20ac"_s, u"\u2014"_s, u"\u00a0"_s,
            u"\u0416\u0438\u0437\u043d\u044c"_s, u"\u65e5\u672c"_s, u"\U0001F600"_s, u"\u0081"_s, u"\u0080"_s,
            u"\u007f"_s, u"\u0001"_s, u";"_s, u"?"_s, u"x"_s, u"\u00ff"_s, u"\uffff"_s, u"\u8000"_s };
        QString t;
        const int count = between(1, 6);
        for (int i = 0; i < count; ++i)
            t += pieces[between(0, int(std::size(pieces)) - 1)];
        return t;
    }

    CharFormat charFormat()
    {
        CharFormat f;
        if (chance(40))
            f.fontName = pick<QString>({ u"Arial"_s, u"Courier New"_s, u"Calibri"_s, u"Sch\u00f6n Sans"_s,
                u"\u5fae\u8f6f\u96c5\u9ed1"_s, u"Symbol"_s });
        if (chance(40))
            f.halfPoints = pick({ 16, 20, 24, 28, 72 });
        f.bold = chance(30);
        f.italic = chance(30);
        f.underline = chance(20);
        f.strike = chance(10);
        if (chance(30))
            f.color = pick<Rgb>({ 0xFF0000, 0x000000, 0x123456, 0x00FF00 });
        if (chance(20))
            f.background = pick<Rgb>({ 0xFFFF00, 0x000000, 0x123456 });
        if (chance(15))
            f.vertical = pick({ VerticalAlign::Superscript, VerticalAlign::Subscript });
        return f;
    }

    ParagraphFormat paragraphFormat()
    {
        ParagraphFormat f;
        // Half of all paragraphs keep the default format. List items get WordPad's -360 first-line
        // and 720 left indents.
        if (chance(50))
            return f;
        f.alignment = pick({ Alignment::Left, Alignment::Center, Alignment::Right, Alignment::Justify });
        if (chance(40)) {
            f.list = pick({ ListKind::Bullet, ListKind::Decimal });
            f.listLevel = chance(20) ? between(1, 3) : 0;
            f.firstLineIndent = -360;
            f.leftIndent = 720;
        } else {
            f.leftIndent = pick({ 0, 360, 1440 });
            f.firstLineIndent = pick({ 0, -360, 720 });
        }
        f.rightIndent = pick({ 0, 360 });
        f.spaceBefore = pick({ 0, 120 });
        f.spaceAfter = pick({ 0, 200 });
        return f;
    }

    std::mt19937 m_random;
};

TEST(RtfRoundTrip, generatedDocumentsReadBackIdentical)
{
    DocumentGenerator generator(20240611);
    for (int i = 0; i < 2000; ++i) {
        const Document d = generator.next();
        const QByteArray rtf = writeRtf(d);
        const Document back = readRtf(rtf);
        // On a mismatch, the report shows the document's index and the RTF that was written for
        // it.
        ASSERT_EQ(back, d) << "document " << i << "\n" << rtf.toStdString();
    }
}

TEST(RtfRoundTrip, handPickedDocuments)
{
    Document empty;
    // The empty document is one paragraph with no runs, matching what reading "{\rtf1}" gives.
    empty.paragraphs.resize(1);

    // Text ending in two CRLFs leaves trailing empty paragraphs, which the writer must still emit.
    Document trailingEmptyParagraphs = fromPlainText(u"a\r\n\r\n"_s);

    Document consecutiveLists;
    // Adjacent lists of each kind, a switch from bullets to numbers, and a list that resumes after
    // a plain paragraph.
    for (ListKind kind : { ListKind::Bullet, ListKind::Bullet, ListKind::Decimal, ListKind::Decimal,
             ListKind::None, ListKind::Decimal }) {
        Paragraph p;
        p.format.list = kind;
        p.runs.push_back(textRun(u"item"_s));
        consecutiveLists.paragraphs.push_back(p);
    }

    Document sizeBackToDefault;
    CharFormat big;
    big.halfPoints = 48;
    big.bold = true;
    CharFormat boldOnly;
    boldOnly.bold = true;
    // The size falls back to the default after the big run, while bold carries on. The writer has
    // to reset the size explicitly, and "9" must not merge into a preceding control word.
    sizeBackToDefault.paragraphs.push_back(
        Paragraph { {}, { textRun(u"big"_s, big), textRun(u"normal"_s, boldOnly), textRun(u"9"_s) }, {} });

    for (const Document &d : { empty, trailingEmptyParagraphs, consecutiveLists, sizeBackToDefault }) {
        const QByteArray rtf = writeRtf(d);
        EXPECT_EQ(readRtf(rtf), d) << rtf.toStdString();
    }
}

TEST(RtfRoundTrip, plainTextSurvives)
{
    const QString texts[]
        = { u""_s, u"one line"_s, u"a\r\nb\r\n"_s, u"\r\n\r\n"_s, u"tab\there {brace} \\ back"_s,
              u"caf\u00e9 \u20ac \u0416 \u65e5 \U0001F600"_s, u"trailing space \r\n leading space"_s };
    for (const QString &text : texts) {
        const QByteArray rtf = writeRtf(fromPlainText(text));
        EXPECT_EQ(plainText(readRtf(rtf)), text) << rtf.toStdString();
    }
}

TEST(RtfWriter, writesCompactAsciiRtf)
{
    Document d;
    d.defaultFont = u"Calibri"_s;
    Paragraph p;
    p.format.alignment = Alignment::Center;
    CharFormat bold;
    bold.bold = true;
    p.runs = { textRun(u"caf\u00e9 "_s), textRun(u"\u0416\U0001F600"_s, bold), textRun(u"{\\}\t."_s) };
    d.paragraphs.push_back(p);
    Paragraph bullet;
    bullet.format.list = ListKind::Bullet;
    bullet.runs = { textRun(u"item"_s) };
    d.paragraphs.push_back(bullet);

    const QByteArray rtf = writeRtf(d);
    // Every byte of the output is below 0x80; anything beyond ASCII is escaped.
    for (char c : rtf)
        ASSERT_TRUE(quint8(c) < 0x80) << rtf.toStdString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"))
        << rtf.toStdString();
    EXPECT_TRUE(
        rtf.contains("\\pard\\qc caf\\'e9 \\b\\u1046 ?\\u-10179 ?\\u-8704 ?\\b0\\{\\\\\\}\\tab.\\par"))
        << rtf.toStdString();
    EXPECT_TRUE(
        rtf.contains("\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"))
        << rtf.toStdString();
    // Bullets use the Symbol font, which is added to the font table as \f1 after the default font
    // \f0.
    EXPECT_TRUE(rtf.contains("{\\f1\\fnil\\fcharset2 Symbol;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
    EXPECT_EQ(readRtf(rtf), d);
}

TEST(RtfWriter, colourTableOnlyWhenUsed)
{
    EXPECT_FALSE(writeRtf(fromPlainText(u"x"_s)).contains("colortbl"));
    Document d = fromPlainText(u"x"_s);
    d.paragraphs[0].runs[0].format.color = 0x102030;
    d.paragraphs[0].runs[0].format.background = 0xFFFF00;
    const QByteArray rtf = writeRtf(d);
    // Colours are indexed in order of first use after the empty entry 0. Here 0x102030 is 16, 32,
    // 48 at index 1, and the yellow background is at index 2.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red16\\green32\\blue48;\\red255\\green255\\blue0;}"))
        << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\cf1\\highlight2 x")) << rtf.toStdString();
}

TEST(RtfWriter, raisedAndLoweredTextInGroups)
{
    Document d = fromPlainText(u"E=mc2 x"_s);
    CharFormat raised;
    raised.vertical = VerticalAlign::Superscript;
    d.paragraphs[0].runs = { textRun(u"E=mc"_s), textRun(u"2"_s, raised), textRun(u" x"_s) };
    const QByteArray rtf = writeRtf(d);
    // The raised digit is wrapped in its own group, so leaving superscript needs no \nosupersub.
    EXPECT_TRUE(rtf.contains("E=mc{\\super 2} x\\par")) << rtf.toStdString();
    EXPECT_EQ(readRtf(rtf), d);
}

// A document with one of everything the writer knows beyond text.
Document tableLinkAndPicture()
{
    Document d;
    d.paragraphs.push_back(Paragraph { {}, { textRun(u"Before"_s) }, {} });
    CharFormat bold;
    bold.bold = true;
    // Fields are gap, left, alignment and cells; 108, -108 and Center are written as
    // \trgaph108\trleft-108\trqc.
    TableRow first { 108, -108, RowAlignment::Center, {} };
    first.cells.push_back(TableCell { 2000, { Paragraph { {}, { textRun(u"Name"_s, bold) }, {} } } });
    ParagraphFormat right;
    right.alignment = Alignment::Right;
    first.cells.push_back(TableCell { 4000,
        { Paragraph { right, { textRun(u"two"_s) }, {} }, Paragraph { {}, { textRun(u"lines"_s) }, {} } } });
    TableRow second { 108, -108, RowAlignment::Left, {} };
    // A cell holding only an empty paragraph is written as "\pard\intbl\cell".
    second.cells.push_back(TableCell { 4000, { Paragraph {} } });
    Paragraph table;
    table.table = { first, second };
    d.paragraphs.push_back(table);
    Paragraph after;
    after.runs.push_back(textRun(u"see "_s));
    // The third argument is the link, written as a HYPERLINK field. Each quote inside the URL gets
    // a backslash, and RTF escaping then doubles that backslash.
    after.runs.push_back(textRun(u"the site"_s, bold, u"https://example.com/?a=\"b\""_s));
    rich::Run picture = textRun(QString(QChar(0xFFFC)));
    picture.image = Image { Image::Kind::Png, QByteArray(100, '\x89'), 16, 8, 240, 120 };
    after.runs.push_back(picture);
    d.paragraphs.push_back(after);
    return d;
}

TEST(RtfWriter, writesTablesLinksAndPicturesAsOtherReadersExpect)
{
    const Document d = tableLinkAndPicture();
    const QByteArray rtf = writeRtf(d);
    // Paragraphs inside one cell are separated by \par, and the last one ends with \cell. Bold
    // from "Name" carries into the next cell, so "two" has to begin with \b0.
    EXPECT_TRUE(rtf.contains("\\trowd\\trgaph108\\trleft-108\\trqc\\cellx2000\\cellx4000\r\n"
                             "\\pard\\intbl\\b Name\\cell\r\n\\pard\\intbl\\qr\\b0 two\\par\r\n"
                             "\\pard\\intbl lines\\cell\r\n\\row\r\n"))
        << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\trowd\\trgaph108\\trleft-108\\cellx4000\r\n\\pard\\intbl\\cell\r\n\\row\r\n"
                             "\\pard see "))
        << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/?a=\\\\\"b\\\\\"\"}}"
                             "{\\fldrslt{\\b the site}}}"))
        << rtf.toStdString();
    // 100 bytes: a line of 64 and a line of 36, in hex.
    const QByteArray pict = "{\\pict\\pngblip\\picw16\\pich8\\picwgoal240\\pichgoal120\r\n"
        + QByteArray(128, '8').replace("88", "89") + "\r\n" + QByteArray(72, '8').replace("88", "89")
        + "\r\n}";
    // Replacing "88" with "89" turns 2n eights into n copies of "89", the hex for n bytes of 0x89.
    EXPECT_TRUE(rtf.contains(pict)) << rtf.toStdString();
    EXPECT_EQ(readRtf(rtf), d);
}

TEST(RtfRoundTrip, tablesNormalizeToWhatReadsBack)
{
    // A nested table flattens into its cell; a row without cells goes; a cell without paragraphs
    // gets one; two tables side by side are one; a cell may end in an empty paragraph.
    Paragraph inner;
    // The inner table has three cells, and its 900 cell has no paragraphs.
    inner.table = { TableRow { 0, 0, RowAlignment::Left,
        { TableCell { 500, { Paragraph { {}, { textRun(u"x"_s) }, {} } } }, TableCell { 900, {} },
            TableCell { 1000, { Paragraph { {}, { textRun(u"y"_s) }, {} } } } } } };
    Paragraph outer;
    // The second, default-constructed TableRow has no cells.
    outer.table
        = { TableRow { 0, 0, RowAlignment::Left,
                { TableCell { 2000, { inner, Paragraph { {}, { textRun(u"z"_s) }, {} }, Paragraph {} } },
                    TableCell { 3000, {} } } },
              TableRow {} };
    Paragraph another;
    another.table = { TableRow { 5, 6, RowAlignment::Right, { TableCell { 7, {} } } } };
    Document d;
    d.paragraphs = { outer, another };
    const Document n = normalized(d);
    // The two top-level tables merge into one paragraph holding two rows. The cell-less row is
    // dropped, and the single row of "another" follows outer's first row.
    ASSERT_EQ(n.paragraphs.size(), 1u);
    ASSERT_EQ(n.paragraphs[0].table.size(), 2u);
    const std::vector<Paragraph> &cell = n.paragraphs[0].table[0].cells[0].paragraphs;
    // The first cell ends up with four paragraphs: x and y from the flattened inner table, then z,
    // then the trailing empty paragraph.
    ASSERT_EQ(cell.size(), 4u);
    EXPECT_EQ(plainText(n), u"x\r\ny\r\nz\r\n\t\r\n\r\n"_s);
    // Normalising twice changes nothing.
    EXPECT_EQ(normalized(n), n);
    const QByteArray rtf = writeRtf(d);
    // The writer also accepts the document before it is normalised, and reading back yields the
    // normalised form.
    EXPECT_EQ(readRtf(rtf), n) << rtf.toStdString();
}

TEST(RtfRoundTrip, tablesLinksAndPicturesSurvive)
{
    const Document d = tableLinkAndPicture();
    ASSERT_EQ(normalized(d), d);
    EXPECT_EQ(readRtf(writeRtf(d)), d);
    // In plain text, cells are joined by a tab, and paragraphs and rows by CRLF. The second row's
    // single empty cell therefore shows as an empty line.
    EXPECT_EQ(plainText(d), u"Before\r\nName\ttwo\r\nlines\r\n\r\nsee the site"_s);
}

} // namespace
} // namespace quillet::rich
