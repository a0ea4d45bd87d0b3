// Which part of the text a Ctrl+click selects: the web address or path around the caret.
#pragma once

#include <QString>

namespace quillet {

struct TextRange
{
    qint32 start = 0;
    qint32 length = 0;
    bool operator==(const TextRange &) const = default;
};

// Looks back up to 100 characters for the last ":" (the one after a scheme or a drive letter)
// and runs forward to the first space or line break within 200 characters. A "//" right after
// that colon takes in the letters of the scheme before it ("http:", "https:", "ftp:"), a "\" a
// drive letter ("C:"). Without a colon
// the range starts 100 characters back (or at the text's start). `text` uses CR LF line breaks,
// as the editor's positions do.
TextRange addressAtCaret(const QString &text, qint32 caret);

} // namespace quillet
