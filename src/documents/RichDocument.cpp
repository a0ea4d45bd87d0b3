#include "documents/RichDocument.h"

#include "documents/RtfSink.h"

namespace quillet::rich {

namespace {

class StringTextSink : public PlainTextSink
{
public:
    QString text;

protected:
    void put(QStringView piece) override { text.append(piece); }
};

void replayParagraphs(const std::vector<Paragraph> &paragraphs, bool inCell, RtfSink &sink);

void replayTable(const std::vector<TableRow> &table, bool inCell, RtfSink &sink)
{
    if (inCell) {
        // A table in a cell reads back flattened: its cells' paragraphs, one after another.
        for (const TableRow &row : table) {
            for (const TableCell &cell : row.cells)
                replayParagraphs(cell.paragraphs, true, sink);
        }
        return;
    }
    for (const TableRow &row : table) {
        if (row.cells.empty())
            continue;
        RowFormat format { row.gap, row.left, row.alignment, {} };
        for (const TableCell &cell : row.cells) {
            if (cell.paragraphs.empty())
                sink.endParagraph({}, true);
            replayParagraphs(cell.paragraphs, true, sink);
            sink.endCell();
            format.edges.push_back(cell.rightEdge);
        }
        sink.endRow(format);
    }
    sink.endTable();
}

void replayParagraphs(const std::vector<Paragraph> &paragraphs, bool inCell, RtfSink &sink)
{
    for (const Paragraph &paragraph : paragraphs) {
        if (paragraph.isTable()) {
            replayTable(paragraph.table, inCell, sink);
            continue;
        }
        for (const Run &run : paragraph.runs) {
            if (run.image)
                sink.image(Image(*run.image), run.format, run.link);
            else if (!run.text.isEmpty())
                sink.text(run.text, run.format, run.link);
        }
        sink.endParagraph(paragraph.format, inCell);
    }
}

std::vector<Run> normalizedRuns(std::vector<Run> &&input)
{
    std::vector<Run> runs;
    runs.reserve(input.size());
    for (Run &run : input) {
        if (run.image) {
            if (run.image->data.isEmpty())
                continue; // a picture of no bytes is nothing to show, and reads back as nothing
            run.text = QString(QChar(0xFFFC));
            runs.push_back(std::move(run));
            continue;
        }
        if (run.text.isEmpty())
            continue;
        if (!runs.empty() && !runs.back().image && runs.back().format == run.format
            && runs.back().link == run.link)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    }
    return runs;
}

void appendNormalizedCellParagraphs(std::vector<Paragraph> &&input, std::vector<Paragraph> &out)
{
    for (Paragraph &paragraph : input) {
        if (paragraph.isTable()) {
            for (TableRow &row : paragraph.table) {
                for (TableCell &cell : row.cells)
                    appendNormalizedCellParagraphs(std::move(cell.paragraphs), out);
            }
            continue;
        }
        paragraph.runs = normalizedRuns(std::move(paragraph.runs));
        out.push_back(std::move(paragraph));
    }
}

} // namespace

QString plainText(const Document &document)
{
    StringTextSink sink;
    replayParagraphs(document.paragraphs, false, sink);
    sink.endDocument(document.defaultFont);
    return std::move(sink.text);
}

Document normalized(Document document)
{
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(document.paragraphs.size());
    for (Paragraph &paragraph : document.paragraphs) {
        if (!paragraph.isTable()) {
            paragraph.runs = normalizedRuns(std::move(paragraph.runs));
            paragraphs.push_back(std::move(paragraph));
            continue;
        }
        // A row without cells is nothing; a cell holds at least one paragraph, and a table in
        // a cell is flattened into it, as RTF readers other than Word show it.
        std::vector<TableRow> rows;
        for (TableRow &row : paragraph.table) {
            if (row.cells.empty())
                continue;
            for (TableCell &cell : row.cells) {
                std::vector<Paragraph> cellParagraphs;
                appendNormalizedCellParagraphs(std::move(cell.paragraphs), cellParagraphs);
                if (cellParagraphs.empty())
                    cellParagraphs.emplace_back();
                cell.paragraphs = std::move(cellParagraphs);
            }
            rows.push_back(std::move(row));
        }
        if (rows.empty())
            continue;
        // Two tables with nothing between are one table in RTF.
        if (!paragraphs.empty() && paragraphs.back().isTable()) {
            for (TableRow &row : rows)
                paragraphs.back().table.push_back(std::move(row));
            continue;
        }
        Paragraph table;
        table.table = std::move(rows);
        paragraphs.push_back(std::move(table));
    }
    // As read, a document has at least one paragraph, if an empty one.
    if (paragraphs.empty())
        paragraphs.emplace_back();
    document.paragraphs = std::move(paragraphs);
    return document;
}

Document fromPlainText(const QString &text)
{
    Document document;
    Paragraph current;
    QString line;
    auto flush = [&] {
        current.runs.clear();
        if (!line.isEmpty())
            current.runs.push_back(Run { line, {}, {}, std::nullopt });
        document.paragraphs.push_back(current);
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            flush();
        } else if (c == u'\n') {
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return document;
}

} // namespace quillet::rich
