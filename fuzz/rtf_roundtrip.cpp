// Fuzzes the writer and reader together: the fuzz bytes drive a small generator of documents
// (paragraphs, tables, links, pictures, any UTF-16 text), which must read back exactly as
// written once normalized.
#include "documents/Rtf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace quillet::rich;

class Generator
{
public:
    explicit Generator(FuzzedDataProvider &data)
        : m_data(data)
    { }

    Document document()
    {
        Document d;
        d.defaultFont = pick({ QString(), QStringLiteral("Calibri"), QStringLiteral("Sch\u00f6n") });
        const int count = m_data.ConsumeIntegralInRange(1, 6);
        for (int i = 0; i < count && m_data.remaining_bytes() > 0; ++i)
            d.paragraphs.push_back(m_data.ConsumeIntegralInRange(0, 5) == 0 ? table(0) : paragraph(0));
        return d;
    }

private:
    template <typename T> T pick(std::initializer_list<T> values)
    {
        return *(values.begin() + m_data.ConsumeIntegralInRange<std::size_t>(0, values.size() - 1));
    }

    // RTF parameters are read saturated at +-INT_MAX, so INT_MIN is the one value no file holds.
    int number() { return m_data.ConsumeIntegralInRange(-INT_MAX, INT_MAX); }

    QString text()
    {
        QString t;
        const int length = m_data.ConsumeIntegralInRange(0, 12);
        for (int i = 0; i < length; ++i) {
            switch (m_data.ConsumeIntegralInRange(0, 3)) {
            case 0:
                t.append(QChar(char16_t(m_data.ConsumeIntegral<uint16_t>())));
                break;
            case 1:
                t.append(QChar(char16_t(m_data.ConsumeIntegralInRange(0x20, 0x7e))));
                break;
            default:
                t.append(pick({ QStringLiteral("\\"), QStringLiteral("{"), QStringLiteral("}"),
                    QStringLiteral("\t"), QStringLiteral("\u2028"), QStringLiteral("par"),
                    QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("\u00e9"),
                    QStringLiteral("\U0001F600"), QStringLiteral("\u20ac") }));
                break;
            }
        }
        return t;
    }

    CharFormat charFormat()
    {
        CharFormat f;
        const uint16_t bits = m_data.ConsumeIntegral<uint16_t>();
        f.bold = bits & 1;
        f.italic = bits & 2;
        f.underline = bits & 4;
        f.strike = bits & 8;
        if (bits & 16)
            f.fontName = pick({ QStringLiteral("Arial"), QStringLiteral("\u5fae\u8f6f\u96c5\u9ed1") });
        if (bits & 32)
            f.halfPoints = m_data.ConsumeIntegralInRange(1, 32767);
        if (bits & 64)
            f.color = m_data.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
        if (bits & 128)
            f.background = m_data.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
        if (bits & 256)
            f.vertical = bits & 512 ? VerticalAlign::Superscript : VerticalAlign::Subscript;
        return f;
    }

    Paragraph paragraph(int depth)
    {
        if (depth < 2 && m_data.ConsumeIntegralInRange(0, 15) == 0)
            return table(depth + 1); // in a cell: flattened by normalized()
        Paragraph p;
        const uint8_t bits = m_data.ConsumeIntegral<uint8_t>();
        p.format.alignment = Alignment(bits & 3);
        p.format.list = ListKind((bits >> 2) % 3);
        p.format.listLevel = (bits >> 4) % 9;
        if (bits & 0x80) {
            p.format.leftIndent = m_data.ConsumeIntegral<int16_t>();
            p.format.firstLineIndent = m_data.ConsumeIntegral<int16_t>();
            p.format.rightIndent = m_data.ConsumeIntegral<int16_t>();
            p.format.spaceBefore = m_data.ConsumeIntegral<int16_t>();
            p.format.spaceAfter = m_data.ConsumeIntegral<int16_t>();
        }
        const int runs = m_data.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < runs; ++i) {
            Run run { text(), charFormat(), {}, std::nullopt };
            if (m_data.ConsumeBool())
                run.link = pick({ QStringLiteral("https://x.org/?a=\"b\"&c=\\d"), QStringLiteral("#top"),
                    QStringLiteral("#"), text() });
            if (m_data.ConsumeIntegralInRange(0, 7) == 0) {
                Image image;
                image.kind = m_data.ConsumeBool() ? Image::Kind::Png : Image::Kind::Jpeg;
                const std::string bytes = m_data.ConsumeRandomLengthString(200);
                image.data = QByteArray(bytes.data(), qsizetype(bytes.size()));
                image.pixelWidth = number();
                image.pixelHeight = number();
                image.widthTwips = number();
                image.heightTwips = number();
                run.image = std::move(image);
            }
            p.runs.push_back(std::move(run));
        }
        return p;
    }

    Paragraph table(int depth)
    {
        Paragraph p;
        const int rows = m_data.ConsumeIntegralInRange(0, 3);
        for (int r = 0; r < rows; ++r) {
            TableRow row;
            row.gap = m_data.ConsumeIntegral<int16_t>();
            row.left = m_data.ConsumeIntegral<int16_t>();
            row.alignment = RowAlignment(m_data.ConsumeIntegralInRange(0, 2));
            const int cells = m_data.ConsumeIntegralInRange(0, 4);
            for (int c = 0; c < cells; ++c) {
                TableCell cell;
                cell.rightEdge = number();
                const int paragraphs = m_data.ConsumeIntegralInRange(0, 3);
                for (int i = 0; i < paragraphs; ++i)
                    cell.paragraphs.push_back(paragraph(depth + 1));
                row.cells.push_back(std::move(cell));
            }
            p.table.push_back(std::move(row));
        }
        return p;
    }

    FuzzedDataProvider &m_data;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const Document d = normalized(Generator(provider).document());
    const QByteArray rtf = writeRtf(d);
    if (!(readRtf(rtf) == d))
        std::abort();
    return 0;
}
