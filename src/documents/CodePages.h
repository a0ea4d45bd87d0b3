// Single-byte code pages: the Windows "ANSI" pages and the two DOS pages that RTF files and
// plain-text files may be written in. Table-driven, so adding a page is adding 128 values.
#pragma once

#include <QtGlobal>

namespace quillet::codepages {

// The 128 characters of bytes 0x80..0xFF in `codePage`, or nullptr when the page is not one we
// know (double-byte pages among them). Bytes 0x00..0x7F are ASCII in every page we know.
// Bytes a page leaves undefined decode to U+0080..U+009F (so Windows-1252 text round-trips
// byte for byte) or, above 0x9F, to U+FFFD.
const char16_t *highHalf(int codePage);

// The Windows-1252 table; never null.
const char16_t *windows1252();

// The code page an RTF \fcharset stands for, or 0 when the charset names none we map.
int codePageForCharset(int charset);

// The Windows-1252 byte for `c`, or -1 when the page cannot represent it.
int toWindows1252(char16_t c);

} // namespace quillet::codepages
