// Backups of the notes, and turning a note between plain text and RTF.
#include "documents/FileIO.h"
#include "documents/FileNames.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QDir>
#include <QFileInfo>

namespace quillet {

void Form1::BackItUp(qint16 t)
{
    auto backUp = [this](const TabEntry &tab) {
        const QString source = resolvedPath(tab.FilePath);
        const QString backup = source + QStringLiteral(".bak");
        if (tab.Encrypted) {
            // An encrypted note is backed up only as its encrypted file, never in the clear. One a
            // crashed run left decrypted has no encrypted file to copy; it is encrypted again first.
            if (!tab.FilePath.endsWith(QLatin1String(".enc")) || !QFileInfo::exists(source))
                return;
        }
        // The old backup is replaced only by a complete copy.
        if (QFileInfo::exists(source))
            copyFileAtomic(source, backup, tab.Encrypted ? FileAccess::OwnerOnly : FileAccess::AsBefore);
        const QFileInfo sourceInfo(source);
        const QFileInfo backupInfo(backup);
        if (!sourceInfo.isFile() || !backupInfo.isFile() || sourceInfo.size() != backupInfo.size())
            showMessage(QStringLiteral("Failed to copy ") + QDir::toNativeSeparators(source)
                + QStringLiteral(" to ") + QDir::toNativeSeparators(backup));
    };

    if (t == -1) {
        for (int i = 0; i <= m_state.LastTabIndex && i < MaxTabs; ++i) {
            const TabEntry &tab = m_state.TabEntry[i];
            if (tab.Visible && tab.FileType != QLatin1String("exe"))
                backUp(tab);
        }
    } else if (t >= 0 && t < MaxTabs) {
        backUp(m_state.TabEntry[t]);
    }
}

void Form1::RTFtoggle()
{
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs)
        return;
    TabEntry &tab = m_state.TabEntry[current];
    const bool toRtf = tab.FileType == QLatin1String("txt");
    if (tab.FileType != QLatin1String("txt") && tab.FileType != QLatin1String("rtf"))
        return;

    m_platform.windows.setTopmost(this, false);
    const QString question = toRtf
        ? QStringLiteral("Are you sure you want to convert this file to rtf format?")
        : QStringLiteral("Are you sure you want to convert this file to text format and lose all formating?");
    const auto answer = m_platform.desktop.messageBox(question, platform::Desktop::Buttons::YesNo);
    if (answer == platform::Desktop::Answer::Yes) {
        const auto newPath
            = pathWithExtension(tab.FilePath, toRtf ? QStringLiteral(".rtf") : QStringLiteral(".txt"));
        if (!newPath) {
            showMessage(QDir::toNativeSeparators(tab.FilePath)
                + QStringLiteral(" has no extension to change; nothing was converted."));
        } else if (QFileInfo::exists(resolvedPath(*newPath))
            && m_platform.desktop.messageBox(QDir::toNativeSeparators(resolvedPath(*newPath))
                       + QStringLiteral(" already exists. Replace it?"),
                   platform::Desktop::Buttons::YesNo)
                != platform::Desktop::Answer::Yes) {
            // Another file has the new name, maybe another note: it is replaced only when the user
            // says so.
        } else {
            const QString oldPath = tab.FilePath;
            const QString oldType = tab.FileType;
            tab.FileType = toRtf ? QStringLiteral("rtf") : QStringLiteral("txt");
            tab.FilePath = *newPath;
            m_state.TextChanged = true;
            qint16 K = 15;
            DoIsave(K);
            if (m_state.TextChanged) {
                // Not written: the tab keeps its file, and the edits stay unsaved in the editor.
                tab.FilePath = oldPath;
                tab.FileType = oldType;
            } else {
                // The note lives on under its new name, encrypted as before; its old plain file must
                // not stay behind in the clear once the password is forgotten.
                if (tab.Encrypted)
                    overwriteAndRemove(resolvedPath(oldPath));
                // Show it as the new file reads back: plain text has lost its formatting.
                EditorHide();
                m_state.CurrentTab = -1;
                LoadData(current);
            }
        }
    }
    m_platform.windows.setTopmost(this, true);
}

} // namespace quillet
