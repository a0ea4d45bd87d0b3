// The editor control rtfData: CR LF coordinates, file loading and saving, editing keystrokes.
#include "documents/ui/RichTextBox.h"

#include "dialogs/VirtualKey.h"
#include "documents/FileIO.h"
#include "documents/RichDocument.h"
#include "documents/Rtf.h"
#include "documents/ui/DocumentBridge.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quillet {

namespace {

constexpr int TwipsPerInch = 1440;

// How much of a note goes in before LoadFile returns: a few screens of text, so the top of the
// note is there when it is first painted.
constexpr qsizetype FirstFillCharacters = 64 * 1024;
// How long one step of the rest of a fill may take before the event loop gets a turn. The steps
// write into a document that nothing lays out, so this is all they cost.
constexpr qint64 FillStepNanoseconds = 8'000'000;

const std::array<const char *, 3> RtfMimeTypes = { "text/rtf", "application/rtf", "text/richtext" };

// The document never holds U+2028 (see the class comment); QTextCursor::insertText makes a block
// of every CR LF, LF, CR and U+2029 but keeps U+2028 as a character.
QString withParagraphBreaks(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

// A search text with every line break (CR LF, CR or LF) spelt CR LF, as Text() has them.
QString withCrLfBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

qint32 colorValue(const QColor &color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QColor colorFromValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

bool isBulletList(const QTextList *list)
{
    if (!list)
        return false;
    const auto style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

// The sizes a word processor's grow/shrink font keys step through; above the last one the steps
// are tens.
double nextFontSize(double size, bool larger)
{
    static constexpr std::array<int, 16> Steps
        = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    constexpr double Epsilon = 0.01;
    if (larger) {
        for (int step : Steps) {
            if (step > size + Epsilon)
                return step;
        }
        return std::min(1638.0, std::floor(size / 10 + Epsilon) * 10 + 10);
    }
    if (size > Steps.back() + Epsilon)
        return std::max<double>(Steps.back(), std::ceil(size / 10 - Epsilon) * 10 - 10);
    for (auto it = Steps.rbegin(); it != Steps.rend(); ++it) {
        if (*it < size - Epsilon)
            return *it;
    }
    return std::max(1.0, std::ceil(size - Epsilon) - 1);
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Mouse moves are reported with no button held too, as the program's handlers expect.
    viewport()->setMouseTracking(true);
    connectDocument(document());
    m_fillTimer = new QTimer(this);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, [this] { continueFill(FillStepNanoseconds); });
}

RichTextBox::~RichTextBox() = default;

void RichTextBox::connectDocument(QTextDocument *doc)
{
    // contentsChanged also fires for formatting-only edits, which must count as changes so that
    // they get saved.
    connect(doc, &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            emit Change();
    });
}

// --- Coordinates -----------------------------------------------------------------------------

void RichTextBox::refreshBreakMarks() const
{
    const QTextDocument *doc = document();
    // The revision alone may stand still inside an open edit block; the sizes do not.
    if (m_breakMarksValid && m_breakMarksRevision == doc->revision()
        && m_breakMarksCharacters == doc->characterCount() && m_breakMarksBlocks == doc->blockCount())
        return;
    m_breakMarks.clear();
    auto mark = [this](int position, int weight) { m_breakMarks.push_back({ position, weight, 0 }); };
    const int lastBlockStart = doc->lastBlock().position();
    // Depth first, so tables inside cells are seen too.
    std::vector<QTextFrame *> frames { doc->rootFrame() };
    while (!frames.empty()) {
        QTextFrame *frame = frames.back();
        frames.pop_back();
        const QList<QTextFrame *> children = frame->childFrames();
        frames.insert(frames.end(), children.begin(), children.end());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        if (isTableGlue(doc->findBlock(table->firstPosition() - 1)))
            mark(table->firstPosition() - 1, 0);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c && c + cell.columnSpan() < table->columns())
                    mark(cell.lastPosition(), 1);
            }
        }
        // The end of the document's last block is no character, whatever the block.
        const QTextBlock after = doc->findBlock(table->lastPosition() + 1);
        if (after.position() != lastBlockStart && isTableGlue(after))
            mark(after.position(), 0);
    }
    std::sort(m_breakMarks.begin(), m_breakMarks.end(),
        [](const BreakMark &a, const BreakMark &b) { return a.position < b.position; });
    // The empty block between two tables closes one and opens the other.
    m_breakMarks.erase(std::unique(m_breakMarks.begin(), m_breakMarks.end(),
                           [](const BreakMark &a, const BreakMark &b) { return a.position == b.position; }),
        m_breakMarks.end());
    int dropped = 0;
    for (BreakMark &m : m_breakMarks) {
        dropped += 2 - m.weight;
        m.dropped = dropped;
    }
    m_breakMarksValid = true;
    m_breakMarksRevision = doc->revision();
    m_breakMarksCharacters = doc->characterCount();
    m_breakMarksBlocks = doc->blockCount();
}

int RichTextBox::droppedBefore(int qtPosition) const
{
    const auto it = std::lower_bound(m_breakMarks.begin(), m_breakMarks.end(), qtPosition,
        [](const BreakMark &m, int position) { return m.position < position; });
    return it == m_breakMarks.begin() ? 0 : std::prev(it)->dropped;
}

qint32 RichTextBox::TextLength() const
{
    finishLoading();
    refreshBreakMarks();
    const QTextDocument *doc = document();
    // characterCount counts the final paragraph separator, which is not text.
    const int qtEnd = doc->characterCount() - 1;
    return qtEnd + (doc->blockCount() - 1) - droppedBefore(qtEnd);
}

qint32 RichTextBox::fromQtPosition(int qtPosition) const
{
    finishLoading();
    const QTextBlock block = document()->findBlock(qtPosition);
    if (!block.isValid())
        return qtPosition <= 0 ? 0 : TextLength();
    refreshBreakMarks();
    return qtPosition + block.blockNumber() - droppedBefore(qtPosition);
}

int RichTextBox::toQtPosition(qint32 position) const
{
    finishLoading();
    return qtPositionOf(std::clamp(position, 0, TextLength()));
}

int RichTextBox::shownQtPosition(qint64 position) const
{
    if (!m_fill || position < 0)
        return -1;
    // The part shown holds the first paragraphs and tables of the note exactly as the whole note
    // will, so every block but the last (which the rest of the note may still extend or mark as
    // a table's) has the same Qt and CR LF positions in both.
    refreshBreakMarks();
    const QTextBlock last = document()->lastBlock();
    if (position >= last.position() + last.blockNumber() - droppedBefore(last.position()))
        return -1;
    return qtPositionOf(static_cast<qint32>(position));
}

int RichTextBox::qtPositionOf(qint32 position) const
{
    const QTextDocument *doc = document();
    refreshBreakMarks();
    // The last block whose start, counted in CR LF, is at or before the position. A block's start
    // is its Qt position plus one extra character for each break before it, less what the TABs
    // and table-only blocks before it leave out. Starts never decrease, so this is a binary
    // search; where an empty table-only block shares its start with the next, the next wins.
    auto startOf = [&](const QTextBlock &block) {
        return block.position() + block.blockNumber() - droppedBefore(block.position());
    };
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (startOf(doc->findBlockByNumber(middle)) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const int blockEnd = block.position() + block.length() - 1;
    // Between the CR and the LF there is no Qt position: it clamps to before the break.
    return std::min(block.position() + (position - startOf(block)), blockEnd);
}

QString RichTextBox::crLfText(int qtFrom, int qtTo) const
{
    refreshBreakMarks();
    const QTextDocument *doc = document();
    QString out;
    auto mark = std::lower_bound(m_breakMarks.begin(), m_breakMarks.end(), qtFrom,
        [](const BreakMark &m, int position) { return m.position < position; });
    for (QTextBlock block = doc->findBlock(qtFrom); block.isValid() && block.position() < qtTo;
         block = block.next()) {
        const int start = block.position();
        const int end = start + block.length() - 1; // the block's last character ends it
        const int from = std::max(qtFrom, start);
        const int to = std::min(qtTo, end);
        if (to > from)
            out += block.text().mid(from - start, to - from);
        if (end < qtFrom || end >= qtTo)
            continue;
        while (mark != m_breakMarks.end() && mark->position < end)
            ++mark;
        if (mark != m_breakMarks.end() && mark->position == end) {
            if (mark->weight == 1)
                out += u'\t';
        } else {
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

// --- Text -------------------------------------------------------------------------------------

QString RichTextBox::Text() const
{
    finishLoading();
    refreshBreakMarks();
    if (m_breakMarks.empty() && document()->rootFrame()->childFrames().isEmpty())
        return withCrLf(document()->toRawText());
    return crLfText(0, document()->characterCount() - 1);
}

void RichTextBox::setText(const QString &text)
{
    finishLoading();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The block that survives the removal keeps its format and list membership; plain text has
    // neither.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(withParagraphBreaks(text), QTextCharFormat());
    cursor.endEditBlock();
    // Plain text is in the editor's own font, not in the default font of a previous RTF file.
    document()->setProperty(DefaultFontProperty, QString());
    setTextCursor(QTextCursor(document()));
}

QByteArray RichTextBox::TextRTF() const
{
    finishLoading();
    return rich::writeRtf(readDocument(*document()));
}

void RichTextBox::setTextRTF(QByteArrayView rtf)
{
    // Replacing the whole note is one change the user cannot undo into pieces of, as with a load;
    // unlike a load, the program asked for it, so it is a change.
    startFill(rich::looksLikeRtf(rtf) ? rich::readRtf(rtf) : rich::fromPlainText(decodeText(rtf).text));
    emit Change();
}

// --- Selection --------------------------------------------------------------------------------

qint32 RichTextBox::SelStart() const
{
    finishLoading();
    return fromQtPosition(textCursor().selectionStart());
}

void RichTextBox::setSelStart(qint32 start)
{
    // A position in the part of a pending fill already shown can be set there; the caret keeps it
    // when the whole note replaces that part.
    int qtStart = shownQtPosition(start);
    if (qtStart < 0)
        qtStart = toQtPosition(start);
    QTextCursor cursor = textCursor();
    cursor.setPosition(qtStart);
    setTextCursor(cursor);
    ensureCursorVisible();
}

qint32 RichTextBox::SelLength() const
{
    finishLoading();
    const QTextCursor cursor = textCursor();
    return fromQtPosition(cursor.selectionEnd()) - fromQtPosition(cursor.selectionStart());
}

void RichTextBox::setSelLength(qint32 length)
{
    int end = -1;
    if (m_fill) {
        // As in setSelStart: a selection that ends in the part shown needs nothing more. Its
        // start, before its end, is in that part too.
        refreshBreakMarks();
        const int start = textCursor().selectionStart();
        const qint64 crLfStart = start + document()->findBlock(start).blockNumber() - droppedBefore(start);
        end = shownQtPosition(crLfStart + std::max(0, length));
    }
    // Completing the fill replaces the document, and the cursor with it: read it after.
    if (end < 0)
        finishLoading();
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    if (end < 0)
        end = toQtPosition(fromQtPosition(start) + std::max(0, length));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextBox::SelText() const
{
    finishLoading();
    const QTextCursor cursor = textCursor();
    if (document()->rootFrame()->childFrames().isEmpty())
        return withCrLf(cursor.selectedText());
    // Qt's own selected text drops what lies between cells.
    return crLfText(cursor.selectionStart(), cursor.selectionEnd());
}

void RichTextBox::setSelText(const QString &text)
{
    finishLoading();
    QTextCursor cursor = textCursor();
    cursor.insertText(withParagraphBreaks(text));
    setTextCursor(cursor);
}

qint32 RichTextBox::Find(const QString &text, qint32 start)
{
    finishLoading();
    if (text.isEmpty() || start > TextLength())
        return -1;
    // Searched in Text(), one copy per search that a search has to read through anyway, so a
    // match runs across line breaks and table cells as the text reads. A start inside a CR LF
    // begins at its CR, as the caret would.
    const QString needle = withCrLfBreaks(text);
    const qsizetype found
        = Text().indexOf(needle, fromQtPosition(toQtPosition(std::max(0, start))), Qt::CaseInsensitive);
    if (found < 0)
        return -1;
    const auto matchStart = static_cast<qint32>(found);
    QTextCursor cursor = textCursor();
    cursor.setPosition(toQtPosition(matchStart));
    cursor.setPosition(
        toQtPosition(matchStart + static_cast<qint32>(needle.size())), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return matchStart;
}

// --- Selection formats ------------------------------------------------------------------------

template <typename Visit> void RichTextBox::visitSelectionFormats(Visit visit) const
{
    finishLoading();
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        visit(cursor.charFormat());
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool any = false;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start)
                continue;
            if (fragment.position() >= end)
                break;
            any = true;
            if (!visit(fragment.charFormat()))
                return;
        }
    }
    // A selection of nothing but line breaks has no fragment to ask.
    if (!any)
        visit(cursor.charFormat());
}

bool RichTextBox::allSelected(bool (*has)(const QTextCharFormat &)) const
{
    bool all = true;
    visitSelectionFormats([&](const QTextCharFormat &format) {
        all = has(format);
        return all;
    });
    return all;
}

QTextCharFormat RichTextBox::firstSelectedFormat() const
{
    QTextCharFormat first;
    visitSelectionFormats([&](const QTextCharFormat &format) {
        first = format;
        return false;
    });
    return first;
}

void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format)
{
    finishLoading();
    // With a selection this formats it; without one it sets the format of what is typed next.
    mergeCurrentCharFormat(format);
}

bool RichTextBox::SelBold() const
{
    return allSelected(&isBold);
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(format);
}

bool RichTextBox::SelItalic() const
{
    return allSelected([](const QTextCharFormat &format) { return format.fontItalic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeSelectionFormat(format);
}

bool RichTextBox::SelUnderline() const
{
    return allSelected([](const QTextCharFormat &format) { return format.fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeSelectionFormat(format);
}

bool RichTextBox::SelStrikeThru() const
{
    return allSelected([](const QTextCharFormat &format) { return format.fontStrikeOut(); });
}

void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat format;
    format.setFontStrikeOut(on);
    mergeSelectionFormat(format);
}

qint32 RichTextBox::SelColor() const
{
    const QTextCharFormat format = firstSelectedFormat();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        return colorValue(format.foreground().color());
    return colorValue(palette().color(QPalette::Text));
}

void RichTextBox::setSelColor(qint32 color)
{
    QTextCharFormat format;
    format.setForeground(colorFromValue(color));
    mergeSelectionFormat(format);
}

QString RichTextBox::SelFontName() const
{
    // A selection in several fonts has no one name, shown as empty.
    QString name;
    bool first = true;
    visitSelectionFormats([&](const QTextCharFormat &format) {
        const QStringList families = format.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? document()->defaultFont().family() : families.front();
        if (first) {
            name = family;
            first = false;
            return true;
        }
        if (family == name)
            return true;
        name.clear();
        return false;
    });
    return name;
}

void RichTextBox::setSelFontName(const QString &name)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList { name });
    mergeSelectionFormat(format);
}

double RichTextBox::SelFontSize() const
{
    // A selection in several sizes has no one size, shown as 0.
    const double defaultSize = QFontInfo(document()->defaultFont()).pointSizeF();
    double size = 0;
    bool first = true;
    visitSelectionFormats([&](const QTextCharFormat &format) {
        const double own = format.fontPointSize() > 0 ? format.fontPointSize() : defaultSize;
        if (first) {
            size = own;
            first = false;
            return true;
        }
        if (own == size)
            return true;
        size = 0;
        return false;
    });
    return size;
}

void RichTextBox::setSelFontSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeSelectionFormat(format);
}

// --- Whole control ----------------------------------------------------------------------------

qint32 RichTextBox::BackColor() const
{
    return colorValue(palette().color(QPalette::Base));
}

void RichTextBox::setBackColor(qint32 color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, colorFromValue(color));
    setPalette(colors);
}

qint32 RichTextBox::RightMargin() const
{
    return m_rightMargin;
}

void RichTextBox::setRightMargin(qint32 twips)
{
    m_rightMargin = std::max(0, twips);
    if (m_rightMargin == 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    const double pixels = static_cast<double>(m_rightMargin) * logicalDpiX() / TwipsPerInch;
    setLineWrapColumnOrWidth(std::max(1, static_cast<int>(std::lround(pixels))));
}

// --- Files ------------------------------------------------------------------------------------

void RichTextBox::startFill(rich::Document model)
{
    abandonFill();
    // A load is not an edit: no Change, and nothing to undo back into the previous file. Turning
    // undo off also spares a copy of the whole text in the undo stack.
    QScopedValueRollback<bool> loading(m_loading, true);
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    // The caret would ride along at the end of everything inserted before it, and moving it back
    // to the start afterwards would make the layout format the whole document to repaint it.
    QTextCursor caret(doc);
    caret.setKeepPositionOnInsert(true);
    setTextCursor(caret);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // Clearing through setPlainText inside the edit block makes this first part reach the layout
    // as one insertion of the entire document, which it lays out lazily, page by page. Cleared any
    // other way, the layout would format every line of it before the load returned.
    doc->setPlainText(QString());
    DocumentWriter top(cursor, std::make_shared<const rich::Document>(std::move(model)));
    qsizetype written = 0;
    while (written < FirstFillCharacters && !top.atEnd())
        written += top.writeNext();
    top.cursor().endEditBlock();
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
    if (top.atEnd()) {
        doc->setUndoRedoEnabled(true);
        return;
    }
    // Appending the rest to the document shown would have it laid out a step at a time, three
    // times the cost of laying out the whole note once. Written from the start into a document
    // with no layout, each step costs only the insertion; the top is written twice, which is
    // cheap. documentLayout() must not be called on it before it is shown: that creates one.
    m_pending = std::make_unique<QTextDocument>();
    m_pending->setUndoRedoEnabled(false);
    m_fill = std::make_unique<DocumentWriter>(QTextCursor(m_pending.get()), top.model());
    // One edit block for all the steps: closing one makes Qt rescan the frames (tables) of the
    // whole document, which a step at a time would cost as much as the writing itself.
    m_fill->cursor().beginEditBlock();
    m_fillTimer->start();
}

void RichTextBox::continueFill(qint64 nanoseconds)
{
    if (!m_fill)
        return;
    QElapsedTimer clock;
    clock.start();
    do
        m_fill->writeNext();
    while (!m_fill->atEnd() && (nanoseconds < 0 || clock.nsecsElapsed() < nanoseconds));
    if (m_fill->atEnd()) {
        m_fill->cursor().endEditBlock();
        swapInFill();
    }
}

void RichTextBox::swapInFill()
{
    QScopedValueRollback<bool> loading(m_loading, true);
    m_fillTimer->stop();
    m_fill.reset();
    QTextDocument *shown = document();
    QTextDocument *full = m_pending.release();
    // The part shown is a prefix of the whole note, so its Qt positions stay where they are.
    const QTextCursor before = textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    const int bottom = cursorForPosition(QPoint(viewport()->width(), viewport()->height())).position();

    // What the widget and the program set on the document shown, which a new one lacks.
    full->setDefaultFont(shown->defaultFont());
    full->setDefaultTextOption(shown->defaultTextOption());
    full->setDefaultStyleSheet(shown->defaultStyleSheet());
    full->setDefaultCursorMoveStyle(shown->defaultCursorMoveStyle());
    full->setDocumentMargin(shown->documentMargin());
    full->setIndentWidth(shown->indentWidth());
    full->setUseDesignMetrics(shown->useDesignMetrics());
    full->setProperty(DefaultFontProperty, shown->property(DefaultFontProperty));
    // Owned as the widget's own document is, so that the widget deletes it on the next swap or
    // with itself.
    QObject *owner = shown->parent();
    full->setParent(owner);
    const QPointer<QTextDocument> previous(shown);
    setDocument(full);
    if (previous && previous->parent() == owner)
        delete previous.data();
    connectDocument(full);
    m_breakMarksValid = false;
    // Turning undo off cleared its history; the note starts with none.
    full->setUndoRedoEnabled(true);
    full->setModified(false);

    QTextCursor caret(full);
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(caret);
    // The new layout is lazy: have it reach the bottom of what was on screen, so that the scroll
    // bars can go back to where they were.
    const QTextBlock last = full->findBlock(bottom);
    full->documentLayout()->blockBoundingRect(last.next().isValid() ? last.next() : last);
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

void RichTextBox::finishLoading() const
{
    if (m_fill)
        const_cast<RichTextBox *>(this)->continueFill(-1);
}

void RichTextBox::abandonFill()
{
    if (!m_fill)
        return;
    m_fillTimer->stop();
    m_fill->cursor().endEditBlock();
    m_fill.reset();
    m_pending.reset();
    document()->setUndoRedoEnabled(true);
}

void RichTextBox::loadPlainText(const QString &text)
{
    abandonFill();
    // QTextEdit's own plain-text path leaves the layout in a state where the first caret move
    // after a multi-megabyte load costs nothing; a fill through a cursor pays there for laying out
    // the whole document. It also clears the undo history.
    QScopedValueRollback<bool> loading(m_loading, true);
    document()->setProperty(DefaultFontProperty, QString());
    QTextEdit::setPlainText(withParagraphBreaks(text));
    document()->setModified(false);
}

bool RichTextBox::LoadFile(const QString &path, int type, QString *error)
{
    if (type != 0 && type != 1) {
        finishLoading();
        if (error)
            *error = path + QStringLiteral(": unknown file type %1").arg(type);
        return false;
    }
    const ReadResult read = readWholeFile(path);
    if (!read.ok) {
        // The content stays, so it has to be all there.
        finishLoading();
        if (error)
            *error = read.error;
        return false;
    }
    // A file asked for as RTF that is not RTF is shown as the text it is; an empty editor would
    // be saved over it on the way out.
    if (type == 1 || !rich::looksLikeRtf(read.data)) {
        const DecodedText decoded = decodeText(read.data);
        m_encoding = decoded.encoding;
        loadPlainText(decoded.text);
    } else {
        // Saved as plain text (a conversion), it becomes a new text file.
        m_encoding = TextEncoding::Undetermined;
        startFill(rich::readRtf(read.data));
    }
    return true;
}

bool RichTextBox::SaveFile(const QString &path, int type, QString *error)
{
    finishLoading();
    if (type != 0 && type != 1) {
        if (error)
            *error = path + QStringLiteral(": unknown file type %1").arg(type);
        return false;
    }
    TextEncoding used = m_encoding;
    // Pictures have no place in a text file; left in, U+FFFC would also force it to UTF-8.
    const QByteArray bytes = type == 1
        ? encodeText(Text().remove(QChar::ObjectReplacementCharacter), m_encoding, &used)
        : TextRTF();
    const WriteResult written = writeFileAtomic(path, bytes);
    if (!written.ok) {
        if (error)
            *error = written.error;
        return false;
    }
    // The file is now in this encoding (UTF-8 with BOM after a fallback): keep to it.
    if (type == 1)
        m_encoding = used;
    return true;
}

// --- Keys -------------------------------------------------------------------------------------

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    finishLoading();
    int keyCode = virtualKeyFromQtKey(event->key(), event->modifiers());
    if (keyCode != 0) {
        emit KeyDown(keyCode, shiftState(event->modifiers()));
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    if (handleEditingKey(event)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Input, the context menu's commands and drops edit the content as it stands, and undo is off
// while a fill is pending: the note has to be complete first.
void RichTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    finishLoading();
    QTextEdit::inputMethodEvent(event);
}

void RichTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    finishLoading();
    QTextEdit::contextMenuEvent(event);
}

void RichTextBox::dropEvent(QDropEvent *event)
{
    finishLoading();
    QTextEdit::dropEvent(event);
}

bool RichTextBox::handleEditingKey(QKeyEvent *event)
{
    if (isReadOnly())
        return false;
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        // QTextEdit would insert U+2028 here, which the position mapping does not allow.
        QTextCursor cursor = textCursor();
        cursor.insertBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_L:
            alignParagraphs(Qt::AlignLeft);
            return true;
        case Qt::Key_E:
            alignParagraphs(Qt::AlignHCenter);
            return true;
        case Qt::Key_R:
            alignParagraphs(Qt::AlignRight);
            return true;
        default:
            return false;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
        case Qt::Key_L:
            toggleBullets();
            return true;
        // Keyboards differ in whether the shifted key arrives as '>' or as '.'.
        case Qt::Key_Greater:
        case Qt::Key_Period:
            stepFontSize(true);
            return true;
        case Qt::Key_Less:
        case Qt::Key_Comma:
            stepFontSize(false);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void RichTextBox::alignParagraphs(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    textCursor().mergeBlockFormat(format);
}

void RichTextBox::toggleBullets()
{
    QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    if (isBulletList(first.textList())) {
        // QTextList::remove would indent the paragraph by the list's indent; an ended list goes
        // back to the margin.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block.textList()) {
                QTextBlockFormat format = block.blockFormat();
                format.setObjectIndex(-1);
                format.setIndent(0);
                QTextCursor(block).setBlockFormat(format);
            }
            if (block == last)
                break;
        }
    } else {
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        format.setIndent(1);
        cursor.createList(format);
    }
    cursor.endEditBlock();
}

void RichTextBox::stepFontSize(bool larger)
{
    const double defaultSize = QFontInfo(document()->defaultFont()).pointSizeF();
    auto sizeOf = [&](const QTextCharFormat &format) {
        const double size = format.fontPointSize();
        return size > 0 ? size : defaultSize;
    };
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat format;
        format.setFontPointSize(nextFontSize(sizeOf(cursor.charFormat()), larger));
        mergeCurrentCharFormat(format);
        return;
    }
    // Each stretch grows from its own size, as in a word processor; the stretches are collected
    // first because formatting them splits and merges the fragments being walked.
    struct Stretch
    {
        int start;
        int end;
        double size;
    };
    std::vector<Stretch> stretches;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            const double size = nextFontSize(sizeOf(fragment.charFormat()), larger);
            if (!stretches.empty() && stretches.back().end == from && stretches.back().size == size)
                stretches.back().end = to;
            else
                stretches.push_back({ from, to, size });
        }
    }
    QTextCursor editor(document());
    editor.beginEditBlock();
    for (const Stretch &stretch : stretches) {
        editor.setPosition(stretch.start);
        editor.setPosition(stretch.end, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(stretch.size);
        editor.mergeCharFormat(format);
    }
    editor.endEditBlock();
}

// --- Mouse ------------------------------------------------------------------------------------

void RichTextBox::emitMouse(void (RichTextBox::*signal)(int, int, int, int), int button, QMouseEvent *event)
{
    // Mouse events arrive from the viewport in its coordinates; the program measures from the
    // control's own corner.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    const int x = static_cast<int>(std::lround(static_cast<double>(at.x()) * TwipsPerInch / logicalDpiX()));
    const int y = static_cast<int>(std::lround(static_cast<double>(at.y()) * TwipsPerInch / logicalDpiY()));
    emit(this->*signal)(button, shiftState(event->modifiers()), x, y);
}

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    emitMouse(&RichTextBox::MouseDown, buttonCode(event->button()), event);
    QTextEdit::mousePressEvent(event);
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    emitMouse(&RichTextBox::MouseMove, buttonCode(event->buttons()), event);
    QTextEdit::mouseMoveEvent(event);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    emitMouse(&RichTextBox::MouseUp, buttonCode(event->button()), event);
    QTextEdit::mouseReleaseEvent(event);
}

// --- Clipboard and drops ----------------------------------------------------------------------

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    for (const char *type : RtfMimeTypes) {
        if (source->hasFormat(QLatin1String(type)))
            return true;
    }
    return source->hasText() || source->hasHtml();
}

namespace {

// The character format text typed at the start of `selection` gets.
QTextCharFormat formatAtSelectionStart(const QTextCursor &selection)
{
    QTextCursor start = selection;
    start.setPosition(selection.selectionStart());
    return start.charFormat();
}

// Gives every piece of `document` that sets no font family or no size those of `around`, the
// empty blocks too, so that what is typed into them later has them as well.
void fillUnsetFont(QTextDocument &document, const QTextCharFormat &around)
{
    auto missing = [&around](const QTextCharFormat &format) {
        QTextCharFormat fill;
        if (!format.hasProperty(QTextFormat::FontFamilies) && around.hasProperty(QTextFormat::FontFamilies))
            fill.setProperty(QTextFormat::FontFamilies, around.property(QTextFormat::FontFamilies));
        if (!format.hasProperty(QTextFormat::FontPointSize) && around.hasProperty(QTextFormat::FontPointSize))
            fill.setFontPointSize(around.fontPointSize());
        return fill;
    };
    // Collected first: merging formats reshapes the fragments being walked.
    std::vector<std::pair<int, QTextCharFormat>> blocks;
    struct Stretch
    {
        int from;
        int to;
        QTextCharFormat fill;
    };
    std::vector<Stretch> stretches;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCharFormat fill = missing(block.charFormat()); fill.propertyCount() > 0)
            blocks.emplace_back(block.position(), fill);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (QTextCharFormat fill = missing(fragment.charFormat()); fill.propertyCount() > 0)
                stretches.push_back({ fragment.position(), fragment.position() + fragment.length(), fill });
        }
    }
    QTextCursor cursor(&document);
    for (const auto &[position, fill] : blocks) {
        cursor.setPosition(position);
        cursor.mergeBlockCharFormat(fill);
    }
    for (const Stretch &stretch : stretches) {
        cursor.setPosition(stretch.from);
        cursor.setPosition(stretch.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(stretch.fill);
    }
}

} // namespace

QFont RichTextBox::caretFont() const
{
    return formatAtSelectionStart(textCursor()).font().resolve(document()->defaultFont());
}

qint32 RichTextBox::pageWidthTwips() const
{
    const qreal pixels = document()->textWidth() - 2 * document()->documentMargin();
    return pixels > 0 ? static_cast<qint32>(pixels * TwipsPerDocumentPixel) : 0;
}

void RichTextBox::insertRtfAtSelection(QByteArrayView rtf)
{
    finishLoading();
    QTextDocument staging;
    fillDocument(staging, rich::readRtf(rtf));
    QTextCursor cursor = textCursor();
    // A table from the toolbar or a CSV file carries no font: in the editor's own it would look
    // foreign next to the note's text, and would read back as the note's default font on reopening.
    fillUnsetFont(staging, formatAtSelectionStart(cursor));
    cursor.insertFragment(QTextDocumentFragment(&staging));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    finishLoading();
    // Rich text comes in through the model, so only what the model can hold (and an RTF save can
    // write) enters the document; HTML from a browser would bring styles, tables and images.
    for (const char *type : RtfMimeTypes) {
        const QByteArray data = source->data(QLatin1String(type));
        if (!data.isEmpty() && rich::looksLikeRtf(data)) {
            QTextDocument staging;
            fillDocument(staging, rich::readRtf(data));
            QTextCursor cursor = textCursor();
            cursor.insertFragment(QTextDocumentFragment(&staging));
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    QString text;
    if (source->hasText()) {
        text = source->text();
    } else if (source->hasHtml()) {
        // Only the words: images leave an object character, tables and frames leave breaks
        // around themselves.
        text = QTextDocumentFragment::fromHtml(source->html()).toPlainText();
        text.remove(QChar::ObjectReplacementCharacter);
        while (text.startsWith(u'\n'))
            text.remove(0, 1);
        while (text.endsWith(u'\n'))
            text.chop(1);
    }
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(withParagraphBreaks(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    finishLoading();
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    QString text = SelText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QChar::ObjectReplacementCharacter);
    mime->setText(text);
    QTextDocument staging;
    QTextCursor(&staging).insertFragment(QTextDocumentFragment(cursor));
    const QByteArray rtf = rich::writeRtf(readDocument(staging));
    for (const char *type : RtfMimeTypes)
        mime->setData(QLatin1String(type), rtf);
    return mime;
}

// --- Pictures ---------------------------------------------------------------------------------

QVariant RichTextBox::loadResource(int type, const QUrl &name)
{
    // A picture pasted or dropped here arrives without its resource, which stayed in the document
    // it came from; its format still carries the encoded bytes.
    if (type == QTextDocument::ImageResource) {
        const QVariant picture = pictureResource(*document(), name);
        if (picture.isValid())
            return picture;
    }
    return QTextEdit::loadResource(type, name);
}

} // namespace quillet
