// What a reader must keep of a note besides its words: tables, cells, list items, links and
// pictures, counted over a document model. Header-only, so logic tests can use it too.
#pragma once

#include "documents/RichDocument.h"

#include <ostream>

namespace quillet::test {

struct Structure
{
    int tables = 0;
    int cells = 0;
    int listItems = 0;
    int links = 0;
    int pictures = 0;

    bool operator==(const Structure &) const = default;
};

inline void PrintTo(const Structure &s, std::ostream *os)
{
    *os << "{tables " << s.tables << ", cells " << s.cells << ", list items " << s.listItems << ", links "
        << s.links << ", pictures " << s.pictures << "}";
}

inline void countStructure(const std::vector<rich::Paragraph> &paragraphs, Structure &structure)
{
    for (const rich::Paragraph &paragraph : paragraphs) {
        if (paragraph.isTable()) {
            ++structure.tables;
            for (const rich::TableRow &row : paragraph.table) {
                structure.cells += int(row.cells.size());
                for (const rich::TableCell &cell : row.cells)
                    countStructure(cell.paragraphs, structure);
            }
            continue;
        }
        if (paragraph.format.list != rich::ListKind::None)
            ++structure.listItems;
        // A link whose text changes format is several runs with one target.
        const QString *previousLink = nullptr;
        for (const rich::Run &run : paragraph.runs) {
            if (!run.link.isEmpty() && (!previousLink || *previousLink != run.link))
                ++structure.links;
            previousLink = &run.link;
            if (run.image)
                ++structure.pictures;
        }
    }
}

inline Structure structureOf(const rich::Document &document)
{
    Structure structure;
    countStructure(document.paragraphs, structure);
    return structure;
}

} // namespace quillet::test
