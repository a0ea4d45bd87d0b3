// Readable gtest output for the rich document model, so a failed comparison shows the runs.
#pragma once

#include "documents/RichDocument.h"

#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace quillet::rich {

inline void PrintTo(const CharFormat &f, std::ostream *os)
{
    *os << "{";
    if (!f.fontName.isEmpty())
        *os << "font=" << f.fontName.toStdString() << " ";
    if (f.halfPoints)
        *os << "fs=" << f.halfPoints << " ";
    if (f.bold)
        *os << "b ";
    if (f.italic)
        *os << "i ";
    if (f.underline)
        *os << "ul ";
    if (f.strike)
        *os << "strike ";
    if (f.color)
        *os << "cf=" << std::hex << *f.color << std::dec << " ";
    if (f.background)
        *os << "bg=" << std::hex << *f.background << std::dec << " ";
    if (f.vertical == VerticalAlign::Superscript)
        *os << "super ";
    if (f.vertical == VerticalAlign::Subscript)
        *os << "sub ";
    *os << "}";
}

inline void PrintTo(const Run &r, std::ostream *os)
{
    PrintTo(r.format, os);
    if (!r.link.isEmpty())
        *os << "link=" << r.link.toStdString() << " ";
    if (r.image)
        *os << "image(" << (r.image->kind == Image::Kind::Png ? "png " : "jpeg ") << r.image->data.size()
            << " bytes " << r.image->pixelWidth << "x" << r.image->pixelHeight << "px " << r.image->widthTwips
            << "x" << r.image->heightTwips << "tw) ";
    *os << '"';
    for (QChar c : r.text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *os << char(c.unicode());
        else
            *os << "<U+" << std::hex << unsigned(c.unicode()) << std::dec << ">";
    }
    *os << '"';
}

inline void printParagraphs(
    const std::vector<Paragraph> &paragraphs, const std::string &indent, std::ostream *os)
{
    for (const Paragraph &p : paragraphs) {
        if (p.isTable()) {
            *os << "\n" << indent << "table";
            for (const TableRow &row : p.table) {
                *os << "\n"
                    << indent << "  row gap=" << row.gap << " left=" << row.left
                    << " align=" << int(row.alignment);
                for (const TableCell &cell : row.cells) {
                    *os << "\n" << indent << "    cell edge=" << cell.rightEdge;
                    printParagraphs(cell.paragraphs, indent + "      ", os);
                }
            }
            continue;
        }
        const ParagraphFormat &f = p.format;
        *os << "\n"
            << indent << "[align=" << int(f.alignment) << " list=" << int(f.list) << "/" << f.listLevel
            << " li=" << f.leftIndent << " ri=" << f.rightIndent << " fi=" << f.firstLineIndent
            << " sb=" << f.spaceBefore << " sa=" << f.spaceAfter << "]";
        for (const Run &r : p.runs) {
            *os << " ";
            PrintTo(r, os);
        }
    }
}

inline void PrintTo(const Document &d, std::ostream *os)
{
    *os << "Document(default font '" << d.defaultFont.toStdString() << "')";
    printParagraphs(d.paragraphs, "  ", os);
}

// A run of text; the model's aggregate needs every member spelled out otherwise.
inline Run textRun(QString text, CharFormat format = {}, QString link = {})
{
    return Run { std::move(text), std::move(format), std::move(link), std::nullopt };
}

} // namespace quillet::rich
