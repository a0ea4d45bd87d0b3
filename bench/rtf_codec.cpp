// Throughput of the RTF reader and writer on a generated document of about 5 MB.
#include "documents/Rtf.h"
#include "documents/RtfSink.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

using namespace quillet::rich;

// Paragraphs of prose with the formatting and characters a real note has: bold and italic
// words, a colour, a few accented letters, a non-1252 character now and then, and bullets.
Document makeDocument(qsizetype targetBytes)
{
    Document d;
    d.defaultFont = QStringLiteral("Calibri");
    const QString prose
        = QStringLiteral("The quick brown fox jumps over the lazy dog, caf\u00e9 cr\u00e8me and "
                         "na\u00efve r\u00e9sum\u00e9s; ");
    qsizetype bytes = 0;
    for (int i = 0; bytes < targetBytes; ++i) {
        Paragraph p;
        if (i % 10 < 3)
            p.format.list = ListKind::Bullet;
        CharFormat plain;
        CharFormat bold;
        bold.bold = true;
        CharFormat colored;
        colored.color = 0xC00000;
        colored.italic = true;
        p.runs.push_back(Run { prose + prose + prose, plain, {}, {} });
        p.runs.push_back(Run { QStringLiteral("important"), bold, {}, {} });
        p.runs.push_back(
            Run { prose + QStringLiteral("\u0416\u0438\u0437\u043d\u044c \u20ac 42\t"), plain, {}, {} });
        p.runs.push_back(Run { QStringLiteral("note"), colored, {}, {} });
        p.runs.push_back(Run { prose, plain, {}, {} });
        bytes += 4 * prose.size() + 64;
        if (i % 20 == 19) {
            // A link now and then, and a small table.
            p.runs.push_back(
                Run { QStringLiteral("the site"), plain, QStringLiteral("https://example.com/"), {} });
            Paragraph table;
            for (int r = 0; r < 3; ++r) {
                TableRow row;
                for (int c = 0; c < 3; ++c)
                    row.cells.push_back(TableCell {
                        2000 * (c + 1), { Paragraph { {}, { Run { prose, bold, {}, {} } }, {} } } });
                table.table.push_back(std::move(row));
            }
            d.paragraphs.push_back(std::move(p));
            d.paragraphs.push_back(std::move(table));
            bytes += 9 * prose.size();
            continue;
        }
        d.paragraphs.push_back(std::move(p));
    }
    return d;
}

const Document &document()
{
    static const Document d = makeDocument(5 * 1024 * 1024);
    return d;
}

const QByteArray &rtf()
{
    static const QByteArray bytes = writeRtf(document());
    return bytes;
}

void readRtf5MB(benchmark::State &state)
{
    const QByteArray &bytes = rtf();
    for (auto _ : state) {
        Document d = readRtf(bytes);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(readRtf5MB)->Unit(benchmark::kMillisecond);

void writeRtf5MB(benchmark::State &state)
{
    const Document &d = document();
    qsizetype written = 0;
    for (auto _ : state) {
        QByteArray bytes = writeRtf(d);
        written = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(writeRtf5MB)->Unit(benchmark::kMillisecond);

// The batch conversion's path: plain text streamed out as UTF-8 (the text holds Cyrillic).
void streamPlainText5MB(benchmark::State &state)
{
    const QByteArray &bytes = rtf();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EncodedTextSink sink(out, true);
        parseRtf(bytes, sink);
        sink.flush();
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(streamPlainText5MB)->Unit(benchmark::kMillisecond);

// Plain ASCII text with almost no markup: the reader's best case.
void readPlainRtf5MB(benchmark::State &state)
{
    QByteArray bytes = "{\\rtf1\\ansi ";
    const QByteArray line
        = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\\par\r\n";
    while (bytes.size() < 5 * 1024 * 1024)
        bytes += line;
    bytes += "}";
    for (auto _ : state) {
        Document d = readRtf(bytes);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(readPlainRtf5MB)->Unit(benchmark::kMillisecond);

} // namespace
