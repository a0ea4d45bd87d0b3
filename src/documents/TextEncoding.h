// Plain-text files: how their bytes become text and back without losing a character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillet {

enum class TextEncoding {
    Windows1252, // "the system's ANSI code page"; the encoding of new files
    Utf8, // valid UTF-8 without a byte order mark
    Utf8Bom, // UTF-8 with a byte order mark
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// UTF-8 when the bytes carry a BOM or are valid UTF-8, otherwise Windows-1252.
DecodedText decodeText(QByteArrayView bytes);

// Encodes in `encoding`; when the text holds a character that encoding cannot represent, falls
// back to UTF-8 with a BOM. `used`, when given, receives the encoding actually written.
QByteArray encodeText(const QString &text, TextEncoding encoding, TextEncoding *used = nullptr);

// Any of CR LF, LF or lone CR becomes CR LF.
QString toCrLf(const QString &text);

} // namespace quillet
