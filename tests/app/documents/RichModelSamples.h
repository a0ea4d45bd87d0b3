// Small hand-built model documents with tables, pictures and links, shared by the bridge and
// rtfData tests.
#pragma once

#include "documents/RichDocument.h"

#include <QBuffer>
#include <QImage>

#include <ostream>
#include <utility>
#include <vector>

// Strings in failure messages, with line breaks, tabs and pictures made visible.
inline void PrintTo(const QString &text, std::ostream *os)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
    shown.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    shown.replace(QStringLiteral("\t"), QStringLiteral("\\t"));
    shown.replace(QChar::ObjectReplacementCharacter, QStringLiteral("[picture]"));
    *os << '"' << shown.toStdString() << '"';
}

namespace samples {

namespace rich = quillet::rich;

inline rich::Run run(const QString &text, rich::CharFormat format = {}, const QString &link = {})
{
    return rich::Run { text, std::move(format), link, std::nullopt };
}

inline rich::Paragraph para(std::vector<rich::Run> runs, rich::ParagraphFormat format = {})
{
    rich::Paragraph p;
    p.format = format;
    p.runs = std::move(runs);
    return p;
}

inline rich::Paragraph text(const QString &words, rich::ParagraphFormat format = {})
{
    return para({ run(words) }, format);
}

inline rich::TableCell cell(int rightEdge, std::vector<rich::Paragraph> paragraphs)
{
    return rich::TableCell { rightEdge, std::move(paragraphs) };
}

inline rich::TableRow row(std::vector<rich::TableCell> cells, int gap = 108, int left = 0,
    rich::RowAlignment alignment = rich::RowAlignment::Left)
{
    return rich::TableRow { gap, left, alignment, std::move(cells) };
}

inline rich::Paragraph table(std::vector<rich::TableRow> rows)
{
    rich::Paragraph p;
    p.table = std::move(rows);
    return p;
}

inline rich::Document doc(std::vector<rich::Paragraph> paragraphs, const QString &defaultFont = {})
{
    rich::Document d;
    d.paragraphs = std::move(paragraphs);
    d.defaultFont = defaultFont;
    return d;
}

inline rich::CharFormat bold()
{
    rich::CharFormat f;
    f.bold = true;
    return f;
}

inline rich::ParagraphFormat listItem(rich::ListKind kind, int level = 0)
{
    rich::ParagraphFormat f;
    f.list = kind;
    f.listLevel = level;
    return f;
}

// A small picture encoded as PNG or JPEG: `width` x `height`, in one colour.
inline QByteArray encodedPicture(const char *format, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline rich::Run picture(rich::Image::Kind kind, const QByteArray &data, int pixelWidth, int pixelHeight,
    int widthTwips = 0, int heightTwips = 0)
{
    rich::Run r;
    r.text = QString(QChar::ObjectReplacementCharacter);
    r.image = rich::Image { kind, data, pixelWidth, pixelHeight, widthTwips, heightTwips };
    return r;
}

inline rich::Run png(int widthTwips = 0, int heightTwips = 0)
{
    return picture(rich::Image::Kind::Png, encodedPicture("PNG", 4, 3, qRgb(200, 30, 30)), 4, 3, widthTwips,
        heightTwips);
}

// Before, a table whose rows differ in cell count, geometry and content, after.
inline rich::Document tableBetweenParagraphs()
{
    rich::ParagraphFormat centred;
    centred.alignment = rich::Alignment::Center;
    return doc({ text(QStringLiteral("before")),
        table({ row({ cell(1000, { text(QStringLiteral("a")) }),
                    cell(2000, { para({ run(QStringLiteral("b"), bold()) }) }),
                    cell(3000, { text(QStringLiteral("c")) }) }),
            row({ cell(1500, { text(QStringLiteral("line one")), text(QStringLiteral("line two"), centred) }),
                    cell(3000, { text(QStringLiteral("wide")) }) },
                60, 200, rich::RowAlignment::Center) }),
        text(QStringLiteral("after")) });
}

// Tables first, next to each other and last, where Qt needs blocks the model does not have.
inline rich::Document tablesAtTheEdges()
{
    return doc({ table({ row({ cell(1000, { text(QStringLiteral("x")) }),
                     cell(2000, { text(QStringLiteral("y")) }) }) }),
        table({ row({ cell(1000, { text(QStringLiteral("p")) }) }),
            row({ cell(1000, { text(QStringLiteral("q")) }) }) }) });
}

struct Sample
{
    const char *name;
    rich::Document model;
    QString text; // what rtfData's Text() reads
};

inline void PrintTo(const Sample &sample, std::ostream *os)
{
    *os << sample.name;
}

inline std::vector<Sample> structureSamples()
{
    const QString object(QChar::ObjectReplacementCharacter);
    rich::CharFormat linkLook;
    linkLook.underline = true;
    linkLook.color = 0x0000FF;
    const QByteArray jpeg = encodedPicture("JPEG", 5, 2, qRgb(10, 120, 40));
    const auto jpegRun = picture(rich::Image::Kind::Jpeg, jpeg, 5, 2);
    rich::Run linkedPicture = png(300, 300);
    linkedPicture.link = QStringLiteral("https://example.com/picture");
    using rich::ListKind;
    return {
        { "TableBetweenParagraphs", tableBetweenParagraphs(),
            QStringLiteral("before\r\na\tb\tc\r\nline one\r\nline two\twide\r\nafter") },
        { "TablesAtTheEdges", tablesAtTheEdges(), QStringLiteral("x\ty\r\np\r\nq\r\n") },
        { "EmptyParagraphsAroundTables",
            doc({ para({}), table({ row({ cell(800, { text(QStringLiteral("t")) }) }) }), para({}),
                table({ row({ cell(800, { text(QStringLiteral("u")) }) }) }), para({}) }),
            QStringLiteral("\r\nt\r\n\r\nu\r\n") },
        { "EmptyCells",
            doc({ table({ row({ cell(500, { para({}) }), cell(1000, { text(QStringLiteral("z")) }),
                cell(1500, { para({}) }) }) }) }),
            QStringLiteral("\tz\t\r\n") },
        { "ListsInAndAfterTables",
            doc({ table({ row({ cell(2000,
                                    { text(QStringLiteral("one"), listItem(ListKind::Bullet)),
                                        text(QStringLiteral("two"), listItem(ListKind::Bullet)) }),
                      cell(4000, { text(QStringLiteral("plain")) }) }) }),
                text(QStringLiteral("first"), listItem(ListKind::Decimal)),
                text(QStringLiteral("second"), listItem(ListKind::Decimal)) }),
            QStringLiteral("one\r\ntwo\tplain\r\nfirst\r\nsecond") },
        { "Pictures",
            doc({ para({ run(QStringLiteral("see ")), png(1440, 720), run(QStringLiteral(" and ")), jpegRun,
                      jpegRun }),
                table({ row({ cell(2000, { para({ png() }) }) }) }) }),
            QStringLiteral("see ") + object + QStringLiteral(" and ") + object + object
                + QStringLiteral("\r\n") + object + QStringLiteral("\r\n") },
        { "Links",
            doc({ para({ run(QStringLiteral("go to ")),
                run(QStringLiteral("example"), {}, QStringLiteral("https://example.com/")),
                run(QStringLiteral("other"), linkLook, QStringLiteral("https://other.example/")),
                run(QStringLiteral("same look"), linkLook), linkedPicture }) }),
            QStringLiteral("go to exampleothersame look") + object },
    };
}

} // namespace samples
