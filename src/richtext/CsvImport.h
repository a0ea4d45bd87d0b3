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
    int columns = 0; // the most fields a line splits into, before quoted values are joined
    int longest = 1; // the longest field of more than one character, quotes off; at least 1
};

// Splits every line on the delimiter ("," when it is empty). A quoted value that holds the
// delimiter arrives in pieces; they are joined again with the delimiter between them. A field of
// more than one character that starts and ends with a double quote loses those two quotes, and
// each "" inside it becomes one ". A quote that is never closed is kept, with the rest of the line.
CsvTable parseCsv(const QString &text, QString delimiter);

// The table for the editor: one row per line, columns (longest + 4) x 80 twips wide, 100 twips
// left of the margin. Nothing when the file is too big for a table (more than 32767 lines, more
// than MaxTableColumns fields on a line, or more than MaxTableCells cells).
std::optional<clsRTFtable> tableFromCsv(const CsvTable &csv);

} // namespace quillet
