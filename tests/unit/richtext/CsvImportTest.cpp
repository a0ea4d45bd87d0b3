// Delimited files as tables.
#include "richtext/CsvImport.h"

#include <gtest/gtest.h>

#include <ostream>

// Cells in failure messages as text; global, beside QString, for GoogleTest to find.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace quillet;

TEST(CsvImport, ShapeWidthsAndEmptyCells)
{
    const CsvTable csv = parseCsv(QStringLiteral("a,b\r\nc,d,e\r\nf\r\n"), QString());
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.columns, 3);
    const auto table = tableFromCsv(csv);
    ASSERT_TRUE(table);
    clsRTFtable t = *table;
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.Columns(), 3);
    EXPECT_EQ(t.Cell(2, 3).Contents.toString(), QStringLiteral("e"));
    EXPECT_TRUE(t.Cell(1, 3).Contents.toString().isEmpty());
    EXPECT_TRUE(t.Cell(3, 2).Contents.toString().isEmpty());
    EXPECT_EQ(t.Column(1).xWidth, (1 + 4) * 80); // no field longer than one character

    const CsvTable wide = parseCsv(QStringLiteral("0123456789,x"), QStringLiteral(","));
    EXPECT_EQ(wide.longest, 10);
    EXPECT_EQ(tableFromCsv(wide)->Column(2).xWidth, 1120);
}

TEST(CsvImport, QuotesAndDelimiters)
{
    struct Case
    {
        const char *line;
        const char *delimiter;
        QStringList cells;
    };
    const Case cases[] = {
        { "\"x y\",z", ",", { "x y", "z" } }, { "\",z", ",", { "\"", "z" } }, // a lone quote stays
        { "a,b;c", ";", { "a,b", "c" } },
        { "\"1,5\",kg", ",", { "1,5", "kg" } }, // the delimiter inside a quoted value
        { "\"a;b\";\"c\"", ";", { "a;b", "c" } },
        { "\"never closed,x", ",", { "\"never closed,x" } }, // runs to the end, kept as it stands
        // A doubled quote inside a quoted value is one quote.
        { "\"He said \"\"hi\"\"\"", ",", { "He said \"hi\"" } },
        { "\"\"\"edges\"\"\",x", ",", { "\"edges\"", "x" } }, // quotes at both ends of the value
        { "\"\"\"\",\"\"\"\"\"\"", ",", { "\"", "\"\"" } }, // values of nothing but quotes
        { "\"a\"\",b\",c", ",", { "a\",b", "c" } }, // a doubled quote right before the delimiter
        { "\"\",x,\"\"", ",", { "", "x", "" } }, // empty quoted values
        { "a\"b,c\"", ",", { "a\"b", "c\"" } }, // quotes inside a value that is not quoted stay
    };
    for (const Case &c : cases) {
        const CsvTable csv = parseCsv(QString::fromUtf8(c.line), QString::fromLatin1(c.delimiter));
        ASSERT_EQ(csv.rows.size(), 1u) << c.line;
        EXPECT_EQ(csv.rows[0], c.cells) << c.line;
    }
    // A delimiter inside quotes makes no column: "1,5" is one cell, not two and an empty third.
    EXPECT_EQ(parseCsv(QStringLiteral("\"1,5\",kg"), QString()).columns, 2);
    EXPECT_EQ(parseCsv(QStringLiteral("\"1,5\",kg"), QString()).longest, 3);
}

TEST(CsvImport, EmptyFileAndOversizedFiles)
{
    const CsvTable empty = parseCsv(QString(), QString());
    EXPECT_TRUE(empty.rows.empty());
    const auto table = tableFromCsv(empty);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->TableText().isEmpty());

    QString wideLine;
    for (int i = 0; i <= MaxTableColumns; ++i)
        wideLine += QStringLiteral("x,");
    EXPECT_FALSE(tableFromCsv(parseCsv(wideLine, QString())));
}

TEST(CsvImport, ColumnWidthsFitTheTextWhereThePageAllows)
{
    // Every width below is the text's need plus 246 twips: the gap of 108 on either side and 30
    // for the borders.
    struct Case
    {
        const char *name;
        std::vector<ColumnNeed> needs; // { whole, word }
        qint32 page;
        std::vector<qint32> widths;
    };
    const Case cases[] = {
        { "every cell on one line", { { 1000, 400 }, { 500, 500 } }, 10000, { 1246, 746 } },
        { "no page limit", { { 20000, 400 }, { 500, 500 } }, 0, { 20246, 746 } },
        // 3092 would not fit on 2092: each column keeps its longest word, the first gets the
        // 500 twips to spare, since the second needs no more than its word.
        { "shared", { { 2000, 500 }, { 600, 600 } }, 2092, { 1246, 846 } },
        // Lacking 1500 and 500 beyond their words, they share the 500 to spare as 375 and 125.
        { "shared by need", { { 2000, 500 }, { 1100, 600 } }, 2092, { 1121, 971 } },
        { "words wider than the page", { { 1000, 800 }, { 1000, 900 } }, 1000, { 1046, 1146 } },
        { "an empty column", { { 0, 0 } }, 10000, { 366 } },
        { "wider than any editor shows", { { 40000, 40000 } }, 0, { 31680 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitColumnWidths(c.needs, c.page), c.widths);
    }
}
