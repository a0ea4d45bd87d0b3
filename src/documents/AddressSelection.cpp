#include "documents/AddressSelection.h"

#include <algorithm>

namespace quillet {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

TextRange addressAtCaret(const QString &text, qint32 caret)
{
    const auto size = qint32(text.size());
    caret = std::clamp(caret, 0, size);
    qint32 start = caret > 100 ? caret - 100 : 0;
    const QString before = text.mid(start, 100);
    const qsizetype colon = before.lastIndexOf(u':');
    if (colon >= 0)
        start += qint32(colon) + 1;

    const QString window = text.mid(start, 200);
    qsizetype end = window.size();
    const qsizetype space = window.indexOf(u' ');
    const qsizetype lineBreak = window.indexOf(QLatin1String("\r\n"));
    if (space >= 0)
        end = space;
    if (lineBreak >= 0 && lineBreak < end)
        end = lineBreak;
    auto length = qint32(end);

    // Take in what stands before the colon: the scheme of an address ("https://"), however long,
    // or a drive letter ("C:\\"); never before the text's start.
    qint32 back = 0;
    if (colon >= 0 && window.startsWith(QLatin1String("//"))) {
        qint32 letters = 0;
        const qint32 colonAt = start - 1;
        while (colonAt - letters - 1 >= 0 && isAsciiLetter(text.at(colonAt - letters - 1)))
            ++letters;
        // Without a scheme there is nothing before the colon to take in.
        back = letters > 0 ? letters + 1 : 0;
    } else if (window.startsWith(u'\\')) {
        back = 2;
    }
    back = std::min(back, start);
    return { start - back, length + back };
}

} // namespace quillet
