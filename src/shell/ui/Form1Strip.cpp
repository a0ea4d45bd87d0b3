// What the mouse does on the strip's controls and what the window's keys do.
#include "dialogs/VirtualKey.h"
#include "dialogs/ui/HelpForm.h"
#include "documents/ui/RichTextBox.h"
#include "shell/TabStrip.h"
#include "shell/ui/Form1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace quillet {

namespace {

bool isTextType(const TabEntry &tab, const char *type)
{
    return tab.FileType.toLower() == QLatin1String(type);
}

QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(url.toLocalFile());
    }
    return files;
}

} // namespace

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            m_shiftAtPress.insert(
                virtualKeyFromQtKey(key->key(), key->modifiers()), shiftState(key->modifiers()));
        return false;
    }
    if (type == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        const int code = virtualKeyFromQtKey(key->key(), key->modifiers());
        // Fingers often leave Ctrl or Alt a moment before the digit (and a key sender always
        // does), so the release alone would read as a plain digit: the state that counts is the
        // one the key was pressed with.
        const int shift
            = m_shiftAtPress.contains(code) ? m_shiftAtPress.take(code) : shiftState(key->modifiers());
        // The window sees every key release before the control that has the focus.
        m_gate.runNow(EventGate::Busy::Ignore, [&] {
            Form_KeyUp(code, shift);
            if (watched == Command1)
                Command1_KeyUp(code, shift);
        });
        return false;
    }

    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    auto mouse = [&] { return static_cast<QMouseEvent *>(event); };
    auto twipsX = [&] { return float(mouse()->position().x() * m_platform.desktop.twipsPerPixelX()); };
    auto twipsY = [&] { return float(mouse()->position().y() * m_platform.desktop.twipsPerPixelY()); };

    const auto tab = std::find(Label3.begin(), Label3.end(), widget);
    if (tab != Label3.end()) {
        const auto index = qint16(tab - Label3.begin());
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_gate.runNow(EventGate::Busy::Ignore, [&] {
                Label3_MouseDown(index, buttonCode(mouse()->button()), shiftState(mouse()->modifiers()),
                    twipsX(), twipsY());
            });
            return true;
        case QEvent::MouseButtonRelease:
            m_gate.runNow(EventGate::Busy::Ignore, [&] {
                Label3_MouseUp(index, buttonCode(mouse()->button()), shiftState(mouse()->modifiers()),
                    twipsX(), twipsY());
            });
            return true;
        case QEvent::MouseMove:
            Label3_MouseMove(index, 0, shiftState(mouse()->modifiers()), twipsX(), twipsY());
            return false;
        case QEvent::DragEnter: {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (!droppedFiles(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = droppedFiles(drop->mimeData());
            if (files.isEmpty())
                return true;
            drop->acceptProposedAction();
            // Dialogs must not open inside the drag-and-drop loop of the source application.
            m_gate.post(EventGate::Busy::Ignore, [this, index, files] { Label3_OLEDragDrop(index, files); });
            return true;
        }
        default:
            return false;
        }
    }

    if (type == QEvent::MouseButtonRelease) {
        const int button = buttonCode(mouse()->button());
        const int shift = shiftState(mouse()->modifiers());
        if (widget == Label1) {
            m_gate.runNow(
                EventGate::Busy::Ignore, [&] { Label1_MouseUp(button, shift, twipsX(), twipsY()); });
            return true;
        }
        if (widget == Label2) {
            // A click: released over the label it was pressed on.
            if (Label2->rect().contains(mouse()->position().toPoint()))
                m_gate.runNow(EventGate::Busy::Ignore, [this] { Label2_Click(); });
            return true;
        }
        if (widget == Label4) {
            m_gate.runNow(
                EventGate::Busy::Ignore, [&] { Label4_MouseUp(button, shift, twipsX(), twipsY()); });
            return true;
        }
    }
    // The right button brings up the command menu instead of the text box's own menu.
    if (rtfData && widget == rtfData->viewport() && type == QEvent::ContextMenu)
        return true;
    if (rtfData && widget == rtfData->viewport()
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick))
        return rtfData_MousePress(buttonCode(mouse()->button()), shiftState(mouse()->modifiers()));
    if (type == QEvent::MouseButtonPress && widget == Frame1) {
        m_gate.runNow(EventGate::Busy::Ignore, [&] {
            Frame1_MouseDown(
                buttonCode(mouse()->button()), shiftState(mouse()->modifiers()), twipsX(), twipsY());
        });
        return true;
    }
    return false;
}

void Form1::Label3_MouseDown(qint16 index, int button, int shift, float, float)
{
    if (index < 0 || index >= MaxTabs)
        return;
    // Pressing the open tab again changes nothing.
    if (index == m_state.CurrentTab && m_state.EditorShown && shift != 4)
        return;
    if (shift != 4 && m_state.EditorShown)
        EditorHide();
    // No peek into an encrypted tab while no password is held.
    if (isTextType(m_state.TabEntry[index], "enc") && button != m_state.Settings.MouseButton
        && !m_session->known())
        return;

    switch (shift) {
    case 0:
        LoadData(index);
        break;
    case 2:
        openInAssociatedProgram(index);
        break;
    case 4: {
        qint16 K = 0;
        DoIsave(K);
        const int target = tabIndexForOrdinal(m_state.TabEntry, m_state.LastTabIndex, index);
        if (target > m_state.LastTabIndex || target >= MaxTabs)
            return;
        if (target != m_state.CurrentTab)
            LoadData(qint16(target));
        break;
    }
    case 6:
        for (qint16 k = 0; k <= m_state.LastTabIndex && k < MaxTabs; ++k) {
            if (m_state.TabEntry[k].Visible && isTextType(m_state.TabEntry[k], "txt"))
                openInAssociatedProgram(k);
        }
        break;
    default:
        break;
    }
}

void Form1::Label3_MouseUp(qint16, int button, int, float, float)
{
    // Any button but the editing one only peeks: its release slides the editor out again.
    if (button != m_state.Settings.MouseButton)
        EditorHide();
}

void Form1::Label3_MouseMove(qint16 index, int, int, float, float)
{
    Label2->setToolTip(QStringLiteral("Exit ") + QString::number(index));
}

void Form1::Label3_OLEDragDrop(qint16, const QStringList &files)
{
    if (files.isEmpty())
        return;
    ShowConfig();
    if (m_collaborators.showTabDialogForFile)
        m_collaborators.showTabDialogForFile(files.first());
}

void Form1::Label1_MouseUp(int button, int, float, float)
{
    if (button == 2) {
        // Reloading empties the editor; what was typed there is saved first, not dropped.
        qint16 K = 0;
        DoIsave(K);
        if (m_state.TextChanged && m_state.CurrentTab != -1)
            return; // the save failed and said so; reloading would throw the edits away
        if (m_state.EditorShown)
            EditorHide();
        LoadConfig();
    } else {
        ShowConfig();
    }
}

void Form1::Label2_Click()
{
    myQuit();
}

void Form1::Label4_MouseUp(int button, int, float, float)
{
    if (button == 1) {
        EditorHide();
        return;
    }
    if (button != 2 || !rtfData)
        return;
    if (rtfData->SelLength() == 0) {
        // Select the five characters after the caret for a moment, so the eye finds it.
        const qint32 start = rtfData->SelStart();
        rtfData->setSelLength(5);
        const qint32 flashed = rtfData->SelLength();
        QTimer::singleShot(100, rtfData, [box = rtfData, start, flashed] {
            if (box->SelStart() == start && box->SelLength() == flashed)
                box->setSelLength(0);
        });
    }
    rtfData->setFocus();
}

void Form1::Frame1_MouseDown(int button, int shift, float, float)
{
    ensureEditor();
    rtfData->setFocus();
    // Shift+left goes back to where the last jump started; before any jump there is nowhere to go.
    if (button == 1 && shift == 1 && !m_jumpBackPosition.isEmpty())
        rtfData->setSelStart(m_jumpBackPosition.toInt());
    m_jumpBackPosition = QString::number(rtfData->SelStart());
    if (button == 1 && shift == 0)
        rtfData->setSelStart(0);
    else if (button == 2)
        rtfData->setSelStart(rtfData->TextLength());
}

void Form1::Form_KeyUp(int keyCode, int shift)
{
    const int ordinal = ordinalForDigitKey(keyCode);
    if ((shift == 2 || shift == 4) && ordinal >= 0)
        Label3_MouseDown(qint16(ordinal), 2, 4, 0, 0);
    if (shift == 0) {
        switch (keyCode) {
        case 93: // Applications key
        case 121: // F10
            if (m_state.CurrentTab > -1)
                ShowCommandMenu();
            break;
        case 112: // F1
            mHelp();
            break;
        case 115: // F4
            ShowConfig();
            break;
        case 116: // F5
            m_session->reEncryptAll();
            break;
        case 122: // F11: out of the topmost band until the next activation or slide-out
            m_platform.windows.setTopmost(this, false);
            break;
        default:
            break;
        }
    }
    if (keyCode == 'Q' && shift == 2)
        myQuit();
}

void Form1::Command1_KeyUp(int keyCode, int)
{
    const int ordinal = ordinalForDigitKey(keyCode);
    if (ordinal >= 0)
        Label3_MouseDown(qint16(ordinal), 2, 4, 0, 0);
}

void Form1::ShowConfig()
{
    EditorHide();
    if (m_collaborators.showConfigDialog)
        m_collaborators.showConfigDialog();
    m_session->reEncryptAll();
}

void Form1::mHelp()
{
    EditorHide();
    if (m_collaborators.showHelp) {
        m_collaborators.showHelp();
        return;
    }
    showHelpWindow();
}

void Form1::showHelpWindow()
{
    helpForm()->show();
    helpForm()->raise();
    helpForm()->activateWindow();
}

void Form1::ShowCommandMenu()
{
    // The menu runs its own event loop until an item is chosen; the item must act on the state
    // the user saw when choosing it.
    const auto open = m_gate.hold();
    if (m_collaborators.showCommandMenu)
        m_collaborators.showCommandMenu();
    else
        helpForm()->ShowCommandMenu();
}

HelpForm *Form1::helpForm()
{
    if (!m_helpForm)
        m_helpForm = new HelpForm(*this, this);
    return m_helpForm;
}

void Form1::mnuOpen_Click()
{
    ShowConfig();
    if (m_collaborators.showTabDialogForFile)
        m_collaborators.showTabDialogForFile(QString());
}

void Form1::mnuSave_Click()
{
    qint16 K = 15;
    DoIsave(K);
    if (Label4)
        Label4->setText(QStringLiteral("Saved!"));
}

QString Form1::resolvedPath(const QString &storedPath) const
{
    // A bare file name lives in the program's folder.
    if (storedPath.contains(u'/') || storedPath.contains(u'\\'))
        return storedPath;
    return QDir(m_programFolder).filePath(storedPath);
}

void Form1::openInAssociatedProgram(qint16 index)
{
    const QString stored = m_state.TabEntry[index].FilePath;
    if (stored.isEmpty())
        return;
    const QString path = resolvedPath(stored);
    if (!m_platform.desktop.shellOpen(path))
        showMessage(QStringLiteral("Could not open ") + QDir::toNativeSeparators(path)
            + QStringLiteral(" in the program associated with it."));
}

} // namespace quillet
