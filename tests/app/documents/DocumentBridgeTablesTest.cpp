// The model <-> QTextDocument bridge with tables, pictures and links.
#include "documents/ui/DocumentBridge.h"

#include "RichModelSamples.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

using namespace samples;

namespace {

QList<QTextTable *> tablesOf(const QTextDocument &document)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    }
    return tables;
}

// The format of the first picture in the document.
QTextImageFormat firstPicture(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat();
        }
    }
    return {};
}

class BridgeStructures : public ::testing::TestWithParam<Sample>
{ };

TEST_P(BridgeStructures, ModelToDocumentToModelIsIdentity)
{
    const Sample &sample = GetParam();
    QTextDocument document;
    document.setPlainText(QStringLiteral("old content\nthat must go"));
    quillet::fillDocument(document, sample.model);
    const rich::Document read = quillet::readDocument(document);
    EXPECT_TRUE(read == sample.model);
    // A second trip changes nothing either: what was read is in the form the bridge writes.
    QTextDocument again;
    quillet::fillDocument(again, read);
    EXPECT_TRUE(quillet::readDocument(again) == sample.model);

    long long modelTables = 0;
    for (const rich::Paragraph &paragraph : sample.model.paragraphs)
        modelTables += paragraph.isTable() ? 1 : 0;
    EXPECT_EQ(tablesOf(document).size(), modelTables);
}

INSTANTIATE_TEST_SUITE_P(Documents, BridgeStructures, ::testing::ValuesIn(structureSamples()),
    [](const ::testing::TestParamInfo<Sample> &info) { return std::string(info.param.name); });

TEST(BridgeTables, ShortRowsSpanTheWidestRowsColumns)
{
    QTextDocument document;
    quillet::fillDocument(document, tableBetweenParagraphs());
    const QList<QTextTable *> tables = tablesOf(document);
    ASSERT_EQ(tables.size(), 1);
    const QTextTable &table = *tables.front();
    EXPECT_EQ(table.rows(), 2);
    EXPECT_EQ(table.columns(), 3);
    EXPECT_EQ(table.cellAt(1, 1).columnSpan(), 2);
    EXPECT_EQ(table.cellAt(1, 2).column(), 1);
    // Shown with the widest row's cell widths (twips / 15) and its gap as padding.
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 1000 / 15.0);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 1000 / 15.0);
    EXPECT_DOUBLE_EQ(table.format().cellPadding(), 108 / 15.0);
}

TEST(BridgeTables, ColumnsAreAsWideAsTheirCellsWhereverTheRowStarts)
{
    struct Case
    {
        int left; // \trleft
        std::vector<int> edges; // \cellx
        std::vector<double> widths; // twips, as shown
        double margin; // pixels left of the row
    };
    // Rows the table button and the CSV import write start 100 twips left of the margin.
    const Case cases[] = {
        { -100, { 1500, 3100, 4700 }, { 1600, 1600, 1600 }, 0 },
        { 0, { 1000, 3000 }, { 1000, 2000 }, 0 },
        { 300, { 1300, 1800 }, { 1000, 500 }, 300 / 15.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<rich::TableCell> cells;
        for (int edge : c.edges)
            cells.push_back(cell(edge, { text(QStringLiteral("x")) }));
        const rich::Document model = doc({ table({ row(cells, 108, c.left), row(cells, 108, c.left) }) });
        QTextDocument document;
        quillet::fillDocument(document, model);
        QTextTable &shown = *tablesOf(document).front();
        const QList<QTextLength> widths = shown.format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), qsizetype(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_DOUBLE_EQ(widths[qsizetype(i)].rawValue(), c.widths[i] / 15.0) << "column " << i;
        EXPECT_DOUBLE_EQ(shown.format().leftMargin(), c.margin);

        // A row added in Qt gets the same start and edges as the others.
        shown.appendRows(1);
        const rich::TableRow added = quillet::readDocument(document).paragraphs.at(0).table.at(2);
        EXPECT_EQ(added.left, c.left);
        ASSERT_EQ(added.cells.size(), c.edges.size());
        for (size_t i = 0; i < c.edges.size(); ++i)
            EXPECT_EQ(added.cells[i].rightEdge, c.edges[i]) << "cell " << i;
    }
}

TEST(BridgeTables, EmptyParagraphsCellsAndTheBlockAfterATableTakeTheFontBeforeThemNotItsEmphasis)
{
    rich::CharFormat title;
    title.fontName = QStringLiteral("Nimbus Sans");
    title.halfPoints = 32;
    title.bold = true;
    title.color = 0xC00000;
    const rich::Document model = doc({ para({ run(QStringLiteral("Title"), title) }), para({}),
                                         table({ row({ cell(1000, { para({}) }) }) }) },
        QStringLiteral("DejaVu Serif"));
    QTextDocument document;
    quillet::fillDocument(document, model);
    const QTextTable &shown = *tablesOf(document).front();
    const QTextBlock blocks[] = { document.firstBlock().next(),
        shown.cellAt(0, 0).firstCursorPosition().block(), document.lastBlock() };
    for (const QTextBlock &block : blocks) {
        ASSERT_EQ(block.length(), 1); // empty
        // What typing there starts with, as a cursor in the block sees it.
        const QTextCharFormat typing = QTextCursor(block).charFormat();
        EXPECT_EQ(typing.fontFamilies().toStringList(), QStringList { QStringLiteral("Nimbus Sans") });
        EXPECT_DOUBLE_EQ(typing.fontPointSize(), 16);
        EXPECT_FALSE(typing.fontWeight() >= QFont::DemiBold);
        EXPECT_FALSE(typing.hasProperty(QTextFormat::ForegroundBrush));
    }
    EXPECT_TRUE(quillet::readDocument(document) == model);
}

TEST(BridgeTables, EditedCellsAndRowsReadBack)
{
    QTextDocument document;
    quillet::fillDocument(document, tableBetweenParagraphs());
    QTextTable &table = *tablesOf(document).front();
    QTextCursor cursor = table.cellAt(0, 1).lastCursorPosition();
    cursor.insertText(QStringLiteral("++"));
    cursor = table.cellAt(1, 1).firstCursorPosition();
    cursor.insertText(QStringLiteral("new paragraph"));
    cursor.insertBlock();

    rich::Document expected = tableBetweenParagraphs();
    auto &rows = expected.paragraphs[1].table;
    rows[0].cells[1].paragraphs[0].runs[0].text = QStringLiteral("b++");
    auto &wide = rows[1].cells[1].paragraphs;
    wide.insert(wide.begin(), text(QStringLiteral("new paragraph")));
    EXPECT_TRUE(quillet::readDocument(document) == expected);

    // A row added in Qt has no stored geometry: its edges follow the columns.
    table.appendRows(1);
    const rich::Document withRow = quillet::readDocument(document);
    const auto &added = withRow.paragraphs[1].table.at(2);
    ASSERT_EQ(added.cells.size(), 3u);
    EXPECT_EQ(added.cells[0].rightEdge, 1000);
    EXPECT_EQ(added.cells[2].rightEdge, 3000);
}

TEST(BridgeTables, TypingIntoTheBlocksAroundATableMakesParagraphs)
{
    QTextDocument document;
    quillet::fillDocument(document, tablesAtTheEdges());
    QTextCursor start(&document);
    start.insertText(QStringLiteral("title"));
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("last"));

    rich::Document expected = tablesAtTheEdges();
    expected.paragraphs.insert(expected.paragraphs.begin(), text(QStringLiteral("title")));
    expected.paragraphs.push_back(text(QStringLiteral("last")));
    EXPECT_TRUE(quillet::readDocument(document) == expected);
}

TEST(BridgePictures, BytesAreKeptAndThePictureIsAResource)
{
    const rich::Run picture = png(1440, 720);
    QTextDocument document;
    quillet::fillDocument(document, doc({ para({ picture }) }));
    const QTextImageFormat format = firstPicture(document);
    ASSERT_TRUE(format.isValid());
    // Shown at its goal size, 15 twips to the pixel.
    EXPECT_DOUBLE_EQ(format.width(), 96.0);
    EXPECT_DOUBLE_EQ(format.height(), 48.0);
    const QImage shown = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(4, 3));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(200, 30, 30));
    EXPECT_EQ(quillet::readDocument(document).paragraphs.at(0).runs.at(0).image->data, picture.image->data);

    // Without a goal size it shows at its own.
    quillet::fillDocument(document, doc({ para({ png() }) }));
    EXPECT_FALSE(firstPicture(document).hasProperty(QTextFormat::ImageWidth));
}

TEST(BridgePictures, ACopyInAnotherDocumentStillSavesTheSameBytes)
{
    const rich::Document model
        = doc({ para({ run(QStringLiteral("a")), png(600, 600), run(QStringLiteral("b")) }) });
    QTextDocument source;
    quillet::fillDocument(source, model);
    QTextCursor all(&source);
    all.select(QTextCursor::Document);
    QTextDocument target;
    QTextCursor(&target).insertFragment(QTextDocumentFragment(all));
    EXPECT_TRUE(quillet::readDocument(target) == model);
    // The target has no resource for it, but can decode one from the format.
    const QUrl name(firstPicture(target).name());
    EXPECT_EQ(quillet::pictureResource(target, name).value<QImage>().size(), QSize(4, 3));
    EXPECT_FALSE(quillet::pictureResource(target, QUrl(QStringLiteral("quillet-image:none"))).isValid());
}

TEST(BridgeLinks, ALinkIsAnAnchorWithNoLookOfItsOwn)
{
    QTextDocument document;
    quillet::fillDocument(
        document, doc({ para({ run(QStringLiteral("site"), {}, QStringLiteral("https://example.com/")) }) }));
    const QTextCharFormat format = document.firstBlock().begin().fragment().charFormat();
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.com/"));
    EXPECT_FALSE(format.fontUnderline());
    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
}

} // namespace
