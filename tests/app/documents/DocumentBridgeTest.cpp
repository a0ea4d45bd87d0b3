// The model <-> QTextDocument bridge: a formatted document survives the trip unchanged.
#include "documents/ui/DocumentBridge.h"

#include "documents/ui/RichTextBox.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <ostream>

namespace rich = quillet::rich;

namespace {

rich::Run run(const QString &text, rich::CharFormat format = {})
{
    rich::Run out;
    out.text = text;
    out.format = std::move(format);
    return out;
}

rich::Paragraph paragraph(std::vector<rich::Run> runs, rich::ParagraphFormat format = {})
{
    rich::Paragraph out;
    out.format = format;
    out.runs = std::move(runs);
    return out;
}

rich::Document doc(std::vector<rich::Paragraph> paragraphs, const QString &defaultFont = {})
{
    rich::Document document;
    document.paragraphs = std::move(paragraphs);
    document.defaultFont = defaultFont;
    return document;
}

rich::CharFormat bold()
{
    rich::CharFormat f;
    f.bold = true;
    return f;
}

rich::ParagraphFormat listItem(rich::ListKind kind, int level = 0)
{
    rich::ParagraphFormat f;
    f.list = kind;
    f.listLevel = level;
    return f;
}

struct BridgeCase
{
    const char *name;
    rich::Document model;
};

void PrintTo(const BridgeCase &c, std::ostream *os)
{
    *os << c.name;
}

BridgeCase plain()
{
    return { "Plain", rich::fromPlainText(QStringLiteral("first line\r\n\r\nthird\tline")) };
}

BridgeCase characterFormats()
{
    rich::CharFormat all;
    all.fontName = QStringLiteral("Times New Roman");
    all.halfPoints = 29;
    all.bold = true;
    all.italic = true;
    all.underline = true;
    all.strike = true;
    all.color = 0x102030;
    all.background = 0xFFFF00;
    rich::CharFormat sup;
    sup.vertical = rich::VerticalAlign::Superscript;
    rich::CharFormat sub;
    sub.vertical = rich::VerticalAlign::Subscript;
    sub.halfPoints = 16;
    rich::CharFormat italic;
    italic.italic = true;
    rich::CharFormat courier;
    courier.fontName = QStringLiteral("Courier New");
    return { "CharacterFormats",
        doc({ paragraph({ run(QStringLiteral("plain ")), run(QStringLiteral("everything"), all),
                  run(QStringLiteral(" x")), run(QStringLiteral("2"), sup), run(QStringLiteral(" H")),
                  run(QStringLiteral("2"), sub), run(QStringLiteral("O")) }),
                paragraph({ run(QStringLiteral("bold"), bold()), run(QStringLiteral("italic"), italic),
                    run(QStringLiteral("mono \u00e9\u20ac\u2603"), courier) }) },
            QStringLiteral("Georgia")) };
}

BridgeCase paragraphFormats()
{
    rich::ParagraphFormat centred;
    centred.alignment = rich::Alignment::Center;
    centred.spaceBefore = 120;
    centred.spaceAfter = 240;
    rich::ParagraphFormat right;
    right.alignment = rich::Alignment::Right;
    right.rightIndent = 360;
    rich::ParagraphFormat hanging;
    hanging.alignment = rich::Alignment::Justify;
    hanging.leftIndent = 720;
    hanging.firstLineIndent = -360;
    return { "ParagraphFormats",
        doc({ paragraph({ run(QStringLiteral("centred")) }, centred), paragraph({}, right),
            paragraph({ run(QStringLiteral("right")) }, right),
            paragraph({ run(QStringLiteral("hanging"), bold()) }, hanging) }) };
}

BridgeCase lists()
{
    using rich::ListKind;
    return { "Lists",
        doc({ paragraph({ run(QStringLiteral("intro")) }),
            paragraph({ run(QStringLiteral("bullet one")) }, listItem(ListKind::Bullet)),
            paragraph({ run(QStringLiteral("nested")) }, listItem(ListKind::Bullet, 1)),
            paragraph({ run(QStringLiteral("bullet two")) }, listItem(ListKind::Bullet)),
            paragraph({ run(QStringLiteral("number one")) }, listItem(ListKind::Decimal)),
            paragraph({ run(QStringLiteral("number two")) }, listItem(ListKind::Decimal)),
            paragraph({ run(QStringLiteral("outro")) }) }) };
}

class Bridge : public ::testing::TestWithParam<BridgeCase>
{ };

TEST_P(Bridge, ModelToDocumentToModelIsIdentity)
{
    const BridgeCase &c = GetParam();
    QTextDocument document;
    document.setPlainText(QStringLiteral("old content that must go"));
    quillet::fillDocument(document, c.model);
    EXPECT_EQ(document.blockCount(), static_cast<int>(c.model.paragraphs.size()));
    EXPECT_TRUE(quillet::readDocument(document) == c.model);
    EXPECT_EQ(document.toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")),
        rich::plainText(c.model));
}

TEST_P(Bridge, TextRtfRoundTripKeepsTheDocument)
{
    const BridgeCase &c = GetParam();
    quillet::RichTextBox box;
    quillet::fillDocument(*box.document(), c.model);
    const QByteArray rtf = box.TextRTF();
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));

    quillet::RichTextBox other;
    other.setText(QStringLiteral("replaced"));
    other.setTextRTF(rtf);
    EXPECT_EQ(other.Text(), rich::plainText(c.model));
    EXPECT_TRUE(quillet::readDocument(*other.document()) == c.model);
}

INSTANTIATE_TEST_SUITE_P(Documents, Bridge,
    ::testing::Values(plain(), characterFormats(), paragraphFormats(), lists()),
    [](const ::testing::TestParamInfo<BridgeCase> &info) { return std::string(info.param.name); });

TEST(BridgeLists, ConsecutiveItemsShareOneListAndNumbering)
{
    QTextDocument document;
    quillet::fillDocument(document, lists().model);
    const QTextList *bullets = document.findBlockByNumber(1).textList();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(document.findBlockByNumber(3).textList(), bullets);
    EXPECT_NE(document.findBlockByNumber(2).textList(), bullets);
    const QTextList *numbers = document.findBlockByNumber(4).textList();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(numbers->itemText(document.findBlockByNumber(5)), QStringLiteral("2."));
    EXPECT_EQ(document.findBlockByNumber(6).textList(), nullptr);
}

TEST(BridgeLineBreaks, LineSeparatorInARunBecomesAParagraphOfTheSameFormat)
{
    rich::ParagraphFormat centred;
    centred.alignment = rich::Alignment::Center;
    const rich::Document model = doc({ paragraph(
        { run(QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two"), bold()) }, centred) });

    QTextDocument document;
    quillet::fillDocument(document, model);
    const rich::Document expected = doc({ paragraph({ run(QStringLiteral("one"), bold()) }, centred),
        paragraph({ run(QStringLiteral("two"), bold()) }, centred) });
    EXPECT_TRUE(quillet::readDocument(document) == expected);
    EXPECT_FALSE(document.toRawText().contains(QChar::LineSeparator));
}

TEST(BridgeDefaultFont, RunsNamingNoFontShowInTheDefaultFont)
{
    rich::CharFormat courier;
    courier.fontName = QStringLiteral("Courier New");
    QTextDocument document;
    quillet::fillDocument(document,
        doc({ paragraph({ run(QStringLiteral("default")), run(QStringLiteral("mono"), courier) }) },
            QStringLiteral("Georgia")));
    const QTextBlock block = document.firstBlock();
    EXPECT_EQ(block.begin().fragment().charFormat().fontFamilies().toStringList(), QStringList { "Georgia" });

    // Replacing the content with a document that has no default font leaves none behind.
    quillet::fillDocument(document, rich::fromPlainText(QStringLiteral("plain")));
    const rich::Document read = quillet::readDocument(document);
    EXPECT_TRUE(read.defaultFont.isEmpty());
    EXPECT_TRUE(
        document.firstBlock().begin().fragment().charFormat().fontFamilies().toStringList().isEmpty());
}

TEST(BridgeEmpty, AnEmptyModelIsOneEmptyParagraph)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("x\ny"));
    quillet::fillDocument(document, doc({}));
    EXPECT_TRUE(document.isEmpty());
    const rich::Document read = quillet::readDocument(document);
    ASSERT_EQ(read.paragraphs.size(), 1u);
    EXPECT_TRUE(read.paragraphs.front().runs.empty());
}

} // namespace
