// A table described by its rows, columns, widths and cell contents, written as RTF table markup.
// Used by the Insert Table button (an empty table) and the CSV import (a filled one).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace quillet {

// The reader keeps at most this many cells of a row, so no wider table is ever made.
constexpr int MaxTableColumns = 1024;
// Beyond this the editor would take minutes to lay the table out.
constexpr qint64 MaxTableCells = 100000;

// Half the space between the text of neighbouring cells (\trgaph), so each cell's text sits this
// far inside its edges.
constexpr qint32 TableCellGap = 108; // twips

class clsColumn
{
public:
    qint32 xWidth = 1600; // twips
};

class clsCell
{
public:
    QVariant Contents; // anything that converts to text; empty when never set
};

class clsRow
{ };

// Indexes are 1-based. Changing Rows or Columns replaces the rows or columns and empties every
// cell; changing Columns also resets the widths.
class clsRTFtable
{
public:
    qint32 xLeft = 36; // the rows' left offset, twips
    bool isCentered = false;

    qint16 Columns() const { return qint16(m_columns.size()); }
    void setColumns(qint16 n);
    qint16 Rows() const { return qint16(m_rows.size()); }
    void setRows(qint16 n);

    // Throw std::out_of_range for an index outside the table.
    clsColumn &Column(qint16 i);
    void setColumn(qint16 i, std::shared_ptr<clsColumn> column);
    clsRow &Row(qint16 i);
    void setRow(qint16 i, std::shared_ptr<clsRow> row);
    clsCell &Cell(qint16 r, qint16 c);
    void setCell(qint16 r, qint16 c, std::shared_ptr<clsCell> cell);

    // The table's markup, starting with a paragraph break; empty when a dimension is 0. Cell
    // contents are escaped, so text holding "\", "{" or "}" stays text. Right boundaries that would
    // not fit in 32 bits are an error (std::overflow_error).
    QByteArray TableText() const;

    // Writes the table at the box's caret, replacing the selection. Box is the editor (anything
    // with insertRtfAtSelection), kept generic so the table itself needs no widgets.
    template <class Box> void InsertTable(Box &RTB) const
    {
        const QByteArray text = TableText();
        if (!text.isEmpty())
            RTB.insertRtfAtSelection("{\\rtf1\\ansi " + text + "}");
    }

private:
    void rebuildCells();

    std::vector<std::shared_ptr<clsColumn>> m_columns;
    std::vector<std::shared_ptr<clsRow>> m_rows;
    std::vector<std::shared_ptr<clsCell>> m_cells; // row by row
};

} // namespace quillet
