// The editor control rtfData: a QTextEdit that speaks in CR LF positions and the program's own
// members, events and editing keystrokes.
#pragma once

#include "documents/RichDocument.h"
#include "documents/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextEdit>

#include <memory>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTimer;

namespace quillet {

class DocumentWriter;

// Positions and lengths are counted as if every line break were the two characters CR LF, which is
// what the rest of the program stores (caret positions, bookmarks). Qt counts a paragraph break as
// one character, so a position here is the Qt position plus the number of the block it falls in;
// both directions cost O(log n) and never copy the text.
//
// Invariant that makes this hold: the document holds no U+2028 line separators. Every way in
// (setText, setSelText, Shift+Enter, paste, RTF loading) turns a line separator into a paragraph
// break.
//
// Tables read as the model's plain text does: the cells of a row separated by TAB, every row ending
// in CR LF (the last row's CR LF also ends the table). Inside a cell each block is its text, and a
// break between the blocks of one cell is CR LF. Qt ends the last block of a cell with the
// character that opens the next cell or closes the table: that character is the TAB or the row's
// CR LF. The block Qt keeps before or after a table where the model has no paragraph (see
// isTableGlue) holds no text and its end is no character at all, so its one Qt position shares
// its CR LF position with the position after it. A picture is one character, U+FFFC, in Text()
// and in positions alike, so that Text().mid(SelStart, SelLength) == SelText always holds.
//
// The few block ends that are not CR LF (cell ends inside a row, ends of those empty blocks) are
// collected once per revision of the document in table order, which costs O(cells + tables)
// when the document has changed, and O(log n) per conversion after it; a document without tables
// has none and keeps the plain O(log n) arithmetic.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    QString Text() const;
    void setText(const QString &text);
    QByteArray TextRTF() const;
    void setTextRTF(QByteArrayView rtf);
    qint32 TextLength() const;

    qint32 SelStart() const;
    void setSelStart(qint32 start);
    qint32 SelLength() const;
    void setSelLength(qint32 length);
    QString SelText() const;
    void setSelText(const QString &text);

    qint32 Find(const QString &text, qint32 start);

    // Puts an RTF fragment in place of the selection, as one undoable edit, the way a paste of
    // rich text goes in. Text of the fragment that names no font or size of its own, and the
    // paragraphs it leaves for typing, take those of the text at the caret (caretFont).
    void insertRtfAtSelection(QByteArrayView rtf);
    // The font text typed at the start of the selection would be drawn in.
    QFont caretFont() const;
    // How wide a line of the note can be, in the document's twips; 0 before the box has a width.
    qint32 pageWidthTwips() const;

    bool SelBold() const;
    void setSelBold(bool on);
    bool SelItalic() const;
    void setSelItalic(bool on);
    bool SelUnderline() const;
    void setSelUnderline(bool on);
    bool SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    qint32 SelColor() const; // r + 256 g + 65536 b, of the selection's first character
    void setSelColor(qint32 color);
    QString SelFontName() const; // empty when the selection mixes fonts
    void setSelFontName(const QString &name);
    double SelFontSize() const; // points; 0 when the selection mixes sizes
    void setSelFontSize(double points);

    qint32 BackColor() const; // r + 256 g + 65536 b
    void setBackColor(qint32 color);
    qint32 RightMargin() const; // twips; 0 wraps at the widget's edge
    void setRightMargin(qint32 twips);

    // type 0 RTF, 1 plain text. Loading replaces the content without raising Change and clears
    // the undo history; on failure the content stays and `error` reads "<path>: <reason>".
    //
    // An RTF note goes in progressively: LoadFile (and setTextRTF) show the top of it and return.
    // The whole note is then written in short steps from the event loop into a second
    // QTextDocument that nothing lays out, which replaces the shown one (document() changes) once
    // complete, keeping the caret, selection and scroll position. Every member here that reads or
    // changes the content or a position, and every keystroke, paste, drop and context menu, first
    // completes that, so nothing outside sees a partly filled note; setSelStart and setSelLength
    // need not when the position is well inside the part shown. Reading the QTextDocument directly
    // does not: call one of those members (TextLength is cheap) before that, and take
    // document() afresh after it.
    bool LoadFile(const QString &path, int type = 0, QString *error = nullptr);
    bool SaveFile(const QString &path, int type = 0, QString *error = nullptr);

    // Whether the end of the last RTF loaded is still going in.
    bool isFilling() const { return m_fill != nullptr; }

    // The encoding a plain-text save uses: the one the last text file was read in, else none yet
    // (that of new files).
    TextEncoding textEncoding() const { return m_encoding; }

    // Conversions between the two coordinate systems, public for the program's search and
    // bookmark code and for tests.
    qint32 fromQtPosition(int qtPosition) const;
    int toQtPosition(qint32 position) const;

signals:
    // After every change of the content, formatting included. Not raised by LoadFile.
    void Change();
    // Before the key is processed; a handler connected directly may set keyCode to 0 to discard
    // it. shift: 1 Shift + 2 Ctrl + 4 Alt.
    void KeyDown(int &keyCode, int shift);
    // button: 1 left, 2 right, 4 middle (for MouseMove the buttons held); x, y in twips from the
    // widget's top left corner.
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    // Replaces everything as a load does: no Change, no undo history, caret at the start.
    void loadPlainText(const QString &text);
    // Replaces the content with `model`: its top now, the rest from the event loop (see LoadFile).
    void startFill(rich::Document model);
    // Writes the pending fill for about `nanoseconds`, or to the end when negative; once complete,
    // shows it.
    void continueFill(qint64 nanoseconds);
    // Shows the completed fill in place of the top shown so far.
    void swapInFill();
    // Raises Change for edits of `doc`, the document shown.
    void connectDocument(QTextDocument *doc);
    // The Qt position of a CR LF position when it lies before the last block of the part of a
    // pending fill shown, where it is the same in the whole note; -1 otherwise or with no fill.
    int shownQtPosition(qint64 position) const;
    // The Qt position of a CR LF position within the document as it stands.
    int qtPositionOf(qint32 position) const;
    // Puts in the rest of a pending fill now; cheap when there is none.
    void finishLoading() const;
    // Drops a pending fill, for a load that replaces everything anyway.
    void abandonFill();

    bool handleEditingKey(QKeyEvent *event);
    void alignParagraphs(Qt::Alignment alignment);
    void toggleBullets();
    void stepFontSize(bool larger);

    // Calls `visit` with the format of every fragment the selection touches; without a selection
    // or when the selection covers no character, with the format at the caret. Stops when
    // `visit` returns false.
    template <typename Visit> void visitSelectionFormats(Visit visit) const;
    bool allSelected(bool (*has)(const QTextCharFormat &)) const;
    QTextCharFormat firstSelectedFormat() const;
    void mergeSelectionFormat(const QTextCharFormat &format);

    void emitMouse(void (RichTextBox::*signal)(int, int, int, int), int button, QMouseEvent *event);

    // A block end that does not count as the two characters CR LF: weight 1 is a TAB between
    // cells, weight 0 the end of an empty block kept only for a table. `dropped` is how many
    // characters fewer than CR LF this and every earlier such end leave, in total.
    struct BreakMark
    {
        int position; // Qt position of the block's last character
        int weight;
        int dropped;
    };
    void refreshBreakMarks() const;
    // Characters fewer than CR LF left by the block ends before `qtPosition`.
    int droppedBefore(int qtPosition) const;
    // The text between two Qt positions in CR LF coordinates.
    QString crLfText(int qtFrom, int qtTo) const;

    mutable std::vector<BreakMark> m_breakMarks;
    mutable bool m_breakMarksValid = false;
    mutable int m_breakMarksRevision = -1;
    mutable int m_breakMarksCharacters = -1;
    mutable int m_breakMarksBlocks = -1;

    // The last RTF loaded while it is not complete: the document it is written into, the writer
    // (declared after the document, so that it goes first) and what drives it.
    mutable std::unique_ptr<QTextDocument> m_pending;
    mutable std::unique_ptr<DocumentWriter> m_fill;
    QTimer *m_fillTimer = nullptr;

    bool m_loading = false;
    qint32 m_rightMargin = 0;
    TextEncoding m_encoding = TextEncoding::Undetermined;
};

} // namespace quillet
