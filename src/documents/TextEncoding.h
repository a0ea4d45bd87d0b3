// Plain-text files: how their bytes become text and back without losing a character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillet {

enum class TextEncoding {
    Undetermined, // empty or pure ASCII: no encoding yet; written as new files are
    Windows1252, // "the system's ANSI code page"
    Utf8, // valid UTF-8 without a byte order mark
    Utf8Bom, // UTF-8 with a byte order mark
};

// The encoding a note gets while it has none: the ANSI code page on Windows, where the programs
// around it read that, and UTF-8 everywhere else, where they read UTF-8 and take the ANSI page's
// accented letters for garbage.
constexpr TextEncoding newFileEncoding()
{
#ifdef Q_OS_WIN
    return TextEncoding::Windows1252;
#else
    return TextEncoding::Utf8;
#endif
}

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Undetermined;
};

// UTF-8 when the bytes carry a BOM or are valid UTF-8 with a character beyond ASCII, Windows-1252
// when they are not valid UTF-8, and Undetermined when they are empty or pure ASCII.
DecodedText decodeText(QByteArrayView bytes);

// The encoding decodeText() reads the bytes in, found without decoding them.
TextEncoding detectEncoding(QByteArrayView bytes);

// Decodes a piece of a file the way decodeText() decodes the whole of it once detectEncoding()
// has named its encoding: `bytes` must not start inside a character (a byte order mark is part
// of the first piece), and pieces split at line ends decode to the whole's text split there.
// A file that has a byte order mark but is not valid UTF-8 after it cannot be decoded in
// pieces: decodeText() the whole of it.
QString decodePiece(QByteArrayView bytes, TextEncoding encoding, bool first);

// Strict UTF-8 (no overlong forms, surrogates or truncated sequences).
bool isValidUtf8(QByteArrayView bytes);

// Encodes in `encoding` (Undetermined: in newFileEncoding()); when the text holds a character
// that encoding cannot represent, falls back to UTF-8 with a BOM. `used`, when given, receives
// the encoding actually written.
QByteArray encodeText(const QString &text, TextEncoding encoding, TextEncoding *used = nullptr);

// Any of CR LF, LF or lone CR becomes CR LF.
QString toCrLf(const QString &text);

} // namespace quillet
