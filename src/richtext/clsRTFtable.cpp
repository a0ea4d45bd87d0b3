#include "richtext/clsRTFtable.h"

namespace quillet {

namespace {

// Text as RTF: the three special characters escaped, everything outside ASCII as \uN with a "?"
// for readers that do not know it; a TAB stays one, other control characters (line breaks among
// them) become spaces, as a cell holds one line.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (ch.category() == QChar::Other_Control) {
            out += ' '; // line breaks and other control characters: a cell holds one line of text
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

void clsRTFtable::setColumns(qint16 n)
{
    m_columns.clear();
    for (int i = 0; i < n; ++i)
        m_columns.push_back(std::make_shared<clsColumn>());
    rebuildCells();
}

void clsRTFtable::setRows(qint16 n)
{
    m_rows.clear();
    for (int i = 0; i < n; ++i)
        m_rows.push_back(std::make_shared<clsRow>());
    rebuildCells();
}

void clsRTFtable::rebuildCells()
{
    if (m_rows.empty() || m_columns.empty())
        return;
    m_cells.clear();
    m_cells.reserve(m_rows.size() * m_columns.size());
    for (size_t i = 0; i < m_rows.size() * m_columns.size(); ++i)
        m_cells.push_back(std::make_shared<clsCell>());
}

clsColumn &clsRTFtable::Column(qint16 i)
{
    if (i < 1 || i > Columns())
        throw std::out_of_range("column index out of range");
    return *m_columns[size_t(i - 1)];
}

void clsRTFtable::setColumn(qint16 i, std::shared_ptr<clsColumn> column)
{
    if (i < 1 || i > Columns() || !column)
        throw std::out_of_range("column index out of range");
    m_columns[size_t(i - 1)] = std::move(column);
}

clsRow &clsRTFtable::Row(qint16 i)
{
    if (i < 1 || i > Rows())
        throw std::out_of_range("row index out of range");
    return *m_rows[size_t(i - 1)];
}

void clsRTFtable::setRow(qint16 i, std::shared_ptr<clsRow> row)
{
    if (i < 1 || i > Rows() || !row)
        throw std::out_of_range("row index out of range");
    m_rows[size_t(i - 1)] = std::move(row);
}

clsCell &clsRTFtable::Cell(qint16 r, qint16 c)
{
    if (r < 1 || r > Rows() || c < 1 || c > Columns() || m_cells.empty())
        throw std::out_of_range("cell index out of range");
    return *m_cells[size_t(r - 1) * m_columns.size() + size_t(c - 1)];
}

void clsRTFtable::setCell(qint16 r, qint16 c, std::shared_ptr<clsCell> cell)
{
    if (r < 1 || r > Rows() || c < 1 || c > Columns() || m_cells.empty() || !cell)
        throw std::out_of_range("cell index out of range");
    m_cells[size_t(r - 1) * m_columns.size() + size_t(c - 1)] = std::move(cell);
}

QByteArray clsRTFtable::TableText() const
{
    if (m_rows.empty() || m_columns.empty())
        return {};
    QByteArray s = "\\par \\trowd";
    if (isCentered)
        s += "\\trqc";
    s += "\\trgaph" + QByteArray::number(TableCellGap) + "\\trleft" + QByteArray::number(xLeft);
    qint64 right = xLeft;
    for (const auto &column : m_columns) {
        right += column->xWidth;
        if (right > INT32_MAX || right < INT32_MIN)
            throw std::overflow_error("table wider than RTF can hold");
        s += "\\cellx" + QByteArray::number(right);
    }
    s += "\\pard";
    for (size_t r = 0; r < m_rows.size(); ++r) {
        QByteArray row = "\\intbl";
        for (size_t c = 0; c < m_columns.size(); ++c) {
            row += ' ';
            row += escaped(m_cells[r * m_columns.size() + c]->Contents.toString());
            row += "\\cell";
        }
        s += row + "\\row\r\n";
    }
    s += "\\pard\r\n\\par\r\n";
    return s;
}

} // namespace quillet
