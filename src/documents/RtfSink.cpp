// The sinks the program uses: a whole Document, and plain text as it is read.
#include "documents/RtfSink.h"

#include "documents/CodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillet::rich {

// Appends to the last run when it is text with the same format and link, so a paragraph keeps one
// run per stretch of equal formatting; otherwise it starts a new run that owns a copy of the text.
void DocumentSink::text(QStringView text, const CharFormat &format, const QString &link)
{
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        // Two streams of words can mean one format (two colour entries of one colour, say).
        if (!last.image && last.format == format && last.link == link) {
            last.text.append(text);
            return;
        }
    }
    m_runs.push_back(Run { text.toString(), format, link, std::nullopt });
}

void DocumentSink::image(Image &&image, const CharFormat &format, const QString &link)
{
    // An image run carries U+FFFC as its text, so it counts as one character. text() never extends
    // it, because it checks `last.image` first.
    m_runs.push_back(Run { QString(QChar(0xFFFC)), format, link, std::move(image) });
}

void DocumentSink::endParagraph(const ParagraphFormat &format, bool inCell)
{
    Paragraph paragraph { format, std::move(m_runs), {} };
    // Clearing after the move leaves the vector in a known empty state for the next paragraph,
    // since a moved-from vector is only valid, not guaranteed empty.
    m_runs.clear();
    // Cell paragraphs wait in the open cell; body paragraphs go through addParagraph(), which a
    // subclass may override to keep none.
    if (inCell)
        m_cell.paragraphs.push_back(std::move(paragraph));
    else
        addParagraph(std::move(paragraph));
}

void DocumentSink::addParagraph(Paragraph &&paragraph)
{
    m_document.paragraphs.push_back(std::move(paragraph));
}

void DocumentSink::endCell()
{
    m_row.cells.push_back(std::move(m_cell));
    // Reset after the move so the next cell starts with no paragraphs and a default right edge.
    m_cell = TableCell {};
}

void DocumentSink::endRow(const RowFormat &row)
{
    m_row.gap = row.gap;
    m_row.left = row.left;
    m_row.alignment = row.alignment;
    // Edges are paired with cells by index. Cells beyond the edge list keep their own rightEdge,
    // and surplus edges are ignored.
    for (std::size_t i = 0; i < m_row.cells.size() && i < row.edges.size(); ++i)
        m_row.cells[i].rightEdge = row.edges[i];
    m_table.push_back(std::move(m_row));
    m_row = TableRow {};
}

void DocumentSink::endTable()
{
    // A table joins the body as a paragraph whose `table` holds the rows and whose runs stay
    // empty.
    Paragraph paragraph;
    paragraph.table = std::move(m_table);
    m_table.clear();
    addParagraph(std::move(paragraph));
}

void DocumentSink::endDocument(const QString &defaultFont)
{
    m_document.defaultFont = defaultFont;
}

// Writes the separator owed by the previous event, and only once new output actually follows it.
void PlainTextSink::settleOwed()
{
    switch (m_owed) {
    case Owed::Nothing:
        return;
    case Owed::LineBreak:
        put(u"\r\n");
        break;
    case Owed::Tab:
        put(u"\t");
        break;
    }
    m_owed = Owed::Nothing;
}

void PlainTextSink::text(QStringView text, const CharFormat &, const QString &)
{
    settleOwed();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() == 0x2028) {
            put(text.sliced(begin, i - begin));
            put(u"\r\n");
            begin = i + 1;
        }
    }
    put(text.sliced(begin));
}

void PlainTextSink::image(Image &&, const CharFormat &, const QString &)
{ }

void PlainTextSink::endParagraph(const ParagraphFormat &, bool)
{
    // Settling first means consecutive paragraphs, even empty ones, each leave exactly one CR LF
    // between them.
    settleOwed();
    m_owed = Owed::LineBreak;
}

void PlainTextSink::endCell()
{
    // Replaces the LineBreak owed by the cell's last paragraph, so cells are separated by TAB
    // instead.
    m_owed = Owed::Tab;
}

void PlainTextSink::endRow(const RowFormat &)
{
    // Drops the TAB owed by the last cell and writes CR LF at once, so each row ends in CR LF,
    // even at the end of the document.
    m_owed = Owed::Nothing;
    put(u"\r\n");
}

void PlainTextSink::endTable()
{ }

void PlainTextSink::endDocument(const QString &)
{
    // Paragraphs are separated, not terminated: the last one owes nothing.
    m_owed = Owed::Nothing;
}

namespace {
// Once the buffer holds this many bytes (1 MiB), put() hands it to the device.
constexpr qsizetype kWriteChunk = 1 << 20;

inline bool isAscii4(const char16_t *p)
{
    // Reads four UTF-16 units as one 64-bit word. The mask keeps bits 7 to 15 of each unit, so
    // zero means every unit is below 0x80. memcpy sidesteps alignment.
    std::uint64_t units;
    std::memcpy(&units, p, sizeof units);
    return (units & 0xFF80FF80FF80FF80ULL) == 0;
}
} // namespace

EncodedTextSink::EncodedTextSink(QIODevice &device, bool utf8)
    : m_device(device)
    , m_utf8(utf8)
{
    m_buffer.reserve(kWriteChunk + 64);
    // The UTF-8 output begins with the byte order mark EF BB BF.
    if (m_utf8)
        m_buffer.append("\xef\xbb\xbf");
}

bool EncodedTextSink::flush()
{
    // Only the final flush reaches this with a pending surrogate; put() hides it while flushing at
    // a chunk boundary.
    if (m_utf8 && m_highSurrogate != 0) {
        m_buffer.append('?'); // a lone high surrogate, as QString::toUtf8() writes it
        m_highSurrogate = 0;
    }
    // After one failed write, later data is discarded unwritten. requestStop() then ends the
    // parse.
    if (m_ok && !m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.resize(0);
    if (!m_ok)
        requestStop();
    return m_ok;
}

void EncodedTextSink::put(QStringView text)
{
    if (stopped())
        return;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *end = p + text.size();
    // Room for the worst case (three bytes per UTF-16 unit), written through a pointer: this is
    // the inner loop of a large conversion.
    const qsizetype used = m_buffer.size();
    // The extra 3 cover a surrogate held over from the previous piece, whose next unit can yield
    // four bytes.
    m_buffer.resize(used + 3 * text.size() + 3);
    char *out = m_buffer.data() + used;
    if (!m_utf8) {
        for (; p < end; ++p) {
            // Four ASCII characters at a time: most text is ASCII.
            while (end - p >= 4 && isAscii4(p)) {
                out[0] = char(p[0]);
                out[1] = char(p[1]);
                out[2] = char(p[2]);
                out[3] = char(p[3]);
                out += 4;
                p += 4;
            }
            if (p == end)
                break;
            const char16_t c = *p;
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            // Windows-1252 is Latin-1 from 0xA0 up, most of the accented letters.
            const int byte = c >= 0xA0 && c <= 0xFF ? int(c) : codepages::toWindows1252(c);
            // The whole current piece is dropped and parsing stops; the caller restarts with
            // UTF-8.
            if (byte < 0) {
                m_needsUtf8 = true;
                m_buffer.resize(used);
                requestStop();
                return;
            }
            *out++ = char(byte);
        }
    } else {
        for (; p < end; ++p) {
            // A pending high surrogate must pair with the next unit, so the fast path waits until
            // it is resolved.
            while (m_highSurrogate == 0 && end - p >= 4 && isAscii4(p)) {
                out[0] = char(p[0]);
                out[1] = char(p[1]);
                out[2] = char(p[2]);
                out[3] = char(p[3]);
                out += 4;
                p += 4;
            }
            if (p == end)
                break;
            char32_t c = *p;
            if (c < 0x80 && m_highSurrogate == 0) {
                *out++ = char(c);
                continue;
            }
            if (m_highSurrogate != 0) {
                const char16_t high = std::exchange(m_highSurrogate, 0);
                if (c >= 0xDC00 && c <= 0xDFFF) {
                    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    c = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (c - 0xDC00);
                    *out++ = char(0xF0 | c >> 18);
                    *out++ = char(0x80 | (c >> 12 & 0x3F));
                    *out++ = char(0x80 | (c >> 6 & 0x3F));
                    *out++ = char(0x80 | (c & 0x3F));
                    continue;
                }
                *out++ = '?'; // a lone high surrogate, as QString::toUtf8() writes it
            }
            // After a lone high surrogate's '?', the current unit is encoded normally and may
            // itself start a new pair.
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | c >> 6);
                *out++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF) {
                m_highSurrogate = char16_t(c);
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                *out++ = '?'; // a lone low surrogate
            } else {
                *out++ = char(0xE0 | c >> 12);
                *out++ = char(0x80 | (c >> 6 & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
    }
    // Shrinks the buffer to the bytes actually written.
    m_buffer.resize(out - m_buffer.data());
    if (m_buffer.size() >= kWriteChunk) {
        // Keeps a half-read pair out of flush(), which would otherwise write it as '?'.
        const char16_t pending = m_highSurrogate;
        m_highSurrogate = 0; // a pair split here is completed by the next piece
        flush();
        m_highSurrogate = pending;
    }
}

} // namespace quillet::rich
