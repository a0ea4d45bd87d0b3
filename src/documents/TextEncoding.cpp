// Plain-text encodings: strict UTF-8 detection, Windows-1252 by our own table, CR LF.
#include "documents/TextEncoding.h"

#include "documents/CodePages.h"

#include <cstring>
#include <optional>

namespace quillet {

namespace {

// The three bytes of the UTF-8 byte order mark; every comparison passes the length 3 explicitly,
// so the array's terminating NUL is never part of a match.
constexpr char kBom[] = "\xEF\xBB\xBF";

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no
// truncated sequences. ASCII is checked eight bytes at a time, since most text is ASCII.
bool isValidUtf8(const unsigned char *p, qsizetype n, bool *allAscii)
{
    const unsigned char *end = p + n;
    bool ascii = true;
    while (p < end) {
        // Fast path: memcpy reads eight bytes without an aligned load, and the mask is zero only
        // when none of them has its high bit set, so "abcdefgh" is skipped in one step.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        ascii = false;
        qsizetype length;
        // The lead byte narrows the second byte's range: E0 80 80 (an overlong U+0000) fails low =
        // A0, ED A0 80 (surrogate U+D800) fails high = 9F, and F4 90 80 80 (above U+10FFFF) fails
        // high = 8F.
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // Must come before p[1] is read, so a lead byte at the very end is rejected without
        // reading past `end`.
        if (end - p < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (qsizetype i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    // Written only on success; a caller that gets false sees its own initial value.
    if (allAscii)
        *allAscii = ascii;
    return true;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    const char16_t *high = codepages::windows1252();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = quint8(bytes[i]);
        // One UTF-16 unit per byte, so the text is exactly as long as the input; bytes from 0x80
        // up index the table's 128 entries.
        out[i] = c < 0x80 ? char16_t(c) : high[c - 0x80];
    }
    return text;
}

// Empty when some character has no Windows-1252 byte.
std::optional<QByteArray> encodeWindows1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = char(c);
            continue;
        }
        // One negative result discards the whole encoding, which is what lets encodeText() fall
        // back to UTF-8.
        const int byte = codepages::toWindows1252(c);
        if (byte < 0)
            return std::nullopt;
        out[i] = char(byte);
    }
    return bytes;
}

} // namespace

DecodedText decodeText(QByteArrayView bytes)
{
    // The BOM is dropped from the text but kept in the encoding, so encodeText() writes it back.
    if (bytes.startsWith(QByteArrayView(kBom, 3)))
        return { QString::fromUtf8(bytes.sliced(3)), TextEncoding::Utf8Bom };
    bool allAscii = false;
    if (isValidUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &allAscii)) {
        // Pure ASCII reads the same either way: nothing in the file says which one it is in, so
        // its first accented letter is written as a new file's would be.
        if (allAscii)
            return { QString::fromLatin1(bytes), TextEncoding::Undetermined };
        return { QString::fromUtf8(bytes), TextEncoding::Utf8 };
    }
    // Any invalid UTF-8 ends here; every byte maps to a character, so this branch cannot fail.
    return { decodeWindows1252(bytes), TextEncoding::Windows1252 };
}

// Takes the same branches in the same order as decodeText(); the two must stay in step for
// decodePiece() to match a whole-file decode.
TextEncoding detectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kBom, 3)))
        return TextEncoding::Utf8Bom;
    bool allAscii = false;
    if (isValidUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &allAscii))
        return allAscii ? TextEncoding::Undetermined : TextEncoding::Utf8;
    return TextEncoding::Windows1252;
}

QString decodePiece(QByteArrayView bytes, TextEncoding encoding, bool first)
{
    switch (encoding) {
    case TextEncoding::Undetermined:
        // Undetermined means the whole file is ASCII, where Latin-1 and UTF-8 give the same text.
        return QString::fromLatin1(bytes);
    case TextEncoding::Windows1252:
        return decodeWindows1252(bytes);
    case TextEncoding::Utf8Bom:
        // Only the first piece may lose the mark; in a later piece those bytes are an ordinary
        // U+FEFF.
        if (first && bytes.startsWith(QByteArrayView(kBom, 3)))
            bytes = bytes.sliced(3);
        break;
    case TextEncoding::Utf8:
        break;
    }
    return QString::fromUtf8(bytes);
}

bool isValidUtf8(QByteArrayView bytes)
{
    return isValidUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), nullptr);
}

QByteArray encodeText(const QString &text, TextEncoding encoding, TextEncoding *used)
{
    if (encoding == TextEncoding::Undetermined)
        encoding = newFileEncoding();
    if (encoding == TextEncoding::Windows1252) {
        if (std::optional<QByteArray> bytes = encodeWindows1252(text)) {
            if (used)
                *used = TextEncoding::Windows1252;
            return *std::move(bytes);
        }
        // A character with no Windows-1252 byte sends the note to UTF-8 with a BOM, and `used`
        // reports that rather than the requested encoding.
        encoding = TextEncoding::Utf8Bom;
    }
    if (used)
        *used = encoding;
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    return QByteArray(kBom, 3) + text.toUtf8();
}

QString toCrLf(const QString &text)
{
    QString out;
    // Room for roughly one added CR per 16 characters: 1600 characters reserve 1716.
    out.reserve(text.size() + text.size() / 16 + 16);
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    const QChar *spanBegin = p;
    while (p < end) {
        const char16_t c = p->unicode();
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        out.append(spanBegin, p - spanBegin);
        out.append(u"\r\n");
        // A CR LF pair is consumed as one break; "a\n\rb" has LF then a lone CR and becomes
        // "a\r\n\r\nb".
        if (c == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        ++p;
        spanBegin = p;
    }
    // Appends the text after the last break, or the whole text when there is none.
    out.append(spanBegin, p - spanBegin);
    return out;
}

} // namespace quillet
