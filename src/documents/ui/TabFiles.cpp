// Moving a tab's file between the disk and the editor.
#include "config/ColorText.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

namespace quillet {

namespace {

bool isType(const TabEntry &tab, const char *type)
{
    return tab.FileType.toLower() == QLatin1String(type);
}

// The types the editor shows; anything else belongs to another program.
bool isNoteType(const TabEntry &tab)
{
    return isType(tab, "rtf") || isType(tab, "txt") || isType(tab, "log") || isType(tab, "enc");
}

int fileTypeCode(const TabEntry &tab)
{
    return isType(tab, "rtf") ? 0 : 1; // "txt" and "log" are plain text
}

} // namespace

void Form1::LoadData(qint16 index)
{
    // Slots beyond the list hold what earlier loads left there, or an entry that never loaded
    // completely: none of them is a tab.
    if (index < 0 || index >= MaxTabs || index > m_state.LastTabIndex)
        return;
    ensureEditor();
    const TabEntry &tab = m_state.TabEntry[index];
    if (tab.FilePath.isEmpty())
        return;
    // Only a save that failed leaves edits behind once the editor has slid out. Nothing here may
    // replace them or mark them saved: the user still has to get them onto a disk.
    auto unsavedEdits = [this] { return m_state.TextChanged && m_state.CurrentTab != -1; };

    if (!isNoteType(tab)) {
        openInAssociatedProgram(index);
        const bool keep = unsavedEdits();
        if (!m_state.EditorShown && !keep)
            m_state.CurrentTab = -1;
        m_state.TextChanged = keep;
        return;
    }
    if (isType(tab, "enc")) {
        // Decrypting replaces the entry's path and type by those of the plain file.
        if (!m_session->decryptAll())
            return;
    }

    m_state.LastRequestedTab = index;
    const bool keepEdits = unsavedEdits();
    const QString path = resolvedPath(tab.FilePath);
    const QFileInfo file(path);
    if (!file.isFile()) {
        m_state.TextChanged = keepEdits;
        return;
    }

    // A plain-text file whose size still matches the text loaded from it is taken as unchanged,
    // so pressing the open tab again keeps the caret and what was typed. An RTF file, longer than
    // its text by the markup, is read again every time.
    const bool stale = index != m_state.CurrentTab || m_reloadPending || SyncedTextLength != file.size();
    // Unsaved edits stay in the editor: shown again for their own tab, never swapped for another.
    if (keepEdits && index != m_state.CurrentTab)
        return;
    if (stale && !keepEdits)
        reloadEditor(index, path);

    EditorShow();

    // Passing beyond the caret first and coming back leaves the text before it in view.
    const qint32 caret = m_state.TabEntry[m_state.CurrentTab].CaretPos;
    rtfData->setSelStart(caret + 2000);
    rtfData->setSelStart(caret > 50 ? caret - 50 : 0);
    rtfData->setSelStart(caret);
    m_state.TextChanged = keepEdits;
}

void Form1::reloadEditor(qint16 index, const QString &path)
{
    m_state.CurrentTab = index;
    m_reloadPending = false;
    int visibleOrdinal = 0;
    for (int k = 0; k <= index; ++k)
        visibleOrdinal += m_state.TabEntry[k].Visible ? 1 : 0;
    Label4->setText(QString::number(visibleOrdinal) + u' ' + Label3[index]->text());

    rtfData->setText(QString());
    m_fileBookmarks.reset();
    QString error;
    if (!rtfData->LoadFile(path, fileTypeCode(m_state.TabEntry[index]), &error))
        showMessage(QStringLiteral("Could not load ") + error);
    SyncedTextLength = rtfData->TextLength();
    applyTabColours(index);
}

void Form1::applyTabColours(qint16 index)
{
    const TabEntry &tab = m_state.TabEntry[index];
    // "0-0-0" and "0" mean the file's own colours; a colour text that does not read changes nothing.
    if (tab.TextColor != QLatin1String("0-0-0") && tab.TextColor != QLatin1String("0")) {
        rtfData->setSelStart(0);
        rtfData->setSelLength(rtfData->TextLength());
        if (const auto color = colorValue(tab.TextColor))
            rtfData->setSelColor(*color);
        rtfData->setSelStart(0);
    }

    const auto background = colorValue(tab.BackColor);
    if (!background)
        return;
    rtfData->setBackColor(*background);
    const qint32 shade = titleShade(*background);
    const RgbChannels title = SplitRGB(shade);
    // The title is read on the shade, whatever colour the note's own text has: black or white.
    const RgbChannels text = SplitRGB(readableTextColor(shade));
    QPalette palette = Label4->palette();
    palette.setColor(QPalette::Window, QColor(title.red, title.green, title.blue));
    palette.setColor(QPalette::WindowText, QColor(text.red, text.green, text.blue));
    Label4->setPalette(palette);
}

void Form1::DoIsave(qint16 &K)
{
    const qint16 current = m_state.CurrentTab;
    // Events run while the question is prepared and open; when one of them has saved these edits
    // or put another tab in the editor, there is nothing left to do here.
    auto handledMeanwhile = [&] { return !m_state.TextChanged || m_state.CurrentTab != current; };
    bool discarded = false;

    if (m_state.TextChanged && current >= 0 && current < MaxTabs && rtfData) {
        const TabEntry &tab = m_state.TabEntry[current];
        if (K != 15)
            K = 6;
        if (K != 15 && tab.AskToSave) {
            if (!m_state.EditorShown)
                EditorShow();
            // From here to the answer nothing from outside may run: what it did would be lost
            // under the answer, or answered by it.
            const auto asking = m_gate.hold();
            // Clicks the user made before the question comes up are theirs to finish first.
            QCoreApplication::processEvents();
            if (handledMeanwhile())
                return;
            m_platform.windows.setTopmost(this, false);
            const auto answer = m_platform.desktop.messageBox(
                QStringLiteral("Save changes in ") + Label3[current]->text() + u'?',
                platform::Desktop::Buttons::YesNo);
            m_platform.windows.setTopmost(this, true);
            K = answer == platform::Desktop::Answer::Yes ? 6 : 7;
            // Whatever the answer, the next load of this tab reads the file again. The synced
            // length stays as it is: the bookmarks are shifted against it.
            m_reloadPending = true;
            if (handledMeanwhile())
                return;
        }
        if (K == 6 || K == 15) {
            QString error;
            if (!rtfData->SaveFile(resolvedPath(tab.FilePath), fileTypeCode(tab), &error)) {
                // The edits stay in the editor and still count as unsaved.
                showMessage(QStringLiteral("Could not save ") + error);
                return;
            }
        }
        m_state.TextChanged = false;
        discarded = K == 7;
    }
    const bool inEditor = current >= 0 && current < MaxTabs && rtfData;
    if (discarded && inEditor) {
        // The file is as it was, so are its caret and bookmarks: nothing may follow text it never
        // got. The editor may go on showing that text until the next load; from here on the
        // bookmarks are measured against it, so its length counts as synced.
        if (m_fileBookmarks && m_fileBookmarks->tab == current)
            m_state.TabEntry[current].Bookmarks = m_fileBookmarks->list;
        SyncedTextLength = rtfData->TextLength();
    } else {
        if (inEditor)
            m_state.TabEntry[current].CaretPos = rtfData->SelStart();
        ShiftBookmarks();
    }
    m_fileBookmarks.reset();
    SaveConfig();
}

void Form1::NextTextTab()
{
    stepTextTab(1);
}

void Form1::PrevTextTab()
{
    stepTextTab(-1);
}

void Form1::stepTextTab(int step)
{
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    if (last < 0)
        return;
    int i = m_state.CurrentTab;
    // One full round at most: a list without a visible note has nothing to step to.
    for (int tries = 0; tries <= last + 1; ++tries) {
        i += step;
        if (i > last)
            i = 0;
        else if (i < 0)
            i = last;
        const TabEntry &tab = m_state.TabEntry[i];
        if (tab.Visible && (tab.FileType == QLatin1String("txt") || tab.FileType == QLatin1String("rtf"))) {
            EditorHide();
            LoadData(qint16(i));
            return;
        }
    }
}

} // namespace quillet
