#include "richtext/CsvImport.h"

namespace quillet {

namespace {

// A field of more than one character between double quotes is a quoted value: the outer quotes
// go, and each doubled quote inside stands for one, as every CSV writer means it. Anything else
// (a lone quote, a value whose quote is never closed) is kept as it stands.
QString unquoted(const QString &field)
{
    if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"'))
        return field;
    QString plain;
    plain.reserve(field.size() - 2);
    for (qsizetype i = 1; i + 1 < field.size(); ++i) {
        plain += field.at(i);
        if (field.at(i) == u'"' && i + 2 < field.size() && field.at(i + 1) == u'"')
            ++i;
    }
    return plain;
}

// Joins the pieces of quoted values that held the delimiter. A piece that starts with a quote
// opens a value while its quotes are odd in number (the doubled ones inside come in pairs); the
// value runs on over the following pieces until the count is even again, or to the line's end.
QStringList joinQuoted(const QStringList &pieces, const QString &delimiter)
{
    QStringList fields;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString field = pieces.at(i);
        if (field.size() > 1 && field.startsWith(u'"')) {
            qsizetype quotes = field.count(u'"');
            while (quotes % 2 != 0 && i + 1 < pieces.size()) {
                const QString &next = pieces.at(++i);
                field += delimiter + next;
                quotes += next.count(u'"');
            }
        }
        fields << field;
    }
    return fields;
}

} // namespace

CsvTable parseCsv(const QString &text, QString delimiter)
{
    if (delimiter.isEmpty())
        delimiter = QStringLiteral(",");
    CsvTable table;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line starts no line of its own
    for (const QString &line : lines) {
        QStringList cells;
        for (const QString &field : joinQuoted(line.split(delimiter), delimiter)) {
            cells << unquoted(field);
            if (field.size() > 1)
                table.longest = std::max(table.longest, int(cells.back().size()));
        }
        // Counted after joining: a delimiter inside quotes makes no column of its own.
        table.columns = std::max(table.columns, int(cells.size()));
        table.rows.push_back(cells);
    }
    return table;
}

std::vector<qint32> fitColumnWidths(const std::vector<ColumnNeed> &columns, qint32 available)
{
    // Around the text: the gap on either side, and room for the cell borders.
    constexpr qint64 Padding = 2 * TableCellGap + 30;
    // 22 inches, as wide as a column gets in the word processors that read these notes.
    constexpr qint64 WidestColumn = 31680;
    // An empty column still shows as one a user can click into.
    constexpr qint64 Narrowest = 120;
    std::vector<qint64> least;
    std::vector<qint64> most;
    qint64 leastTotal = 0;
    qint64 mostTotal = 0;
    for (const ColumnNeed &column : columns) {
        const qint64 word = std::max<qint64>(Narrowest, column.word);
        least.push_back(word + Padding);
        most.push_back(std::max<qint64>(word, column.whole) + Padding);
        leastTotal += least.back();
        mostTotal += most.back();
    }
    const std::vector<qint64> *chosen = nullptr;
    std::vector<qint64> shared;
    if (available <= 0 || mostTotal <= available) {
        chosen = &most;
    } else if (leastTotal >= available) {
        chosen = &least;
    } else {
        // Each column gets its words' room and a share of what is left in proportion to what
        // it still lacks; rounding down keeps the total within the page.
        const qint64 spare = available - leastTotal;
        const qint64 lacking = mostTotal - leastTotal;
        for (size_t i = 0; i < columns.size(); ++i)
            shared.push_back(least[i] + (most[i] - least[i]) * spare / lacking);
        chosen = &shared;
    }
    std::vector<qint32> widths;
    widths.reserve(chosen->size());
    for (qint64 width : *chosen)
        widths.push_back(qint32(std::min<qint64>(width, WidestColumn)));
    return widths;
}

std::optional<clsRTFtable> tableFromCsv(const CsvTable &csv)
{
    const auto rows = qint64(csv.rows.size());
    if (rows > 32767 || csv.columns > MaxTableColumns || rows * csv.columns > MaxTableCells)
        return std::nullopt;
    clsRTFtable table;
    table.xLeft = -100;
    table.setColumns(qint16(csv.columns));
    table.setRows(qint16(rows));
    for (qint16 c = 1; c <= table.Columns(); ++c)
        table.Column(c).xWidth = (csv.longest + 4) * 80;
    for (qint64 r = 0; r < rows; ++r) {
        const QStringList &cells = csv.rows[size_t(r)];
        for (qsizetype c = 0; c < cells.size() && c < table.Columns(); ++c)
            table.Cell(qint16(r + 1), qint16(c + 1)).Contents = cells.at(c);
    }
    table.isCentered = false;
    return table;
}

} // namespace quillet
