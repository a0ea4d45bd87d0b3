// Reading RTF into the neutral model and writing the model back as compact RTF.
#pragma once

#include "documents/RichDocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

namespace quillet::rich {

// True when the bytes start (after optional white space) with "{\rtf".
bool looksLikeRtf(QByteArrayView bytes);

// Never fails and never throws: malformed input yields whatever could be read.
Document readRtf(QByteArrayView bytes);

// Compact RTF, \ansicpg1252, \'hh for Windows-1252 characters and \uN ? for all others.
QByteArray writeRtf(const Document &document);

namespace detail {
class RtfWriter;
} // namespace detail

// writeRtf() a paragraph at a time onto a device, for documents too large to hold whole; the
// bytes are the same. The header's font and colour tables come first, so every paragraph is
// shown to collect() before the first is written: collect() them all, begin(), write() them all
// in the same order, finish().
class RtfStreamWriter
{
public:
    explicit RtfStreamWriter(QIODevice &device);
    ~RtfStreamWriter();
    RtfStreamWriter(const RtfStreamWriter &) = delete;
    RtfStreamWriter &operator=(const RtfStreamWriter &) = delete;

    void collect(const Paragraph &paragraph);
    // `defaultFont`: the document's defaultFont.
    void begin(const QString &defaultFont);
    void write(const Paragraph &paragraph);
    // False when a write to the device failed (also ok()); the device's errorString() says why.
    bool finish();
    bool ok() const;

private:
    std::unique_ptr<detail::RtfWriter> m_writer;
};

} // namespace quillet::rich
