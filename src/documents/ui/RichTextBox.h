// The editor control rtfData: a QTextEdit that speaks in CR LF positions and the program's own
// members, events and editing keystrokes.
#pragma once

#include "documents/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextEdit>

class QTextBlock;

namespace quillet {

// Windows virtual-key code for a Qt key (letters and digits are their upper-case ASCII codes,
// F1 = 112, arrows 37 to 40 ...). Shifted punctuation maps to the key that produces it on a US
// layout; 0 for keys that have no code.
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// Positions and lengths are counted as if every line break were the two characters CR LF, which is
// what the rest of the program stores (caret positions, bookmarks). Qt counts a paragraph break as
// one character, so a position here is the Qt position plus the number of the block it falls in;
// both directions cost O(log n) and never copy the text.
//
// Invariant that makes this hold: the document holds no U+2028 line separators. Every way in
// (setText, setSelText, Shift+Enter, paste, RTF loading) turns a line separator into a paragraph
// break.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);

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
    bool LoadFile(const QString &path, int type = 0, QString *error = nullptr);
    bool SaveFile(const QString &path, int type = 0, QString *error = nullptr);

    // The encoding a plain-text save uses: the one the last text file was read in, else
    // Windows-1252.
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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // Replaces everything as a load does: no Change, no undo history, caret at the start.
    void loadPlainText(const QString &text);
    void loadRtf(QByteArrayView rtf);
    template <typename Fill> void loadWith(Fill fill);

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

    bool m_loading = false;
    qint32 m_rightMargin = 0;
    TextEncoding m_encoding = TextEncoding::Windows1252;
};

} // namespace quillet
