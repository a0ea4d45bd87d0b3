// What a Ctrl+click in the editor selects.
#include "documents/AddressSelection.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

QString selected(const QString &text, qint32 caret)
{
    const TextRange range = addressAtCaret(text, caret);
    return text.mid(range.start, range.length);
}

} // namespace

TEST(AddressSelection, SelectsAddressesAndPaths)
{
    struct Case
    {
        const char *text;
        const char *clickAfter; // the caret goes right after the first occurrence of this
        const char *expected;
    };
    const Case cases[] = {
        { "see http://example.org/a?b=1 for more", "exam", "http://example.org/a?b=1" },
        // The scheme is every letter before "://", however many.
        { "see https://example.org/a for more", "exam", "https://example.org/a" },
        { "get ftp://files.example.org/x.zip now", "files", "ftp://files.example.org/x.zip" },
        { "open file:///home/me/a.txt\r\n", "home", "file:///home/me/a.txt" },
        { "https://example.org at the start", "exam", "https://example.org" },
        // A colon with no letters before "//" has no scheme to take in.
        { "odd 1://example.org here", "exam", "//example.org" },
        { "line one\r\nopen C:\\notes\\a.txt\r\nnext", "notes", "C:\\notes\\a.txt" },
        { "at the end C:\\notes\\a.txt", "a.t", "C:\\notes\\a.txt" },
        // A space right after the last colon ends the address before it begins.
        { "mail: someone@example.org today", "someone", "" },
        // Without "//" a scheme is not taken in: what follows the colon is selected.
        { "write mailto:someone@example.org today", "someone", "someone@example.org" },
        // No colon within reach: from the text's start up to the next space.
        { "plain words here", "wor", "plain" },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const auto caret = qint32(text.indexOf(QLatin1String(c.clickAfter)) + qstrlen(c.clickAfter));
        EXPECT_EQ(selected(text, caret), QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(AddressSelection, LongTextLooksOnlyAHundredBack)
{
    const QString text = QStringLiteral("x:") + QString(150, u'a') + QStringLiteral(" tail");
    // The colon is 150 characters back: the range starts 100 back from the caret.
    const TextRange range = addressAtCaret(text, 152);
    EXPECT_EQ(range.start, 52);
    EXPECT_EQ(range.length, 100);
}

TEST(AddressSelection, ASchemeAtTheVeryStartStaysInsideTheText)
{
    const QString text = QStringLiteral("p://x y");
    const TextRange range = addressAtCaret(text, 4);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(text.mid(range.start, range.length), QStringLiteral("p://x"));
}
