// A delimited text file as the rows and cells of a table.
#pragma once

#include "richtext/clsRTFtable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillet {

struct CsvTable
{
    std::vector<QStringList> rows; // the cells of each line, quotes already taken off
    int columns = 0; // the most cells a line has
    int longest = 1; // the longest cell of a field of more than one character; at least 1
};

// Splits every line on the delimiter ("," when it is empty). A quoted value that holds the
// delimiter arrives in pieces; they are joined again with the delimiter between them. A field of
// more than one character that starts and ends with a double quote loses those two quotes, and
// each "" inside it becomes one ". A quote that is never closed is kept, with the rest of the line.
CsvTable parseCsv(const QString &text, QString delimiter);

// What the text of one column needs, in twips, without the cells' padding.
struct ColumnNeed
{
    qint32 whole = 0; // its widest cell on one line
    qint32 word = 0; // its widest single word
};

// Column widths in twips, padding included, for a table on a page `available` twips wide (0 or
// less: no limit): every cell on one line when that fits; otherwise each column keeps room for
// its widest word and the rest of the page is shared out by how much more each would need;
// when even the words do not fit, the table is wider than the page rather than break a word.
std::vector<qint32> fitColumnWidths(const std::vector<ColumnNeed> &columns, qint32 available);

// The table for the editor: one row per line, columns (longest + 4) x 80 twips wide, 100 twips
// left of the margin. Nothing when the file is too big for a table (more than 32767 lines, more
// than MaxTableColumns fields on a line, or more than MaxTableCells cells). The widths are a
// guess from character counts; where the text can be measured, fitColumnWidths does better.
std::optional<clsRTFtable> tableFromCsv(const CsvTable &csv);

} // namespace quillet
