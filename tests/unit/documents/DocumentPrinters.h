// Readable gtest output for the rich document model, so a failed comparison shows the runs.
#pragma once

#include "documents/RichDocument.h"

#include <QString>

#include <ostream>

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

inline void PrintTo(const Document &d, std::ostream *os)
{
    *os << "Document(default font '" << d.defaultFont.toStdString() << "')";
    for (const Paragraph &p : d.paragraphs) {
        const ParagraphFormat &f = p.format;
        *os << "\n  [align=" << int(f.alignment) << " list=" << int(f.list) << "/" << f.listLevel
            << " li=" << f.leftIndent << " ri=" << f.rightIndent << " fi=" << f.firstLineIndent
            << " sb=" << f.spaceBefore << " sa=" << f.spaceAfter << "]";
        for (const Run &r : p.runs) {
            *os << " ";
            PrintTo(r.format, os);
            *os << '"';
            for (QChar c : r.text) {
                if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                    *os << char(c.unicode());
                else
                    *os << "<U+" << std::hex << unsigned(c.unicode()) << std::dec << ">";
            }
            *os << '"';
        }
    }
}

} // namespace quillet::rich
