// Neutral rich model <-> QTextDocument, in bulk through QTextCursor.
#include "documents/ui/DocumentBridge.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <vector>

namespace quillet {

namespace {

using rich::Alignment;
using rich::ListKind;
using rich::VerticalAlign;

qreal twipsToPixels(int twips)
{
    return twips / TwipsPerDocumentPixel;
}

int pixelsToTwips(qreal pixels)
{
    return static_cast<int>(std::lround(pixels * TwipsPerDocumentPixel));
}

QTextCharFormat toQt(const rich::CharFormat &format, const QString &defaultFont)
{
    // Only what differs from the default is set, so that text typed next to a run inherits the
    // document's defaults rather than a frozen copy of them.
    QTextCharFormat out;
    const QString &font = format.fontName.isEmpty() ? defaultFont : format.fontName;
    if (!font.isEmpty())
        out.setFontFamilies(QStringList { font });
    if (format.halfPoints > 0)
        out.setFontPointSize(format.halfPoints / 2.0);
    if (format.bold)
        out.setFontWeight(QFont::Bold);
    if (format.italic)
        out.setFontItalic(true);
    if (format.underline)
        out.setFontUnderline(true);
    if (format.strike)
        out.setFontStrikeOut(true);
    if (format.color)
        out.setForeground(QColor(QRgb(*format.color)));
    if (format.background)
        out.setBackground(QColor(QRgb(*format.background)));
    if (format.vertical == VerticalAlign::Superscript)
        out.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (format.vertical == VerticalAlign::Subscript)
        out.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return out;
}

std::optional<rich::Rgb> brushColor(const QTextFormat &format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return brush.color().rgb() & 0xFFFFFFu;
}

rich::CharFormat fromQt(const QTextCharFormat &format, const QString &defaultFont)
{
    rich::CharFormat out;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && families.front() != defaultFont)
        out.fontName = families.front();
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        out.halfPoints = static_cast<int>(std::lround(format.fontPointSize() * 2));
    out.bold = format.fontWeight() >= QFont::DemiBold;
    out.italic = format.fontItalic();
    out.underline = format.fontUnderline();
    out.strike = format.fontStrikeOut();
    out.color = brushColor(format, QTextFormat::ForegroundBrush);
    out.background = brushColor(format, QTextFormat::BackgroundBrush);
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        out.vertical = VerticalAlign::Superscript;
        break;
    case QTextCharFormat::AlignSubScript:
        out.vertical = VerticalAlign::Subscript;
        break;
    default:
        break;
    }
    return out;
}

QTextBlockFormat toQt(const rich::ParagraphFormat &format)
{
    QTextBlockFormat out;
    switch (format.alignment) {
    case Alignment::Left:
        out.setAlignment(Qt::AlignLeft);
        break;
    case Alignment::Center:
        out.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Right:
        out.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Justify:
        out.setAlignment(Qt::AlignJustify);
        break;
    }
    if (format.leftIndent)
        out.setLeftMargin(twipsToPixels(format.leftIndent));
    if (format.rightIndent)
        out.setRightMargin(twipsToPixels(format.rightIndent));
    if (format.firstLineIndent)
        out.setTextIndent(twipsToPixels(format.firstLineIndent));
    if (format.spaceBefore)
        out.setTopMargin(twipsToPixels(format.spaceBefore));
    if (format.spaceAfter)
        out.setBottomMargin(twipsToPixels(format.spaceAfter));
    return out;
}

rich::ParagraphFormat fromQt(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    rich::ParagraphFormat out;
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    if (horizontal == Qt::AlignHCenter)
        out.alignment = Alignment::Center;
    else if (horizontal == Qt::AlignRight)
        out.alignment = Alignment::Right;
    else if (horizontal == Qt::AlignJustify)
        out.alignment = Alignment::Justify;
    out.leftIndent = pixelsToTwips(format.leftMargin());
    out.rightIndent = pixelsToTwips(format.rightMargin());
    out.firstLineIndent = pixelsToTwips(format.textIndent());
    out.spaceBefore = pixelsToTwips(format.topMargin());
    out.spaceAfter = pixelsToTwips(format.bottomMargin());
    if (const QTextList *list = block.textList()) {
        const QTextListFormat listFormat = list->format();
        switch (listFormat.style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
            out.list = ListKind::Bullet;
            break;
        default:
            // Letters and roman numerals have no place in the model; numbers are the nearest.
            out.list = ListKind::Decimal;
            break;
        }
        out.listLevel = std::max(0, listFormat.indent() - 1);
    }
    return out;
}

// Keeps consecutive list paragraphs of one kind and level in one QTextList, so that numbering runs
// on instead of restarting at every paragraph. Index: list level.
class ListTracker
{
public:
    void apply(QTextCursor &cursor, const rich::ParagraphFormat &format)
    {
        if (format.list == ListKind::None) {
            m_open.clear();
            return;
        }
        const auto level = static_cast<size_t>(std::max(0, format.listLevel));
        if (level < m_open.size() && m_open[level].list && m_open[level].kind == format.list) {
            m_open[level].list->add(cursor.block());
        } else {
            QTextListFormat listFormat;
            listFormat.setStyle(
                format.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            listFormat.setIndent(static_cast<int>(level) + 1);
            if (m_open.size() <= level)
                m_open.resize(level + 1);
            m_open[level] = { format.list, cursor.createList(listFormat) };
        }
        // A deeper list ends where a shallower item follows it.
        m_open.resize(level + 1);
    }

private:
    struct Open
    {
        ListKind kind = ListKind::None;
        QTextList *list = nullptr;
    };
    std::vector<Open> m_open;
};

} // namespace

void writeDocument(QTextCursor &cursor, const rich::Document &model)
{
    const QString &defaultFont = model.defaultFont;
    cursor.document()->setProperty(DefaultFontProperty, defaultFont);
    ListTracker lists;
    bool firstBlock = true;
    for (const rich::Paragraph &paragraph : model.paragraphs) {
        const QTextBlockFormat blockFormat = toQt(paragraph.format);
        const QTextCharFormat markFormat = paragraph.runs.empty()
            ? toQt(rich::CharFormat(), defaultFont)
            : toQt(paragraph.runs.front().format, defaultFont);
        auto startBlock = [&](const QTextCharFormat &charFormat) {
            if (firstBlock) {
                cursor.setBlockFormat(blockFormat);
                cursor.setBlockCharFormat(charFormat);
                firstBlock = false;
            } else {
                cursor.insertBlock(blockFormat, charFormat);
            }
            lists.apply(cursor, paragraph.format);
        };
        startBlock(markFormat);
        for (const rich::Run &run : paragraph.runs) {
            const QTextCharFormat charFormat = toQt(run.format, defaultFont);
            qsizetype from = 0;
            for (;;) {
                const qsizetype lineBreak = run.text.indexOf(QChar::LineSeparator, from);
                const qsizetype to = lineBreak < 0 ? run.text.size() : lineBreak;
                if (to > from)
                    cursor.insertText(run.text.mid(from, to - from), charFormat);
                if (lineBreak < 0)
                    break;
                startBlock(charFormat);
                from = lineBreak + 1;
            }
        }
    }
}

void fillDocument(QTextDocument &document, const rich::Document &model)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Cleared inside the edit block, the whole fill reaches the layout as one insertion of the
    // entire document, which it lays out lazily instead of formatting every line at once.
    document.setPlainText(QString());
    writeDocument(cursor, model);
    cursor.endEditBlock();
}

rich::Document readDocument(const QTextDocument &document)
{
    rich::Document model;
    model.defaultFont = document.property(DefaultFontProperty).toString();
    model.paragraphs.reserve(static_cast<size_t>(document.blockCount()));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        rich::Paragraph paragraph;
        paragraph.format = fromQt(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0)
                continue;
            rich::CharFormat format = fromQt(fragment.charFormat(), model.defaultFont);
            if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
                paragraph.runs.back().text += fragment.text();
            else
                paragraph.runs.push_back(rich::Run { fragment.text(), std::move(format) });
        }
        model.paragraphs.push_back(std::move(paragraph));
    }
    return model;
}

} // namespace quillet
