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
    // The column count is the split before joining: "1,5" counts as two.
    EXPECT_EQ(parseCsv(QStringLiteral("\"1,5\",kg"), QString()).columns, 3);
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
