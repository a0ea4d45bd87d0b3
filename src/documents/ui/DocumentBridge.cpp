// Neutral rich model <-> QTextDocument, in bulk through QTextCursor.
#include "documents/ui/DocumentBridge.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

namespace {

// The characters QTextDocument puts where a frame (here: a table, or the next cell of one) opens
// and where it closes; each ends the block before it.
constexpr char16_t FrameStart = 0xFDD0;
constexpr char16_t FrameEnd = 0xFDD1;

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

// Model formats to Qt formats for one fill. A note repeats a handful of formats over thousands
// of runs; building each QTextCharFormat once and handing out copies spares most of the work of
// a load (a copy shares its data, and the document's format table finds it by hash at once).
class CharFormatCache
{
public:
    explicit CharFormatCache(const QString &defaultFont)
        : m_defaultFont(defaultFont)
    { }

    const QTextCharFormat &get(const rich::CharFormat &format, const QString &link)
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].link == link && m_entries[i].model == format) {
                // Most recently used first: a note alternates between few formats.
                if (i > 0)
                    std::swap(m_entries[i], m_entries[0]);
                return m_entries[0].qt;
            }
        }
        QTextCharFormat qt = toQt(format, m_defaultFont);
        if (!link.isEmpty()) {
            qt.setAnchor(true);
            qt.setAnchorHref(link);
        }
        if (m_entries.size() >= MaxEntries)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), Entry { format, link, std::move(qt) });
        return m_entries[0].qt;
    }

private:
    static constexpr size_t MaxEntries = 16;
    struct Entry
    {
        rich::CharFormat model;
        QString link;
        QTextCharFormat qt;
    };
    QString m_defaultFont;
    std::vector<Entry> m_entries;
};

QString resourceName(const QByteArray &data)
{
    // Named by content: the same picture twice is one resource, and a picture pasted from another
    // document cannot take the name of a different one already here.
    return QStringLiteral("quillet-image:")
        + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QTextImageFormat pictureFormat(const rich::Image &image, const QTextCharFormat &base)
{
    QTextImageFormat format;
    format.merge(base);
    format.setName(resourceName(image.data));
    format.setProperty(ImageDataProperty, image.data);
    format.setProperty(ImageKindProperty, static_cast<int>(image.kind));
    format.setProperty(ImagePixelWidthProperty, image.pixelWidth);
    format.setProperty(ImagePixelHeightProperty, image.pixelHeight);
    format.setProperty(ImageWidthTwipsProperty, image.widthTwips);
    format.setProperty(ImageHeightTwipsProperty, image.heightTwips);
    if (image.widthTwips > 0)
        format.setWidth(twipsToPixels(image.widthTwips));
    if (image.heightTwips > 0)
        format.setHeight(twipsToPixels(image.heightTwips));
    return format;
}

std::optional<rich::Image> pictureFrom(const QTextFormat &format)
{
    if (!format.isImageFormat() || !format.hasProperty(ImageDataProperty))
        return std::nullopt;
    rich::Image image;
    image.kind = static_cast<rich::Image::Kind>(format.intProperty(ImageKindProperty));
    image.data = format.property(ImageDataProperty).toByteArray();
    image.pixelWidth = format.intProperty(ImagePixelWidthProperty);
    image.pixelHeight = format.intProperty(ImagePixelHeightProperty);
    image.widthTwips = format.intProperty(ImageWidthTwipsProperty);
    image.heightTwips = format.intProperty(ImageHeightTwipsProperty);
    return image;
}

QVariantList rowGeometry(const rich::TableRow &row)
{
    QVariantList out { row.gap, row.left, static_cast<int>(row.alignment) };
    for (const rich::TableCell &cell : row.cells)
        out.append(cell.rightEdge);
    return out;
}

QTextTableFormat tableFormat(const rich::Paragraph &table, int columns)
{
    QTextTableFormat format;
    QVariantList rows;
    for (const rich::TableRow &row : table.table)
        rows.append(QVariant(rowGeometry(row)));
    format.setProperty(TableRowsProperty, rows);

    // What Qt shows: the widest row's cell widths as the columns, its gap as the padding.
    const auto widest = std::max_element(table.table.begin(), table.table.end(),
        [](const rich::TableRow &a, const rich::TableRow &b) { return a.cells.size() < b.cells.size(); });
    // \cellx edges are measured from the margin, like the row's left edge; so the first cell
    // starts at that edge, not at the margin. Qt draws the row from its left margin (a row that
    // starts left of it, as ours do by 100 twips, is drawn from the margin) with every cell as wide
    // as the file says.
    QList<QTextLength> widths;
    int previousEdge = widest->left;
    for (const rich::TableCell &cell : widest->cells) {
        const int width = cell.rightEdge - previousEdge;
        previousEdge = cell.rightEdge;
        widths.append(width > 0 ? QTextLength(QTextLength::FixedLength, twipsToPixels(width))
                                : QTextLength(QTextLength::VariableLength, 0));
    }
    if (widths.size() == columns)
        format.setColumnWidthConstraints(widths);
    format.setCellPadding(twipsToPixels(widest->gap));
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    if (widest->left > 0)
        format.setLeftMargin(twipsToPixels(widest->left));
    switch (widest->alignment) {
    case rich::RowAlignment::Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case rich::RowAlignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case rich::RowAlignment::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    }
    return format;
}

// Sets the format text typed into the cursor's empty block starts with. Qt keeps it on the
// character before the block, which for the first block of a table cell or the block after a table
// is the cell's or table's own marker: there it is merged, so that the marker keeps the cell's span
// and the table it belongs to.
void setFreshBlockCharFormat(QTextCursor &cursor, const QTextCharFormat &format)
{
    const int before = cursor.block().position() - 1;
    const QChar marker = before >= 0 ? cursor.document()->characterAt(before) : QChar();
    if (marker == QChar(FrameStart) || marker == QChar(FrameEnd))
        cursor.mergeBlockCharFormat(format);
    else
        cursor.setBlockCharFormat(format);
}

// `typing` is the format text typed into the block starts with.
void markGlue(QTextCursor &cursor, const QTextCharFormat &typing)
{
    QTextBlockFormat format;
    format.setProperty(GlueBlockProperty, true);
    cursor.setBlockFormat(format);
    setFreshBlockCharFormat(cursor, typing);
}

class Writer
{
public:
    Writer(QTextDocument &document, const QString &defaultFont)
        : m_document(document)
        , m_defaultFont(defaultFont)
        , m_formats(defaultFont)
    { }

    // Where a sequence of paragraphs has got to, so that it can be written a piece at a time.
    struct Flow
    {
        ListTracker lists;
        // The block at the cursor is empty and belongs to no paragraph yet: at the start, and
        // right after a table.
        bool inFreshBlock = true;
    };

    // Writes a sequence of paragraphs and tables, the body of the document or of one table cell,
    // starting in the empty block at `cursor`.
    void writeFlow(QTextCursor &cursor, const std::vector<rich::Paragraph> &paragraphs)
    {
        Flow flow;
        for (const rich::Paragraph &paragraph : paragraphs)
            writeItem(cursor, paragraph, flow);
        endFlow(cursor, flow, paragraphs.empty());
    }

    void writeItem(QTextCursor &cursor, const rich::Paragraph &paragraph, Flow &flow)
    {
        if (paragraph.isTable()) {
            flow.lists = ListTracker();
            // A table opens at the end of the paragraph before it; with none, Qt still needs a
            // block there, which the model does not have.
            if (flow.inFreshBlock)
                markGlue(cursor, carriedFormat());
            writeTable(cursor, paragraph);
            flow.inFreshBlock = true;
            return;
        }
        writeParagraph(cursor, paragraph, flow.lists, flow.inFreshBlock);
        flow.inFreshBlock = false;
    }

    void endFlow(QTextCursor &cursor, const Flow &flow, bool empty)
    {
        // After a final table, or in a cell the model left without paragraphs.
        if (flow.inFreshBlock && !empty)
            markGlue(cursor, carriedFormat());
    }

private:
    // An empty paragraph, or a block the model does not have (next to a table), shows and takes
    // typing in the font and size of the text written last: the model keeps no format for an empty
    // paragraph, and RTF's character formatting runs on across paragraph ends. Bold, colours and
    // the like start afresh, as most writers reset them. With no text yet, the note's default
    // font. Not the editor's own font: the note would show that and save another, and an empty
    // table cell would come back smaller than the text around it.
    QTextCharFormat carriedFormat()
    {
        QTextCharFormat format = m_formats.get(rich::CharFormat(), QString());
        if (m_lastText) {
            if (m_lastText->hasProperty(QTextFormat::FontFamilies))
                format.setProperty(
                    QTextFormat::FontFamilies, m_lastText->property(QTextFormat::FontFamilies));
            if (m_lastText->hasProperty(QTextFormat::FontPointSize))
                format.setFontPointSize(m_lastText->fontPointSize());
        }
        return format;
    }

    void writeParagraph(
        QTextCursor &cursor, const rich::Paragraph &paragraph, ListTracker &lists, bool inFreshBlock)
    {
        const QTextBlockFormat blockFormat = toQt(paragraph.format);
        const QTextCharFormat markFormat = paragraph.runs.empty()
            ? carriedFormat()
            : m_formats.get(paragraph.runs.front().format, QString());
        bool fresh = inFreshBlock;
        auto startBlock = [&](const QTextCharFormat &charFormat) {
            if (fresh) {
                cursor.setBlockFormat(blockFormat);
                setFreshBlockCharFormat(cursor, charFormat);
                fresh = false;
            } else {
                cursor.insertBlock(blockFormat, charFormat);
            }
            lists.apply(cursor, paragraph.format);
        };
        startBlock(markFormat);
        for (const rich::Run &run : paragraph.runs) {
            const QTextCharFormat charFormat = m_formats.get(run.format, run.link);
            // Links and raised or lowered text are written in groups of their own, whose
            // formatting ends with them.
            if (run.link.isEmpty() && run.format.vertical == rich::VerticalAlign::Normal && !run.image)
                m_lastText = charFormat;
            if (run.image) {
                cursor.insertText(
                    QString(QChar::ObjectReplacementCharacter), picture(*run.image, charFormat));
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype lineBreak = run.text.indexOf(QChar::LineSeparator, from);
                const qsizetype to = lineBreak < 0 ? run.text.size() : lineBreak;
                if (to > from)
                    cursor.insertText(
                        from == 0 && to == run.text.size() ? run.text : run.text.mid(from, to - from),
                        charFormat);
                if (lineBreak < 0)
                    break;
                startBlock(charFormat);
                from = lineBreak + 1;
            }
        }
    }

    QTextImageFormat picture(const rich::Image &image, const QTextCharFormat &base)
    {
        QTextImageFormat format = pictureFormat(image, base);
        const QString name = format.name();
        if (!m_registered.contains(name)) {
            m_registered.insert(name);
            m_document.addResource(QTextDocument::ImageResource, QUrl(name), QImage::fromData(image.data));
        }
        return format;
    }

    void writeTable(QTextCursor &cursor, const rich::Paragraph &table)
    {
        const int rows = static_cast<int>(table.table.size());
        int columns = 1;
        for (const rich::TableRow &row : table.table)
            columns = std::max(columns, static_cast<int>(row.cells.size()));
        QTextTable *qtTable = cursor.insertTable(rows, columns, tableFormat(table, columns));
        for (int r = 0; r < rows; ++r) {
            const auto &cells = table.table[static_cast<size_t>(r)].cells;
            // A short row ends in one cell that spans the rest; merged while still empty, so no
            // text of the covered cells is carried into it.
            const int count = std::max<int>(1, static_cast<int>(cells.size()));
            if (count < columns)
                qtTable->mergeCells(r, count - 1, 1, columns - count + 1);
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                QTextCursor cellCursor = qtTable->cellAt(r, c).firstCursorPosition();
                writeFlow(cellCursor, cells[static_cast<size_t>(c)].paragraphs);
            }
        }
        cursor.setPosition(qtTable->lastPosition() + 1);
    }

    QTextDocument &m_document;
    QString m_defaultFont;
    CharFormatCache m_formats;
    std::optional<QTextCharFormat> m_lastText; // of the last run written outside a group
    QSet<QString> m_registered;
};

class Reader
{
public:
    explicit Reader(const QString &defaultFont)
        : m_defaultFont(defaultFont)
    { }

    std::vector<rich::Paragraph> readFlow(QTextFrame::iterator it)
    {
        std::vector<rich::Paragraph> out;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(frame)) {
                    out.push_back(readTable(*table));
                } else {
                    // Only tables are made here; any other frame's text is kept as paragraphs.
                    std::vector<rich::Paragraph> inner = readFlow(frame->begin());
                    std::move(inner.begin(), inner.end(), std::back_inserter(out));
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!isTableGlue(block))
                out.push_back(readParagraph(block));
        }
        return out;
    }

private:
    rich::Paragraph readParagraph(const QTextBlock &block)
    {
        rich::Paragraph paragraph;
        paragraph.format = fromQt(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0)
                continue;
            const QTextCharFormat charFormat = fragment.charFormat();
            rich::CharFormat format = fromQt(charFormat, m_defaultFont);
            const QString link = charFormat.isAnchor() ? charFormat.anchorHref() : QString();
            if (charFormat.isImageFormat()) {
                // Qt keeps equal neighbouring pictures in one fragment; each is a run of its own.
                const std::optional<rich::Image> image = pictureFrom(charFormat);
                if (!image)
                    continue;
                for (int i = 0; i < fragment.length(); ++i)
                    paragraph.runs.push_back(
                        rich::Run { QString(QChar::ObjectReplacementCharacter), format, link, image });
                continue;
            }
            rich::Run *last = paragraph.runs.empty() ? nullptr : &paragraph.runs.back();
            if (last && !last->image && last->format == format && last->link == link)
                last->text += fragment.text();
            else
                paragraph.runs.push_back(
                    rich::Run { fragment.text(), std::move(format), link, std::nullopt });
        }
        return paragraph;
    }

    // The stored geometry of the row the shown columns were measured from: the first with the most
    // cells (tableFormat); empty when none was stored.
    static QVariantList columnsRow(const QVariantList &geometry)
    {
        QVariantList widest;
        for (const QVariant &stored : geometry) {
            const QVariantList row = stored.toList();
            if (row.size() >= 3 && row.size() > widest.size())
                widest = row;
        }
        return widest;
    }

    rich::Paragraph readTable(QTextTable &table)
    {
        const QVariantList geometry = table.format().property(TableRowsProperty).toList();
        const QVariantList widest = columnsRow(geometry);
        rich::Paragraph out;
        for (int r = 0; r < table.rows(); ++r) {
            rich::TableRow row;
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // Covered by a cell spanning from the left or from above.
                if (cell.row() != r || cell.column() != c)
                    continue;
                rich::TableCell modelCell;
                modelCell.paragraphs = readFlow(cell.begin());
                row.cells.push_back(std::move(modelCell));
            }
            const QVariantList stored = r < geometry.size() ? geometry[r].toList() : QVariantList();
            // A row added in Qt has none of its own: it is shaped like the row the columns follow.
            const QVariantList &shape = stored.size() >= 3 ? stored : widest;
            if (shape.size() >= 3) {
                row.gap = shape[0].toInt();
                row.left = shape[1].toInt();
                row.alignment = static_cast<rich::RowAlignment>(shape[2].toInt());
            }
            // The stored edges hold as long as the row still has the cells they were stored for;
            // otherwise the edges follow Qt's columns.
            if (stored.size() == 3 + static_cast<qsizetype>(row.cells.size())) {
                for (size_t i = 0; i < row.cells.size(); ++i)
                    row.cells[i].rightEdge = stored[3 + static_cast<qsizetype>(i)].toInt();
            } else {
                const QList<QTextLength> widths = table.format().columnWidthConstraints();
                // Qt's columns start where the row they were measured from starts.
                int edge = widest.size() >= 3 ? widest[1].toInt() : 0;
                int column = 0;
                for (rich::TableCell &cell : row.cells) {
                    const int span = table.cellAt(r, column).columnSpan();
                    for (int i = 0; i < span; ++i, ++column) {
                        const bool fixed
                            = column < widths.size() && widths[column].type() == QTextLength::FixedLength;
                        edge += fixed ? pixelsToTwips(widths[column].rawValue()) : 1440;
                    }
                    cell.rightEdge = edge;
                }
            }
            out.table.push_back(std::move(row));
        }
        return out;
    }

    QString m_defaultFont;
};

} // namespace

bool isTableGlue(const QTextBlock &block)
{
    if (!block.isValid() || block.length() != 1 || !block.blockFormat().hasProperty(GlueBlockProperty))
        return false;
    // Only where Qt needs a block: just before a table opens or just after one closes. A marked
    // block that the user has since moved away from there (Enter copies the block format) is a
    // paragraph again.
    const QTextDocument *document = block.document();
    if (document->characterAt(block.position()) == QChar(FrameStart))
        return true;
    return block.position() > 0 && document->characterAt(block.position() - 1) == QChar(FrameEnd);
}

QVariant pictureResource(const QTextDocument &document, const QUrl &name)
{
    const QString wanted = name.toString();
    const QList<QTextFormat> formats = document.allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isImageFormat() && format.toImageFormat().name() == wanted
            && format.hasProperty(ImageDataProperty)) {
            const QImage image = QImage::fromData(format.property(ImageDataProperty).toByteArray());
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

void writeDocument(QTextCursor &cursor, const rich::Document &model)
{
    QTextDocument &document = *cursor.document();
    document.setProperty(DefaultFontProperty, model.defaultFont);
    Writer(document, model.defaultFont).writeFlow(cursor, model.paragraphs);
}

namespace {

// The text a paragraph or table puts into the document, roughly: its characters and one break
// for each paragraph.
qsizetype textSize(const rich::Paragraph &paragraph)
{
    qsizetype size = 1;
    for (const rich::Run &run : paragraph.runs)
        size += run.text.size();
    for (const rich::TableRow &row : paragraph.table) {
        for (const rich::TableCell &cell : row.cells) {
            for (const rich::Paragraph &inner : cell.paragraphs)
                size += textSize(inner);
        }
    }
    return size;
}

} // namespace

struct DocumentWriter::State
{
    State(const QTextCursor &start, std::shared_ptr<const rich::Document> document)
        : cursor(start)
        , model(std::move(document))
        , writer(*start.document(), model->defaultFont)
    { }

    QTextCursor cursor;
    std::shared_ptr<const rich::Document> model;
    Writer writer;
    Writer::Flow flow;
    size_t next = 0;
};

DocumentWriter::DocumentWriter(const QTextCursor &cursor, rich::Document model)
    : DocumentWriter(cursor, std::make_shared<const rich::Document>(std::move(model)))
{ }

DocumentWriter::DocumentWriter(const QTextCursor &cursor, std::shared_ptr<const rich::Document> model)
    : d(std::make_unique<State>(cursor, std::move(model)))
{
    d->cursor.document()->setProperty(DefaultFontProperty, d->model->defaultFont);
    if (d->model->paragraphs.empty())
        d->writer.endFlow(d->cursor, d->flow, true);
}

DocumentWriter::~DocumentWriter() = default;

bool DocumentWriter::atEnd() const
{
    return d->next >= d->model->paragraphs.size();
}

qsizetype DocumentWriter::writeNext()
{
    if (atEnd())
        return 0;
    const rich::Paragraph &paragraph = d->model->paragraphs[d->next++];
    d->writer.writeItem(d->cursor, paragraph, d->flow);
    if (atEnd())
        d->writer.endFlow(d->cursor, d->flow, false);
    return textSize(paragraph);
}

QTextCursor &DocumentWriter::cursor()
{
    return d->cursor;
}

const std::shared_ptr<const rich::Document> &DocumentWriter::model() const
{
    return d->model;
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
    model.paragraphs = Reader(model.defaultFont).readFlow(document.rootFrame()->begin());
    return model;
}

} // namespace quillet
