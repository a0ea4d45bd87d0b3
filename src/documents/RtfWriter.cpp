// The RTF writer: the model as compact RTF that WordPad, LibreOffice and pandoc read back.
//
// Everything is written in ASCII: Windows-1252 characters as \'hh, all others as \uN ? (a
// character outside the BMP as its two surrogates). Font 0 is the document's default font,
// so runs without a font name stay without one when read back. Bullets are written in the old
// rich-edit form, which every reader of interest understands, with a \pntext stand-in for the
// readers that do not. Tables are written row by row with \intbl paragraphs, pictures as
// hex PNG/JPEG data, hyperlinks as HYPERLINK fields: the forms every one of those readers knows.
#include "documents/CodePages.h"
#include "documents/Rtf.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace quillet::rich {

namespace detail {

qsizetype estimatedSize(const std::vector<Paragraph> &paragraphs);

// Output goes to m_out; with a device, m_out is handed to it whenever it has grown past a piece,
// so a document of any size is written with one piece of memory.
class RtfWriter
{
public:
    explicit RtfWriter(QIODevice *device = nullptr)
        : m_device(device)
    {
        m_fonts.append(QString()); // the default font, named when the header is written
        if (m_device)
            m_out.reserve(kPiece + kPiece / 4);
    }

    void reserve(qsizetype size) { m_out.reserve(size); }
    void collect(const Paragraph &paragraph) { collectFormats(paragraph); }
    void begin(const QString &defaultFont);
    void paragraph(const Paragraph &paragraph);
    void end();
    bool ok() const { return m_ok; }
    QByteArray take() { return std::move(m_out); }

private:
    static constexpr qsizetype kPiece = 1 << 20;

    void collectFormats(const Paragraph &paragraph);
    void writeHeader();
    void writeTable(const std::vector<TableRow> &table);
    void writeCellParagraphs(const std::vector<Paragraph> &paragraphs, int &number, bool &first);
    void writeRuns(const std::vector<Run> &runs);
    void writeRun(const Run &run);
    void writeImage(const Image &image);
    void writeParagraphFormat(const ParagraphFormat &format, bool full, int number, bool inTable = false);
    void writeCharFormat(const CharFormat &format);
    void writeText(QStringView text, bool fontName = false);
    void writeTextPiece(QStringView text, bool fontName);
    void word(const char *name);
    void word(const char *name, int param);
    void raw(QByteArrayView text);
    void spill(qsizetype above);

    int fontIndex(const QString &name) const { return name.isEmpty() ? 0 : m_fontIndex.value(name); }
    int colorIndex(Rgb color) const { return m_colorIndex.value(color); }

    QIODevice *m_device;
    bool m_ok = true;
    QByteArray m_out;
    // After a control word, a following letter, digit, space or '-' needs a space between.
    bool m_needDelimiter = false;

    QStringList m_fonts; // index = RTF font number
    QHash<QString, int> m_fontIndex;
    bool m_bullets = false;
    int m_symbolFont = -1;
    std::vector<Rgb> m_colors; // index + 1 = colour table index
    QHash<Rgb, int> m_colorIndex;
    CharFormat m_current; // the character format in force in the output

    // Between top-level paragraphs: paragraph formatting lasts until \pard, and numbered items
    // count on from the one before.
    std::optional<ParagraphFormat> m_previous;
    int m_number = 0;
};

qsizetype estimatedSize(const std::vector<Paragraph> &paragraphs)
{
    qsizetype estimate = 0;
    for (const Paragraph &paragraph : paragraphs) {
        estimate += 32;
        for (const Run &run : paragraph.runs)
            estimate += run.text.size() + run.text.size() / 8 + 16
                + (run.image ? run.image->data.size() * 2 + 128 : 0);
        for (const TableRow &row : paragraph.table) {
            estimate += 64;
            for (const TableCell &cell : row.cells)
                estimate += 32 + estimatedSize(cell.paragraphs);
        }
    }
    return estimate;
}

void RtfWriter::begin(const QString &defaultFont)
{
    m_fonts[0] = defaultFont;
    if (m_bullets) {
        m_symbolFont = int(m_fonts.size());
        m_fonts.append(QStringLiteral("Symbol"));
    }
    writeHeader();
}

void RtfWriter::end()
{
    raw("}\r\n");
    spill(0);
}

// Hands what is written so far to the device once it holds more than `above` bytes.
void RtfWriter::spill(qsizetype above)
{
    if (!m_device || m_out.size() <= above)
        return;
    if (m_ok && m_device->write(m_out) != m_out.size())
        m_ok = false;
    m_out.resize(0);
}

void RtfWriter::paragraph(const Paragraph &paragraph)
{
    if (paragraph.isTable()) {
        writeTable(paragraph.table);
        // \intbl lasts until \pard, so what follows a table starts afresh.
        m_previous.reset();
        m_number = 0;
        spill(kPiece);
        return;
    }
    m_number = paragraph.format.list == ListKind::Decimal ? m_number + 1 : 0;
    // Paragraph formatting lasts until \pard, so it is written only when it changes, except
    // the list marker text, which belongs to each item.
    const bool changed = !m_previous || !(*m_previous == paragraph.format);
    if (changed || paragraph.format.list != ListKind::None)
        writeParagraphFormat(paragraph.format, changed, m_number);
    if (changed)
        m_previous = paragraph.format;
    writeRuns(paragraph.runs);
    raw("\\par\r\n");
    spill(kPiece);
}

// Each row carries its own definition first, as WordPad, LibreOffice and pandoc expect it, and
// each cell paragraph its own \pard\intbl, so that an empty last paragraph in a cell reads back.
void RtfWriter::writeTable(const std::vector<TableRow> &table)
{
    for (const TableRow &row : table) {
        if (row.cells.empty())
            continue;
        word("trowd");
        word("trgaph", row.gap);
        word("trleft", row.left);
        if (row.alignment == RowAlignment::Center)
            word("trqc");
        else if (row.alignment == RowAlignment::Right)
            word("trqr");
        for (const TableCell &cell : row.cells)
            word("cellx", cell.rightEdge);
        raw("\r\n");
        for (const TableCell &cell : row.cells) {
            int number = 0;
            bool first = true;
            writeCellParagraphs(cell.paragraphs, number, first);
            if (first) // no paragraph at all: an empty one
                writeParagraphFormat(ParagraphFormat {}, true, 0, true);
            raw("\\cell\r\n");
        }
        raw("\\row\r\n");
    }
}

// The paragraphs of one cell, each but the last ended by \par (the last one ends with the
// cell). A table inside the cell is written flattened, its cells' paragraphs one after another.
void RtfWriter::writeCellParagraphs(const std::vector<Paragraph> &paragraphs, int &number, bool &first)
{
    for (const Paragraph &paragraph : paragraphs) {
        if (paragraph.isTable()) {
            for (const TableRow &row : paragraph.table) {
                for (const TableCell &cell : row.cells)
                    writeCellParagraphs(cell.paragraphs, number, first);
            }
            continue;
        }
        if (!first)
            raw("\\par\r\n");
        first = false;
        number = paragraph.format.list == ListKind::Decimal ? number + 1 : 0;
        writeParagraphFormat(paragraph.format, true, number, true);
        writeRuns(paragraph.runs);
    }
}

void RtfWriter::writeRuns(const std::vector<Run> &runs)
{
    for (std::size_t i = 0; i < runs.size();) {
        if (runs[i].link.isEmpty()) {
            writeRun(runs[i++]);
            continue;
        }
        // Neighbouring runs of one target make one field, so the link reads back as one.
        const QString &link = runs[i].link;
        const CharFormat outside = m_current;
        raw("{\\field{\\*\\fldinst{HYPERLINK ");
        QString instruction;
        if (link.size() > 1 && link.startsWith(u'#')) {
            raw("\\\\l ");
            instruction = link.mid(1);
        } else {
            instruction = link;
        }
        // Inside the quotes a backslash takes the next character as it is.
        instruction.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        raw("\"");
        writeText(instruction);
        raw("\"}}{\\fldrslt{");
        for (; i < runs.size() && runs[i].link == link; ++i)
            writeRun(runs[i]);
        raw("}}}");
        m_current = outside;
    }
}

void RtfWriter::writeRun(const Run &run)
{
    if (run.format.vertical == VerticalAlign::Normal) {
        writeCharFormat(run.format);
        if (run.image)
            writeImage(*run.image);
        else
            writeText(run.text);
        return;
    }
    // Superscript and subscript go in a group of their own: not every reader knows
    // \nosupersub, every reader knows where a group ends.
    const CharFormat outside = m_current;
    raw("{");
    writeCharFormat(run.format);
    if (run.image)
        writeImage(*run.image);
    else
        writeText(run.text);
    raw("}");
    m_current = outside;
}

void RtfWriter::writeImage(const Image &image)
{
    static constexpr char kHex[] = "0123456789abcdef";
    raw(image.kind == Image::Kind::Png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
    word("picw", image.pixelWidth);
    word("pich", image.pixelHeight);
    word("picwgoal", image.widthTwips);
    word("pichgoal", image.heightTwips);
    raw("\r\n");
    const qsizetype size = image.data.size();
    const char *data = image.data.constData();
    for (qsizetype line = 0; line < size; line += 64) {
        char hex[128];
        const qsizetype n = std::min<qsizetype>(64, size - line);
        for (qsizetype i = 0; i < n; ++i) {
            const quint8 byte = quint8(data[line + i]);
            hex[2 * i] = kHex[byte >> 4];
            hex[2 * i + 1] = kHex[byte & 0xF];
        }
        m_out.append(hex, 2 * n).append("\r\n");
        spill(kPiece);
    }
    raw("}");
}

void RtfWriter::collectFormats(const Paragraph &paragraph)
{
    m_bullets = m_bullets || (paragraph.format.list == ListKind::Bullet && !paragraph.isTable());
    for (const TableRow &row : paragraph.table) {
        for (const TableCell &cell : row.cells) {
            for (const Paragraph &inner : cell.paragraphs)
                collectFormats(inner);
        }
    }
    if (paragraph.isTable())
        return;
    for (const Run &run : paragraph.runs) {
        const CharFormat &format = run.format;
        if (!format.fontName.isEmpty() && !m_fontIndex.contains(format.fontName)) {
            m_fontIndex.insert(format.fontName, int(m_fonts.size()));
            m_fonts.append(format.fontName);
        }
        for (const std::optional<Rgb> &color : { format.color, format.background }) {
            if (color && !m_colorIndex.contains(*color)) {
                m_colors.push_back(*color);
                m_colorIndex.insert(*color, int(m_colors.size()));
            }
        }
    }
}

void RtfWriter::writeHeader()
{
    raw("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        raw("{");
        word("f", int(i));
        raw(i == m_symbolFont ? "\\fnil\\fcharset2 " : "\\fnil\\fcharset0 ");
        writeText(m_fonts.at(i), true);
        raw(";}");
    }
    raw("}");
    if (!m_colors.empty()) {
        raw("{\\colortbl ;");
        for (Rgb color : m_colors) {
            word("red", int(color >> 16 & 0xFF));
            word("green", int(color >> 8 & 0xFF));
            word("blue", int(color & 0xFF));
            raw(";");
        }
        raw("}");
    }
    raw("\r\n");
    word("uc", 1);
}

// `full`: the format changes here (otherwise only the list marker text is written); `number`:
// the item number of a numbered paragraph.
void RtfWriter::writeParagraphFormat(const ParagraphFormat &format, bool full, int number, bool inTable)
{
    if (full)
        word("pard");
    if (full && inTable)
        word("intbl");
    if (format.list == ListKind::Bullet) {
        raw("{\\pntext");
        word("f", m_symbolFont);
        raw("\\'b7\\tab}");
        if (full) {
            raw("{\\*\\pn\\pnlvlblt");
            word("pnf", m_symbolFont);
            raw("\\pnindent0{\\pntxtb\\'b7}}");
        }
    } else if (format.list == ListKind::Decimal) {
        raw("{\\pntext ");
        raw(QByteArray::number(number));
        raw(".\\tab}");
        if (full)
            raw("{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1\\pndec{\\pntxta.}}");
    }
    if (!full)
        return;
    switch (format.alignment) {
    case Alignment::Left:
        break;
    case Alignment::Center:
        word("qc");
        break;
    case Alignment::Right:
        word("qr");
        break;
    case Alignment::Justify:
        word("qj");
        break;
    }
    if (format.listLevel != 0)
        word("ilvl", format.listLevel);
    if (format.firstLineIndent != 0)
        word("fi", format.firstLineIndent);
    if (format.leftIndent != 0)
        word("li", format.leftIndent);
    if (format.rightIndent != 0)
        word("ri", format.rightIndent);
    if (format.spaceBefore != 0)
        word("sb", format.spaceBefore);
    if (format.spaceAfter != 0)
        word("sa", format.spaceAfter);
}

void RtfWriter::writeCharFormat(const CharFormat &format)
{
    if (format == m_current)
        return;
    // There is no word for "the default size" but \plain.
    if (m_current.halfPoints != 0 && format.halfPoints == 0) {
        word("plain");
        m_current = CharFormat {};
    }
    if (format.fontName != m_current.fontName)
        word("f", fontIndex(format.fontName));
    if (format.halfPoints != m_current.halfPoints)
        word("fs", format.halfPoints);
    if (format.bold != m_current.bold)
        word(format.bold ? "b" : "b0");
    if (format.italic != m_current.italic)
        word(format.italic ? "i" : "i0");
    if (format.underline != m_current.underline)
        word(format.underline ? "ul" : "ulnone");
    if (format.strike != m_current.strike)
        word(format.strike ? "strike" : "strike0");
    if (format.color != m_current.color) {
        if (format.color)
            word("cf", colorIndex(*format.color));
        else
            word("cf0");
    }
    if (format.background != m_current.background) {
        if (format.background)
            word("highlight", colorIndex(*format.background));
        else
            word("highlight0");
    }
    if (format.vertical != m_current.vertical) {
        switch (format.vertical) {
        case VerticalAlign::Normal: // not reached: raised and lowered runs are in groups
            word("nosupersub");
            break;
        case VerticalAlign::Superscript:
            word("super");
            break;
        case VerticalAlign::Subscript:
            word("sub");
            break;
        }
    }
    m_current = format;
}

void RtfWriter::writeText(QStringView text, bool fontName)
{
    // In slices, so that the room reserved for the worst case stays small and a long paragraph
    // still reaches the device in pieces.
    constexpr qsizetype kSlice = 1 << 14;
    for (qsizetype i = 0; i < text.size(); i += kSlice) {
        writeTextPiece(text.sliced(i, std::min(kSlice, text.size() - i)), fontName);
        spill(kPiece);
    }
}

// Written through a pointer into room for the longest form of every character ("\u-32768 ?"):
// this is the inner loop of writing a large note.
void RtfWriter::writeTextPiece(QStringView text, bool fontName)
{
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr qsizetype kLongest = 10;
    const qsizetype used = m_out.size();
    const qsizetype needed = used + kLongest * text.size();
    if (m_out.capacity() < needed)
        m_out.reserve(std::max(needed, 2 * m_out.capacity()));
    m_out.resize(needed);
    char *out = m_out.data() + used;
    bool needDelimiter = m_needDelimiter;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c >= 0x20 && c < 0x7F) {
            if (c == u'\\' || c == u'{' || c == u'}') {
                *out++ = '\\';
            } else if (fontName && c == u';') {
                continue; // ends a font name; cannot be part of one
            } else if (needDelimiter
                && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                    || c == u' ' || c == u'-')) {
                *out++ = ' ';
            }
            *out++ = char(c);
            needDelimiter = false;
            continue;
        }
        // A font name is read as bare text, so its tabs and breaks go as \uN.
        if (c == u'\t' && !fontName) {
            std::memcpy(out, "\\tab", 4);
            out += 4;
            needDelimiter = true;
            continue;
        }
        if (c == 0x2028 && !fontName) {
            std::memcpy(out, "\\line", 5);
            out += 5;
            needDelimiter = true;
            continue;
        }
        // Windows-1252 is Latin-1 from 0xA0 up, most of the accented letters.
        const int byte = c >= 0xA0 && c <= 0xFF ? int(c) : c >= 0x80 ? codepages::toWindows1252(c) : -1;
        if (byte >= 0) {
            out[0] = '\\';
            out[1] = '\'';
            out[2] = kHex[byte >> 4];
            out[3] = kHex[byte & 0xF];
            out += 4;
        } else {
            // "\uN ?", not "\uN?": equivalent RTF, but some readers (pandoc)
            // lose the character after the fallback in the short form.
            *out++ = '\\';
            *out++ = 'u';
            out = std::to_chars(out, out + 6, c > 0x7FFF ? int(c) - 0x10000 : int(c)).ptr;
            *out++ = ' ';
            *out++ = '?';
        }
        needDelimiter = false;
    }
    m_out.resize(out - m_out.data());
    m_needDelimiter = needDelimiter;
}

// Literal markup. It ends a control word only if it ends in a letter or digit.
void RtfWriter::raw(QByteArrayView text)
{
    m_out.append(text);
    const char last = text.isEmpty() ? ' ' : text.back();
    m_needDelimiter
        = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9');
}

void RtfWriter::word(const char *name)
{
    m_out.append('\\').append(name);
    m_needDelimiter = true;
}

void RtfWriter::word(const char *name, int param)
{
    m_out.append('\\').append(name).append(QByteArray::number(param));
    m_needDelimiter = true;
}

} // namespace detail

QByteArray writeRtf(const Document &document)
{
    detail::RtfWriter writer;
    writer.reserve(256 + detail::estimatedSize(document.paragraphs));
    for (const Paragraph &paragraph : document.paragraphs)
        writer.collect(paragraph);
    writer.begin(document.defaultFont);
    for (const Paragraph &paragraph : document.paragraphs)
        writer.paragraph(paragraph);
    writer.end();
    return writer.take();
}

RtfStreamWriter::RtfStreamWriter(QIODevice &device)
    : m_writer(std::make_unique<detail::RtfWriter>(&device))
{ }

RtfStreamWriter::~RtfStreamWriter() = default;

void RtfStreamWriter::collect(const Paragraph &paragraph)
{
    m_writer->collect(paragraph);
}

void RtfStreamWriter::begin(const QString &defaultFont)
{
    m_writer->begin(defaultFont);
}

void RtfStreamWriter::write(const Paragraph &paragraph)
{
    m_writer->paragraph(paragraph);
}

bool RtfStreamWriter::finish()
{
    m_writer->end();
    return m_writer->ok();
}

bool RtfStreamWriter::ok() const
{
    return m_writer->ok();
}

} // namespace quillet::rich
