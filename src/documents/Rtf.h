// Reading RTF into the neutral model and writing the model back as compact RTF.
#pragma once

#include "documents/RichDocument.h"

#include <QByteArray>
#include <QByteArrayView>

namespace quillet::rich {

// True when the bytes start (after optional white space) with "{\rtf".
bool looksLikeRtf(QByteArrayView bytes);

// Never fails and never throws: malformed input yields whatever could be read.
Document readRtf(QByteArrayView bytes);

// Compact RTF, \ansicpg1252, \'hh for Windows-1252 characters and \uN ? for all others.
QByteArray writeRtf(const Document &document);

} // namespace quillet::rich
