// Tables, lists, hyperlinks and pictures as Word, LibreOffice, pandoc and WordPad write them.
#include "DocumentPrinters.h"
#include "documents/Rtf.h"

#include <gtest/gtest.h>

namespace quillet::rich {
using namespace Qt::StringLiterals;
namespace {

// kWordTable: a two-row table between "Before" and "After". Each row's \trowd is repeated in a
// group just before its \row. The first row's second cell holds a \par, so it has two paragraphs.
// The second row has one cell, with \trqc on the row and \qc on its paragraph. \trgaph108 and
// \trleft-108 give the gap 108 and left -108 that the case expects on every row.
const QByteArray kWordTable
    = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset0 Calibri;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
      "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\widctlpar\\wrapdefault\\itap0 \\f1\\fs22 Before\\par\r\n"
      "\\trowd \\irow0\\irowband0\\ltrrow\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 "
      "\\trftsWidth1\\tblind0\\tblindtype3 \\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3"
      "\\clwWidth4675\\clshdrawnil \\cellx4567\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3"
      "\\clwWidth4675\\clshdrawnil \\cellx9242\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl"
      "\\wrapdefault\\aspalpha\\faauto\\adjustright\\rin0\\lin0 \\f1\\fs22 {\\rtlch\\fcs1 \\ltrch\\fcs0 "
      "\\b\\insrsid123 Name}{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid123 \\cell }{\\cf2 Red} text\\par second"
      "\\cell \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\widctlpar\\intbl\\wrapdefault \\f1\\fs22 "
      "{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid123 \\trowd \\irow0\\irowband0\\ltrrow\\ts11\\trgaph108"
      "\\trleft-108 \\cellx4567\\cellx9242\\row }\r\n"
      "\\trowd \\irow1\\irowband1\\lastrow \\ltrrow\\ts11\\trgaph108\\trleft-108\\trqc \\clvertalt"
      "\\cellx9242\\pard\\plain \\ltrpar\\qc\\intbl \\f1\\fs22 Wide\\cell \\pard\\plain \\ltrpar\\intbl "
      "{\\trowd \\irow1\\irowband1\\lastrow \\ltrrow\\ts11\\trgaph108\\trleft-108\\trqc \\cellx9242\\row "
      "}\r\n"
      "\\pard\\plain \\ltrpar\\ql \\itap0 \\f1\\fs22 After\\par}";

// kLibreOfficeTable: three cells, then two. There is no \trgaph, so the expected gap is 0, and
// \trleft-55 gives left -55. The last cell of the second row is a bare \cell, which shows as the
// trailing tab in "Four\t".
const QByteArray kLibreOfficeTable
    = "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
      "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f4\\fswiss\\fprq2\\fcharset0 "
      "Liberation Sans;}}\r\n{\\stylesheet{\\s0\\snext0 Normal;}}\r\n"
      "\\pard\\plain \\s0\\ql\\widctlpar\\hyphpar0\\ltrpar\\cf0\\f4\\fs24 Intro\\par\r\n"
      "\\trowd\\trql\\trleft-55\\ltrrow\\trpaddft3\\trpaddt55\\clbrdrt\\brdrs\\brdrw10\\cellx3000"
      "\\clbrdrt\\brdrs\\cellx6000\\clbrdrt\\brdrs\\cellx9000\\pard\\plain \\s0\\ql\\widctlpar\\intbl"
      "\\hyphpar0\\ltrpar\\f4\\fs24{\\loch One}\\cell\\pard\\plain \\s0\\ql\\widctlpar\\intbl\\ltrpar\\f4"
      "\\fs24{\\i\\loch Two}\\cell\\pard\\plain \\s0\\intbl\\ltrpar\\f4\\fs24{\\loch Three}\\cell\\row"
      "\\pard\\trowd\\trql\\trleft-55\\ltrrow\\cellx4500\\cellx9000\\pard\\plain \\s0\\intbl\\ltrpar\\f4"
      "\\fs24{\\loch Four}\\cell\\pard\\plain \\s0\\intbl\\ltrpar\\f4\\fs24\\cell\\row\\pard\\pard\\plain "
      "\\s0\\ql\\ltrpar\\f4\\fs24 After\\par }";

// kPandocTable: each row sits in its own group and each cell paragraph in nested groups, ending
// with \par right before \cell. Without \trleft the expected left is 0; \trgaph120 gives the gap
// 120.
const QByteArray kPandocTable
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Helvetica;}{\\f1 \\fmodern Courier;}}\r\n"
      "{\\colortbl;\\red255\\green0\\blue0;}\r\n\\widowctrl\\hyphauto\r\n\r\n"
      "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 Intro\\par}\r\n"
      "{\r\n\\trowd "
      "\\trgaph120\r\n\\clbrdrb\\brdrs\\cellx2880\\clbrdrb\\brdrs\\cellx5760\r\n\\trkeep\\intbl\r\n"
      "{\r\n{{\\pard\\intbl \\ql \\f0 \\sa0 \\li0 \\fi0 Name\\par}\r\n\\cell}\r\n"
      "{{\\pard\\intbl \\qr \\f0 \\sa0 \\li0 \\fi0 Amount\\par}\r\n\\cell}\r\n}\r\n\\intbl\\row}\r\n"
      "{\r\n\\trowd \\trgaph120\r\n\\cellx2880\\cellx5760\r\n\\trkeep\\intbl\r\n"
      "{\r\n{{\\pard\\intbl \\ql \\f0 \\sa0 \\li0 \\fi0 {\\i caf\\u233?} {\\b bread}\\par}\r\n\\cell}\r\n"
      "{{\\pard\\intbl \\qr \\f0 \\sa0 \\li0 \\fi0 352\\par}\r\n\\cell}\r\n}\r\n\\intbl\\row}\r\n"
      "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 After\\par}\r\n}\r\n";

// kWordPadTable: one row after a single \pard\intbl. Its cells are written inline on one line, and
// \trleft8 gives left 8.
const QByteArray kWordPadTable
    = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
      "Calibri;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\f0\\fs22 before\\par\r\n\\trowd\\trgaph108\\trleft8\\trbrdrl\\brdrs\\brdrw10 "
      "\\trbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrw10"
      "\\brdrs\\cellx1500\\clbrdrl\\brdrw10\\brdrs\\cellx3000 \r\n"
      "\\pard\\intbl\\nowidctlpar\\f0\\fs22 a\\cell b\\cell\\row \r\n"
      "\\pard\\nowidctlpar\\sa200\\sl276\\slmult1 after\\par\r\n}\r\n";

// Expected results for one table sample: the plain text, the right edges of each row's cells, and
// the gap and left that every row must carry.
struct TableCase
{
    const char *name;
    QByteArray rtf;
    QString text; // plainText of what was read
    std::vector<std::vector<int>> edges; // of each row of the one table in it
    // Compared against TableRow::gap on every row, not only the first.
    int gap;
    int left;
};

// gtest finds this overload, so test output names a case by its name instead of dumping its RTF
// bytes.
void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.name;
}

// An empty fixture; it only gives TEST_P its parameter type.
class RtfTableReading : public testing::TestWithParam<TableCase>
{ };

TEST_P(RtfTableReading, findsTheTableBetweenItsParagraphs)
{
    const TableCase &c = GetParam();
    const Document d = readRtf(c.rtf);
    EXPECT_EQ(plainText(d), c.text) << testing::PrintToString(d);
    // Every sample must read as exactly three top-level paragraphs: the text before, one paragraph
    // whose table vector holds all the rows, and the text after.
    ASSERT_EQ(d.paragraphs.size(), 3u) << testing::PrintToString(d);
    EXPECT_FALSE(d.paragraphs[0].isTable());
    EXPECT_FALSE(d.paragraphs[2].isTable());
    const std::vector<TableRow> &table = d.paragraphs[1].table;
    ASSERT_EQ(table.size(), c.edges.size()) << testing::PrintToString(d);
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::vector<int> edges;
        for (const TableCell &cell : table[r].cells) {
            // Edges are collected in cell order, so comparing whole vectors checks both the cell
            // count and the order of the \cellx values.
            edges.push_back(cell.rightEdge);
            // Even a cell written with no text must hold at least one paragraph.
            EXPECT_FALSE(cell.paragraphs.empty());
        }
        EXPECT_EQ(edges, c.edges[r]) << "row " << r;
        EXPECT_EQ(table[r].gap, c.gap);
        EXPECT_EQ(table[r].left, c.left);
    }
}

// The last argument names each generated test after TableCase::name, for example
// Writers/RtfTableReading.findsTheTableBetweenItsParagraphs/word.
INSTANTIATE_TEST_SUITE_P(Writers, RtfTableReading,
    testing::Values(TableCase { "word", kWordTable, u"Before\r\nName\tRed text\r\nsecond\r\nWide\r\nAfter"_s,
                        { { 4567, 9242 }, { 9242 } }, 108, -108 },
        TableCase { "libreOffice", kLibreOfficeTable, u"Intro\r\nOne\tTwo\tThree\r\nFour\t\r\nAfter"_s,
            { { 3000, 6000, 9000 }, { 4500, 9000 } }, 0, -55 },
        TableCase { "pandoc", kPandocTable, u"Intro\r\nName\tAmount\r\ncaf\u00e9 bread\t352\r\nAfter"_s,
            { { 2880, 5760 }, { 2880, 5760 } }, 120, 0 },
        TableCase { "wordPad", kWordPadTable, u"before\r\na\tb\r\nafter"_s, { { 1500, 3000 } }, 108, 8 }),
    [](const testing::TestParamInfo<TableCase> &info) { return std::string(info.param.name); });

// Checks the formatting inside cells, not just their text, for kWordTable and kPandocTable.
TEST(RtfTables, cellTextKeepsItsFormatting)
{
    const Document word = readRtf(kWordTable);
    ASSERT_EQ(word.paragraphs.size(), 3u);
    const std::vector<TableRow> &table = word.paragraphs[1].table;
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[0].cells.size(), 2u);
    // The base format comes from \f1 (Calibri in the font table) and \fs22, kept as halfPoints 22.
    CharFormat calibri;
    calibri.fontName = u"Calibri"_s;
    calibri.halfPoints = 22;
    CharFormat bold = calibri;
    bold.bold = true;
    CharFormat red = calibri;
    // \cf2 indexes the color table. Its first entry is the empty one before ";", so index 2 is
    // \red255\green0\blue0, which gives 0xFF0000.
    red.color = 0xFF0000;
    ASSERT_EQ(table[0].cells[0].paragraphs.size(), 1u);
    // "Name" is bold from the \b in its own group. Groups holding only \rtlch, \fcs and \insrsid
    // controls add no run and change no format.
    EXPECT_EQ(table[0].cells[0].paragraphs[0].runs, std::vector<rich::Run> { textRun(u"Name"_s, bold) });
    const std::vector<Paragraph> &second = table[0].cells[1].paragraphs;
    ASSERT_EQ(second.size(), 2u) << "a \\par inside a cell starts a second paragraph in it";
    EXPECT_EQ(
        second[0].runs, (std::vector<rich::Run> { textRun(u"Red"_s, red), textRun(u" text"_s, calibri) }));
    EXPECT_EQ(second[1].runs, std::vector<rich::Run> { textRun(u"second"_s, calibri) });
    // \trqc sets the row alignment and \qc the paragraph alignment; these are two separate fields.
    EXPECT_EQ(table[1].alignment, RowAlignment::Center);
    EXPECT_EQ(table[1].cells[0].paragraphs[0].format.alignment, Alignment::Center);

    const Document pandoc = readRtf(kPandocTable);
    ASSERT_EQ(pandoc.paragraphs.size(), 3u);
    const TableRow &row = pandoc.paragraphs[1].table.at(1);
    ASSERT_EQ(row.cells.size(), 2u);
    ASSERT_EQ(row.cells[0].paragraphs.size(), 1u) << "pandoc's \\par before \\cell adds no paragraph";
    CharFormat italic;
    italic.italic = true;
    CharFormat boldOnly;
    boldOnly.bold = true;
    // The expected formats set only the toggled attribute, so the \f0 and \sa settings of these
    // paragraphs leave nothing in the runs.
    EXPECT_EQ(row.cells[0].paragraphs[0].runs,
        (std::vector<rich::Run> {
            textRun(u"caf\u00e9"_s, italic), textRun(u" "_s), textRun(u"bread"_s, boldOnly) }));
    // \qr on the cell paragraph gives Alignment::Right.
    EXPECT_EQ(row.cells[1].paragraphs[0].format.alignment, Alignment::Right);
}

TEST(RtfTables, brokenAndUnusualTables)
{
    // cellsPerRow lists the cell count of each row of the first table only. It is empty when no
    // table is read.
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString text;
        std::vector<int> cellsPerRow;
    };
    // Worked cases: a document cut off before \row still yields its open row, ending with "\r\n".
    // Text before \row without \cell becomes a last cell. Three \cell after one \cellx give three
    // cells. Three \cellx with one \cell give three cells, two of them empty ("a\t\t"). \nestcell,
    // \nestrow and \row outside a table only end paragraphs. \trowd\row with no cells adds no
    // table.
    const Case cases[] = {
        { "missingFinalRow", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell",
            u"a\tb\r\n"_s, { 2 } },
        { "missingFinalCellAndRow", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b",
            u"a\tb\r\n"_s, { 2 } },
        { "textBeforeRowIsALastCell", "{\\rtf1\\pard\\intbl a\\cell b\\row\\pard c\\par}", u"a\tb\r\nc"_s,
            { 2 } },
        { "moreCellsThanDefined", "{\\rtf1\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell c\\cell\\row}",
            u"a\tb\tc\r\n"_s, { 3 } },
        { "definedCellsNotWritten",
            "{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell\\row}", u"a\t\t\r\n"_s,
            { 3 } },
        { "rowsOfDifferentWidths",
            "{\\rtf1\\trowd\\cellx1\\pard\\intbl a\\cell\\row\\trowd\\cellx1\\cellx2\\cellx3\\pard\\intbl "
            "b\\cell "
            "c\\cell d\\cell\\row\\pard e\\par}",
            u"a\r\nb\tc\td\r\ne"_s, { 1, 3 } },
        { "emptyCells", "{\\rtf1\\trowd\\cellx1\\cellx2\\pard\\intbl\\cell\\cell\\row}", u"\t\r\n"_s, { 2 } },
        // Word's nested table: the inner cells become paragraphs of the outer cell.
        { "nestedTableFlattened",
            "{\\rtf1\\trowd\\cellx5000\\cellx9000\\pard\\intbl\\itap2 x\\nestcell "
            "y\\nestcell{\\*\\nesttableprops"
            "\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap1 outer\\cell "
            "z\\cell"
            "\\row\\pard after\\par}",
            u"x\r\ny\r\nouter\tz\r\nafter"_s, { 2 } },
        { "nestCellOutsideATable", "{\\rtf1 a\\nestcell b\\nestrow\\row c}", u"a\r\nb\r\nc"_s, {} },
        { "rowWithoutCellsIsNothing", "{\\rtf1 a\\par\\trowd\\row b}", u"a\r\nb"_s, {} },
        { "twoTablesSeparatedByAParagraph",
            "{\\rtf1\\trowd\\cellx1\\intbl a\\cell\\row\\pard mid\\par\\trowd\\cellx1\\intbl b\\cell\\row}",
            u"a\r\nmid\r\nb\r\n"_s, { 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Document d = readRtf(c.rtf);
        EXPECT_EQ(plainText(d), c.text) << testing::PrintToString(d);
        std::vector<int> cellsPerRow;
        // Rows of the first table are counted, and then the walk stops, so the second table in
        // twoTablesSeparatedByAParagraph does not add to {1}.
        for (const Paragraph &p : d.paragraphs) {
            for (const TableRow &row : p.table) {
                cellsPerRow.push_back(int(row.cells.size()));
                for (const TableCell &cell : row.cells)
                    EXPECT_FALSE(cell.paragraphs.empty());
            }
            if (p.isTable())
                break; // the first table only
        }
        EXPECT_EQ(cellsPerRow, c.cellsPerRow);
    }
}

// \listtable and \ls as Word and LibreOffice write them, with {\listtext} holding the marker
// the writer generated.
TEST(RtfLists, listTableAndOverrides)
{
    // The list table maps \listid100 to a bullet level 0 (\levelnfc23) and a decimal level 1,
    // \listid200 to \levelnfc0 and \levelnfc4 levels, and \listid300 to \levelnfc255. The override
    // table ties \ls1, \ls2 and \ls3 to these lists. \ls9 has no override.
    const QByteArray rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}{\\f1\\fcharset2 Symbol;}}\r\n"
          "{\\*\\listtable{\\list\\listtemplateid-1\\listhybrid{"
          "\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0"
          "\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}{\\listlevel"
          "\\levelnfc0\\levelnfcn0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
          "{\\listname ;}\\listid100}{\\list\\listtemplateid7{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
          "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}}\\listid200}"
          "{\\list{\\listlevel\\levelnfc255{\\leveltext;}}\\listid300}}\r\n"
          "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}{\\listoverride"
          "\\listid200\\listoverridecount0\\ls2}{\\listoverride\\listid300\\listoverridecount0\\ls3}}\r\n"
          "\\pard\\ql Intro\\par\r\n"
          "{\\listtext\\pard\\plain\\f1 \\'b7\\tab}\\pard\\fi-360\\li720\\ls1 Dot\\par\r\n"
          "{\\listtext\\pard\\plain 1.\\tab}\\pard\\fi-360\\li1440\\ilvl1\\ls1 Nested number\\par\r\n"
          "{\\listtext\\pard\\plain 1.\\tab}\\pard\\ls2 First\\par\r\n"
          "{\\listtext\\pard\\plain a.\\tab}\\pard\\ls2\\ilvl1 Letter\\par\r\n"
          "{\\listtext\\pard\\plain 2.\\tab}\\pard\\ls2\\ilvl7 Deeper than defined\\par\r\n"
          "\\pard\\ls3 No marker\\par\r\n"
          "\\pard\\ls9 Unknown override\\par\r\n"
          "\\pard After\\par}";
    const Document d = readRtf(rtf);
    // No {\listtext} marker ("·", "1.", "a.") reaches the plain text, so each line holds only the
    // paragraph's own text.
    EXPECT_EQ(plainText(d),
        u"Intro\r\nDot\r\nNested number\r\nFirst\r\nLetter\r\nDeeper than defined\r\nNo marker\r\n"
        "Unknown override\r\nAfter"_s);
    struct Expected
    {
        ListKind list;
        int level;
    };
    // One entry per paragraph, in order: Intro, Dot, Nested number, First, Letter, Deeper than
    // defined, No marker, Unknown override, After. \ilvl7 keeps level 7 although only two levels
    // are defined, and \ls3 with \levelnfc255 gives no list.
    const Expected expected[] = { { ListKind::None, 0 }, { ListKind::Bullet, 0 }, { ListKind::Decimal, 1 },
        { ListKind::Decimal, 0 }, { ListKind::Decimal, 1 }, { ListKind::Decimal, 7 }, { ListKind::None, 0 },
        { ListKind::Bullet, 0 }, { ListKind::None, 0 } };
    ASSERT_EQ(d.paragraphs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(d.paragraphs[i].format.list, expected[i].list) << i;
        EXPECT_EQ(d.paragraphs[i].format.listLevel, expected[i].level) << i;
    }
    // \li720 and \fi-360 are stored as the same numbers, with the negative first-line indent kept
    // as a hanging indent.
    EXPECT_EQ(d.paragraphs[1].format.leftIndent, 720);
    EXPECT_EQ(d.paragraphs[1].format.firstLineIndent, -360);
}

// An empty target means the field is not a hyperlink, so no run may carry a link.
struct LinkCase
{
    const char *name;
    QByteArray rtf;
    QString linkText;
    QString target;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfHyperlinks : public testing::TestWithParam<LinkCase>
{ };

// The visible text carries the target; the text around it does not; nothing of the instruction
// shows.
TEST_P(RtfHyperlinks, resultTextCarriesTheTarget)
{
    const LinkCase &c = GetParam();
    // Each field is placed between "before " and " after" in a single paragraph. This checks that
    // the field text joins the surrounding text without breaking the paragraph.
    const Document d = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}before " + c.rtf + " after}");
    EXPECT_EQ(plainText(d), u"before "_s + c.linkText + u" after"_s) << testing::PrintToString(d);
    ASSERT_EQ(d.paragraphs.size(), 1u);
    QString linked;
    for (const rich::Run &run : d.paragraphs[0].runs) {
        if (!run.link.isEmpty()) {
            EXPECT_EQ(run.link, c.target);
            // Only runs with a link are collected, so any surrounding text that wrongly carried
            // the link would show up here.
            linked += run.text;
        }
    }
    EXPECT_EQ(linked, c.target.isEmpty() ? QString() : c.linkText);
}

// Target forms: the \\l switch becomes "#_Toc123" on its own or is appended as "page.html#part";
// the \\o tooltip is dropped. In quotesEscapedInTarget the RTF escapes turn the instruction into
// HYPERLINK "a\"b\\c", and the field escapes then give a"b\c. A PAGE field keeps its result "7"
// with no link.
INSTANTIATE_TEST_SUITE_P(Writers, RtfHyperlinks,
    testing::Values(
        LinkCase { "pandoc",
            "{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/a?b=1\"}}{\\fldrslt{\\ul\r\nsite\r\n}}}",
            u"site"_s, u"http://x.org/a?b=1"_s },
        LinkCase { "word",
            "{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid1  HYPERLINK "
            "\"https://example.com/\" }"
            "{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid1 {\\*\\datafield 00d0c9ea79f9bace118c8200aa004ba90b02}}}"
            "{\\fldrslt {\\rtlch\\fcs1 \\ltrch\\fcs0 \\cs15\\ul\\cf2\\insrsid1 Example}}}",
            u"Example"_s, u"https://example.com/"_s },
        LinkCase { "wordAnchor", "{\\field{\\*\\fldinst{ HYPERLINK \\\\l \"_Toc123\" }}{\\fldrslt{Chapter}}}",
            u"Chapter"_s, u"#_Toc123"_s },
        LinkCase { "urlAndAnchorWithTooltip",
            "{\\field{\\*\\fldinst{HYPERLINK \"page.html\" \\\\l \"part\" \\\\o \"a tip\"}}{\\fldrslt see}}",
            u"see"_s, u"page.html#part"_s },
        LinkCase { "libreOfficeUnquoted",
            "{\\field{\\*\\fldinst HYPERLINK http://lo.org/ }{\\fldrslt {\\loch LO}}}", u"LO"_s,
            u"http://lo.org/"_s },
        LinkCase { "quotesEscapedInTarget",
            "{\\field{\\*\\fldinst{HYPERLINK \"a\\\\\"b\\\\\\\\c\"}}{\\fldrslt q}}", u"q"_s, u"a\"b\\c"_s },
        LinkCase { "otherFieldKeepsResult", "{\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 7}}", u"7"_s, u""_s },
        LinkCase { "wordPadNoStar", "{\\field{\\fldinst{HYPERLINK \"mailto:a@b.c\"}}{\\fldrslt{mail}}}",
            u"mail"_s, u"mailto:a@b.c"_s }),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// The bytes that the hex and \bin forms below must decode to.
const QByteArray kPngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
const QByteArray kJpegBytes = QByteArray::fromHex("ffd8ffe000104a464946000101");

struct PictureCase
{
    const char *name;
    QByteArray rtf;
    Image image;
};

void PrintTo(const PictureCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfPictures : public testing::TestWithParam<PictureCase>
{ };

// A picture becomes one middle run whose text is U+FFFC and whose image is set. plainText drops
// that run entirely.
TEST_P(RtfPictures, becomeOneImageRunBetweenTheText)
{
    const PictureCase &c = GetParam();
    const Document d = readRtf("{\\rtf1\\ansi a" + c.rtf + "b\\par}");
    ASSERT_EQ(d.paragraphs.size(), 1u) << testing::PrintToString(d);
    const std::vector<rich::Run> &runs = d.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u) << testing::PrintToString(d);
    EXPECT_EQ(runs[0].text, u"a"_s);
    EXPECT_EQ(runs[2].text, u"b"_s);
    ASSERT_TRUE(runs[1].image.has_value());
    EXPECT_EQ(runs[1].text, QString(QChar(0xFFFC)));
    EXPECT_EQ(*runs[1].image, c.image);
    EXPECT_EQ(plainText(d), u"ab"_s) << "a picture leaves no text";
}

// Builds an Image in its field order: kind, data, pixel width, pixel height, width goal, height
// goal.
Image image(Image::Kind kind, const QByteArray &data, int w, int h, int goalW, int goalH)
{
    return Image { kind, data, w, h, goalW, goalH };
}

// Hex split by CR, LF and spaces is joined. \binN takes N raw bytes, so \bin5 consumes {}\\} and
// only the next brace closes the group. \picscalex50 and \picscaley200 fold into the goals: 1000
// to 500 and 600 to 1200. Without a goal, the expected 300 equals 10 × 15 × 200 / 100, and the
// height goal stays 0. In wordShppict the \shppict picture is used and the \nonshppict copy is
// not.
INSTANTIATE_TEST_SUITE_P(Forms, RtfPictures,
    testing::Values(
        PictureCase { "pngHexSplitOverLines",
            "{\\pict\\pngblip\\picw16\\pich8\\picwgoal240\\pichgoal120\r\n89504e470d0a\r\n1a0a 0000 000d\n"
            "49484452}",
            image(Image::Kind::Png, kPngBytes, 16, 8, 240, 120) },
        PictureCase { "jpegHex", "{\\pict\\jpegblip\\picw2\\pich3 ffd8ffe000104a464946000101}",
            image(Image::Kind::Jpeg, kJpegBytes, 2, 3, 0, 0) },
        PictureCase { "pngBinary",
            "{\\pict\\pngblip\\picw4\\pich4\\picwgoal60\\pichgoal60\\bin16 " + kPngBytes + "}",
            image(Image::Kind::Png, kPngBytes, 4, 4, 60, 60) },
        PictureCase { "binaryHoldsBraces", "{\\pict\\jpegblip\\bin5 {}\\\\}}",
            image(Image::Kind::Jpeg, "{}\\\\}", 0, 0, 0, 0) },
        PictureCase { "scaleFoldedIntoGoal",
            "{\\pict\\picscalex50\\picscaley200\\pngblip\\picw10\\pich10\\picwgoal1000\\pichgoal600 "
            "89504e470d0a1a0a0000000d49484452}",
            image(Image::Kind::Png, kPngBytes, 10, 10, 500, 1200) },
        PictureCase { "scaleWithoutGoalUsesPixels",
            "{\\pict\\pngblip\\picscalex200\\picw10\\pich10 89504e470d0a1a0a0000000d49484452}",
            image(Image::Kind::Png, kPngBytes, 10, 10, 300, 0) },
        // Word: the PNG in \shppict, a metafile for old readers in \nonshppict.
        PictureCase { "wordShppict",
            "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}\\picscalex100"
            "\\picscaley100\\piccropl0\\picw16\\pich8\\picwgoal240\\pichgoal120\\pngblip\\bliptag-1"
            "{\\*\\blipuid 1234abcd1234abcd1234abcd1234abcd}89504e470d0a1a0a0000000d49484452}}"
            "{\\nonshppict{\\pict\\picscalex100\\picw16\\pich8\\wmetafile8\\bliptag-1 010009000003}}",
            image(Image::Kind::Png, kPngBytes, 16, 8, 240, 120) }),
    [](const testing::TestParamInfo<PictureCase> &info) { return std::string(info.param.name); });

// Pictures we cannot show go without a trace and without taking the text near them.
TEST(RtfPictures, otherKindsSkippedCleanly)
{
    // None of these becomes an image: metafile, EMF and DIB data, a \pict with no kind, and a
    // \pngblip with no data. The \bin6 case holds braces that must be consumed as data, not as
    // groups.
    const QByteArray cases[] = {
        "{\\pict\\wmetafile8\\picw100\\pich100 0100090000036e0400000000}",
        "{\\pict{\\*\\picprop}\\wmetafile8\\picw26\\pich26\\picwgoal15\\pichgoal15 \r\n0100090000}",
        "{\\pict\\emfblip\\picw5\\pich5 0100000064000000}", "{\\pict\\dibitmap0\\picw1\\pich1 28000000}",
        "{\\pict\\wmetafile8\\bin6 {{}}\\}}",
        "{\\pict\\picw1\\pich1 89504e47}", // no kind at all
        "{\\pict\\pngblip}", // no data
    };
    for (const QByteArray &picture : cases) {
        // The bold "a" and "b" are separate groups. Once the picture leaves nothing between them,
        // they must merge into a single bold run.
        const Document d = readRtf("{\\rtf1 {\\b a}" + picture + "{\\b b}\\par c}");
        EXPECT_EQ(plainText(d), u"ab\r\nc"_s) << picture.toStdString();
        ASSERT_EQ(d.paragraphs.size(), 2u);
        ASSERT_EQ(d.paragraphs[0].runs.size(), 1u) << picture.toStdString();
        EXPECT_FALSE(d.paragraphs[0].runs[0].image.has_value());
        EXPECT_TRUE(d.paragraphs[0].runs[0].format.bold);
    }
}

// \page and \sect each end a paragraph the way \par does.
TEST(RtfSections, pageAndSectionBreaksEndParagraphs)
{
    EXPECT_EQ(plainText(readRtf("{\\rtf1\\sectd a\\page b\\sect\\sectd c}")), u"a\r\nb\r\nc"_s);
}

} // namespace
} // namespace quillet::rich
