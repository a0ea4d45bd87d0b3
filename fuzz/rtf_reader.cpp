// Fuzzes the RTF reader, and the writer on whatever the reader made of the input: both must
// survive anything, and what the writer writes must read back as the same document.
#include "documents/Rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quillet::rich;
    const Document first = readRtf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray rtf = writeRtf(first);
    const Document second = readRtf(rtf);
    if (!(second == first))
        std::abort();
    return 0;
}
