// Finding text from the caret on, through the following notes if asked, and the per-tab
// bookmarks that follow their text while it is edited.
#include "config/Bookmarks.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QLabel>
#include <QTimer>

namespace quillet {

// Searches for LastSearchText starting one past the caret. When nothing is found it asks the user
// whether to wrap to the start, move on to the next note, or stop. Both wrapping and moving on
// call this method again with mReset false, so the same text is searched.
void Form1::mFindStringInAll(bool mReset)
{
    ensureEditor();
    if (!m_state.EditorShown) {
        rtfData->setFocus();
        return;
    }
    m_platform.windows.setTopmost(this, false);

    // The prompt is offered pre-filled with the selection. A cancelled box yields an empty string,
    // which ends the search below.
    if (mReset || LastSearchText.isEmpty()) {
        LastSearchText = rtfData->SelText();
        LastSearchText = m_platform.desktop
                             .inputBox(QStringLiteral("Search for:"), QStringLiteral("Find"), LastSearchText)
                             .value_or(QString());
    }
    const QString searchText = LastSearchText;

    if (searchText.isEmpty()) {
        m_state.EditorShown = false;
        Timer1->start();
    } else if (rtfData->Find(searchText, rtfData->SelStart() + 1) < 0) {
        qint16 answer = 0;
        {
            // The gate is held only inside this block, so it is released before either recursive
            // call runs.
            const auto open = m_gate.hold();
            answer = ShowMyMsgBox(m_msgBox, this, m_platform.desktop, 3,
                QStringLiteral("End of file reached.\r\n\"") + searchText
                    + QStringLiteral("\" not found.\r\nSearch from the beginning of the file?"),
                QStringLiteral("&Yes (F2)"), QStringLiteral("Next &File (F3)"), QStringLiteral("&No (ESC)"),
                113, 114, 0);
        }
        if (answer == 6) {
            rtfData->setSelStart(0);
            mFindStringInAll(false);
        } else if (answer == 7) {
            SearchingAllFiles = true;
            // The loop makes last + 2 tries, which is enough to reach the current tab again. For
            // example, with last 3 and CurrentTab 3, k wraps to 0 and checks 0, 1, 2, then 3,
            // which searches the same note from its start.
            const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
            int k = m_state.CurrentTab + 1;
            // One round through the list at most: without another note there is nowhere to go.
            for (int tries = 0; SearchingAllFiles && tries <= last + 1; ++tries, ++k) {
                if (k > last)
                    k = 0;
                const TabEntry &tab = m_state.TabEntry[k];
                if (tab.Visible
                    && (tab.FileType == QLatin1String("txt") || tab.FileType == QLatin1String("rtf"))) {
                    EditorHide();
                    LoadData(qint16(k));
                    rtfData->setSelStart(0);
                    mFindStringInAll(false);
                    break;
                }
            }
        } else {
            m_state.EditorShown = false;
            Timer1->start();
        }
    }
    SearchingAllFiles = false;
    m_platform.windows.setTopmost(this, true);
    rtfData->setFocus();
}

// Moves the current tab's bookmarks by the change in text length since the last sync, treating the
// caret as the place of the edit. For example, a synced length of 100 and a length of 105 pass +5
// at SelStart.
void Form1::ShiftBookmarks()
{
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs || !rtfData)
        return;
    const qint32 length = rtfData->TextLength();
    // An edit that keeps the length unchanged, such as retyping a letter over one, shifts nothing.
    if (length == SyncedTextLength)
        return;
    TabEntry &tab = m_state.TabEntry[current];
    if (const auto shifted
        = shiftedBookmarks(tab.Bookmarks, rtfData->SelStart(), length - SyncedTextLength)) {
        keepFileBookmarks();
        tab.Bookmarks = *shifted;
    }
    SyncedTextLength = length;
}

// Records the tab's bookmarks as they were before the first unsaved change, once per tab. DoIsave
// puts them back when the edits are discarded.
void Form1::keepFileBookmarks()
{
    const qint16 current = m_state.CurrentTab;
    if (!m_state.TextChanged || current < 0 || current >= MaxTabs)
        return;
    if (!m_fileBookmarks || m_fileBookmarks->tab != current)
        m_fileBookmarks = FileBookmarks { current, m_state.TabEntry[current].Bookmarks };
}

void Form1::GoToNextBookmark()
{
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs)
        return;
    // Shifting first measures the bookmarks against the same text as the caret read next.
    ShiftBookmarks();
    const qint32 caret = rtfData->SelStart();
    TabEntry &tab = m_state.TabEntry[current];
    const auto cleaned = bookmarksWithin(tab.Bookmarks, rtfData->TextLength());
    if (!cleaned)
        return;
    if (*cleaned != tab.Bookmarks)
        keepFileBookmarks();
    tab.Bookmarks = *cleaned;
    // When nextBookmark finds nothing, a default-constructed jump is used instead.
    const BookmarkJump jump = nextBookmark(tab.Bookmarks, caret).value_or(BookmarkJump {});
    rtfData->setSelStart(jump.position);
    rtfData->setSelLength(1);
    Label4->setText(QStringLiteral(" Bookmark:") + QString::number(jump.index));
}

void Form1::ToggleBookmark()
{
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs)
        return;
    TabEntry &tab = m_state.TabEntry[current];
    const auto toggled = toggledBookmark(tab.Bookmarks, rtfData->SelStart());
    if (!toggled)
        return;
    keepFileBookmarks();
    tab.Bookmarks = toggled->list;
    Label4->setText(
        toggled->added ? QStringLiteral(" Bookmark added.") : QStringLiteral(" Bookmark deleted."));
    // The toggle is written to the configuration at once, not at the next save.
    SaveConfig();
}

} // namespace quillet
