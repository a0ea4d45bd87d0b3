// The neutral rich-text model that the RTF reader produces, the RTF writer consumes and the
// editor widget converts to and from its own document. Plain values only: no Qt GUI types.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace quillet::rich {

// 0xRRGGBB
using Rgb = quint32;

enum class VerticalAlign { Normal, Superscript, Subscript };

struct CharFormat
{
    QString fontName; // empty: the document default
    int halfPoints = 0; // font size in half points (RTF \fs); 0: the document default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<Rgb> color; // text colour; none: automatic
    std::optional<Rgb> background; // highlight; none: transparent
    VerticalAlign vertical = VerticalAlign::Normal;

    bool operator==(const CharFormat &) const = default;
};

// A stretch of text in one format. Inside a run, '\t' is a tab and U+2028 a line break that
// does not end the paragraph.
struct Run
{
    QString text;
    CharFormat format;

    bool operator==(const Run &) const = default;
};

enum class Alignment { Left, Center, Right, Justify };

enum class ListKind { None, Bullet, Decimal };

struct ParagraphFormat
{
    Alignment alignment = Alignment::Left;
    ListKind list = ListKind::None;
    int listLevel = 0;
    int leftIndent = 0; // twips
    int rightIndent = 0; // twips
    int firstLineIndent = 0; // twips, may be negative
    int spaceBefore = 0; // twips
    int spaceAfter = 0; // twips

    bool operator==(const ParagraphFormat &) const = default;
};

struct Paragraph
{
    ParagraphFormat format;
    std::vector<Run> runs;

    bool operator==(const Paragraph &) const = default;
};

// A document always has at least one paragraph once read; an empty vector reads as empty text.
struct Document
{
    std::vector<Paragraph> paragraphs;
    // The font of runs whose fontName is empty (RTF's \deff font); empty: the editor's own.
    QString defaultFont;

    bool operator==(const Document &) const = default;
};

// The same document with empty runs dropped and neighbouring runs of one format merged: the form
// the RTF reader produces, so readRtf(writeRtf(normalized(d))) == normalized(d).
Document normalized(Document document);

// The document as plain text: paragraphs and line breaks become CR LF.
QString plainText(const Document &document);

// One paragraph per line of the text (CR LF, LF or CR), all in the default format.
Document fromPlainText(const QString &text);

} // namespace quillet::rich
