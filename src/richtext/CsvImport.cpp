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
        const QStringList pieces = line.split(delimiter);
        table.columns = std::max(table.columns, int(pieces.size()));
        for (const QString &piece : pieces) {
            if (piece.size() > 1)
                table.longest = std::max(table.longest, int(unquoted(piece).size()));
        }
        QStringList cells;
        for (const QString &field : joinQuoted(pieces, delimiter))
            cells << unquoted(field);
        table.rows.push_back(cells);
    }
    return table;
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
