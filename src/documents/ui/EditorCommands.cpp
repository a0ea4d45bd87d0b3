// What the editor's keys and mouse do besides typing, and the small commands the toolbar and the
// command menu share.
#include "documents/AddressSelection.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QLocale>

namespace quillet {

namespace {

constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;

} // namespace

void Form1::rtfData_KeyDown(int &keyCode, int shift)
{
    if (!m_state.EditorShown) {
        // Nothing is typed into a note nobody can see.
        if (m_state.CurrentTab != -1)
            keyCode = 0;
        return;
    }
    const int key = keyCode;
    switch (shift) {
    case 0:
        switch (key) {
        case 33: // Page Up, Page Down, End, Home and the arrows: bookmarks catch up first
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
        case 39:
        case 40:
            ShiftBookmarks();
            break;
        case 113: // F2
            GoToNextBookmark();
            break;
        case 114: // F3
            mFindStringInAll(false);
            break;
        case 27: // Esc
            EditorHide();
            break;
        case 118: // F7
            mInsertDate();
            break;
        default:
            break;
        }
        break;
    case Shift:
        if (key == 116) // Shift+F5
            mToggleCase();
        break;
    case Ctrl:
        if (key >= '0' && key <= '9') {
            keyCode = 0; // the window opens a tab on the release
        } else if (key == 9) {
            keyCode = 0;
            NextTextTab();
        } else if (key == 123) { // F12
            RTFtoggle();
        } else if (key == 'F') {
            keyCode = 0;
            LastSearchText.clear();
            mFindStringInAll(false);
        } else if (key == 113) { // F2
            ToggleBookmark();
        } else if (key == 'S') {
            keyCode = 0;
            mnuSave_Click();
        } else if (key == 'W') {
            const bool wrap = rtfData->RightMargin() == 0;
            rtfData->setRightMargin(wrap ? 300000 : 0);
            m_state.Settings.WrapLines = wrap;
        }
        break;
    case Ctrl | Shift:
        if (key == 9) {
            keyCode = 0;
            PrevTextTab();
        }
        break;
    case Alt:
        // These combinations carry their letter as text here; it must not be typed as well.
        if (key >= '0' && key <= '9') {
            keyCode = 0; // the window opens a tab on the release
        } else if (key == 'F') {
            keyCode = 0;
            ShowCommandMenu();
        } else if (key == 'L') {
            keyCode = 0;
            RunThis();
        }
        break;
    case Ctrl | Alt:
        if (key == 'B' || key == 'I' || key == 'U' || key == 'S' || key == 'C' || key == 'F')
            keyCode = 0;
        switch (key) {
        case 'B':
            rtfData->setSelBold(!rtfData->SelBold());
            break;
        case 'I':
            rtfData->setSelItalic(!rtfData->SelItalic());
            break;
        case 'U':
            rtfData->setSelUnderline(!rtfData->SelUnderline());
            break;
        case 'S':
            rtfData->setSelStrikeThru(!rtfData->SelStrikeThru());
            break;
        case 'C':
            myColorSelector_Click();
            break;
        case 'F':
            MyFontSelector_Click();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool Form1::rtfData_MousePress(int button, int shift)
{
    ShiftBookmarks();
    if (shift == Alt && (button == 1 || button == 2)) {
        EditorHide();
        return true; // the press does not reach the text
    }
    // The right button's job is the command menu, which comes up on the release: a menu opened on
    // the press would close again at once when the button is let go over its corner.
    return button == 2;
}

void Form1::rtfData_MouseUp(int button, int shift)
{
    if (button == 2) {
        ShowCommandMenu();
        return;
    }
    if (button == 1 && shift == Ctrl) {
        // The click has moved the caret into the address already.
        const TextRange range = addressAtCaret(rtfData->Text(), rtfData->SelStart());
        rtfData->setSelStart(range.start);
        rtfData->setSelLength(range.length);
    }
}

void Form1::mInsertDate()
{
    // The date and time as the user's settings write them, between spaces.
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    rtfData->setSelText(u' ' + locale.toString(now.date(), QLocale::ShortFormat) + u' '
        + locale.toString(now.time(), QLocale::LongFormat) + u' ');
}

void Form1::mToggleCase()
{
    const qint32 start = rtfData->SelStart();
    const qint32 length = rtfData->SelLength();
    const QString text = rtfData->SelText();
    const QString upper = text.toUpper();
    rtfData->setSelText(text == upper ? text.toLower() : upper);
    rtfData->setSelStart(start);
    rtfData->setSelLength(length);
}

void Form1::RunThis()
{
    const QString target = rtfData->SelText().trimmed();
    if (target.isEmpty())
        return;
    if (!m_platform.desktop.shellOpen(target))
        showMessage(QStringLiteral("Could not open ") + target);
}

void Form1::mUndo()
{
    sendEditorKeys(Qt::Key_Z, Qt::ControlModifier);
}

void Form1::mCut()
{
    sendEditorKeys(Qt::Key_X, Qt::ControlModifier);
}

void Form1::mCopy()
{
    sendEditorKeys(Qt::Key_C, Qt::ControlModifier);
}

void Form1::mPaste()
{
    sendEditorKeys(Qt::Key_V, Qt::ControlModifier);
}

void Form1::mDelete()
{
    sendEditorKeys(Qt::Key_Delete, Qt::NoModifier);
}

void Form1::mCopyFrame_Click()
{
    if (rtfData->SelLength() > 0) {
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(rtfData->SelText());
    }
    rtfData->setFocus();
}

void Form1::mCutFrame_Click()
{
    if (rtfData->SelLength() > 0) {
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(rtfData->SelText());
        rtfData->setSelText(QString());
    }
    rtfData->setFocus();
}

void Form1::mPasteFrame_Click()
{
    rtfData->setFocus();
    sendEditorKeys(Qt::Key_V, Qt::ControlModifier);
    sendEditorKeys(Qt::Key_Return, Qt::NoModifier);
}

} // namespace quillet
