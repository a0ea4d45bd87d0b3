// The neutral rich-text model that the RTF reader produces, the RTF writer consumes and the
// editor widget converts to and from its own document. Plain values only: no Qt GUI types.
#pragma once

#include <QByteArray>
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

// A picture kept as the bytes the file held, so it is written back exactly as it came.
struct Image
{
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    QByteArray data; // the encoded picture
    int pixelWidth = 0; // \picw, \pich
    int pixelHeight = 0;
    int widthTwips = 0; // \picwgoal, \pichgoal: the size it is shown at; 0: its own size
    int heightTwips = 0;

    bool operator==(const Image &) const = default;
};

// A stretch of text in one format. Inside a run, '\t' is a tab and U+2028 a line break that
// does not end the paragraph. A run that holds a picture has the text U+FFFC (one character).
struct Run
{
    QString text;
    CharFormat format;
    QString link; // target of a hyperlink field; empty: not a link
    std::optional<Image> image;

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

struct TableRow;

// A paragraph, or, when `table` is not empty, a table standing where a paragraph would (then
// `format` and `runs` are unused).
struct Paragraph
{
    ParagraphFormat format;
    std::vector<Run> runs;
    std::vector<TableRow> table;

    bool isTable() const { return !table.empty(); }
    bool operator==(const Paragraph &other) const;
};

struct TableCell
{
    int rightEdge = 0; // \cellx: the cell's right boundary, twips from the row's left edge
    std::vector<Paragraph> paragraphs; // at least one once read

    bool operator==(const TableCell &) const = default;
};

enum class RowAlignment { Left, Center, Right };

struct TableRow
{
    int gap = 0; // \trgaph: half the space between cells, twips
    int left = 0; // \trleft: position of the row's left edge, twips
    RowAlignment alignment = RowAlignment::Left;
    std::vector<TableCell> cells; // rows of one table may differ in cell count

    bool operator==(const TableRow &) const = default;
};

inline bool Paragraph::operator==(const Paragraph &other) const
{
    return format == other.format && runs == other.runs && table == other.table;
}

// A document always has at least one paragraph once read; an empty vector reads as empty text.
struct Document
{
    std::vector<Paragraph> paragraphs;
    // The font of runs whose fontName is empty (RTF's \deff font); empty: the editor's own.
    QString defaultFont;

    bool operator==(const Document &) const = default;
};

// The same document with empty runs dropped and neighbouring runs of one format and link merged,
// a picture run's text U+FFFC (pictures of no bytes dropped), tables without empty rows, cells with at least
// one paragraph, tables in cells flattened into their cell's paragraphs, neighbouring tables joined, and at
// least one paragraph: the form the RTF reader produces, so readRtf(writeRtf(normalized(d))) ==
// normalized(d).
Document normalized(Document document);

// The document as plain text: paragraphs and line breaks become CR LF; in a table, cells are
// separated by TAB and rows end with CR LF; pictures leave no text.
QString plainText(const Document &document);

// One paragraph per line of the text (CR LF, LF or CR), all in the default format.
Document fromPlainText(const QString &text);

} // namespace quillet::rich
