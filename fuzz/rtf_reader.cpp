// Fuzzes the RTF reader, and the writer on whatever the reader made of the input: both must
// survive anything, what the writer writes must read back as the same (normalized) document,
// and the streamed plain text must be the plain text of the document.
#include "documents/Rtf.h"
#include "documents/RtfSink.h"
#include "documents/TextEncoding.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quillet;
    using namespace quillet::rich;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const Document first = normalized(readRtf(input));
    const QByteArray rtf = writeRtf(first);
    const Document second = readRtf(rtf);
    if (!(second == first))
        std::abort();

    QByteArray streamed;
    for (const bool utf8 : { false, true }) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EncodedTextSink sink(buffer, utf8);
        parseRtf(input, sink);
        if (sink.needsUtf8())
            continue;
        sink.flush();
        streamed = buffer.data();
        break;
    }
    if (streamed != encodeText(plainText(readRtf(input)), TextEncoding::Windows1252))
        std::abort();
    return 0;
}
