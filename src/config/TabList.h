// The tab list and the global options, as they live in memory for the whole run.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace quillet {

// Slots 0..20. The file never holds more entries than this.
constexpr int MaxTabs = 21;

// One coloured line of the strip and the file behind it.
struct TabEntry
{
    QString Description; // caption and tool tip of the tab's label
    bool Visible = false;
    QString FilePath; // "DELETED" marks an entry removed in the configuration dialog
    bool AskToSave = false;
    QString FileType; // "txt", "rtf", "enc", else the file's last three characters
    QString BackColor; // "r-g-b" in decimal
    QString TextColor; // "r-g-b" in decimal
    qint32 CaretPos = 0;
    QString Bookmarks; // "0" or "0-p1-p2..." in ascending order
    bool Encrypted = false; // derived: FilePath ends with ".enc"
};

using TabList = std::array<TabEntry, MaxTabs>;

// Global options read from and written to Quillet.cfg.
struct Settings
{
    bool WrapLines = false;
    qint16 ScreenCoverage = 50; // percent of the work area the shown editor covers
    qint16 MouseButton = 2; // 1 left, 2 right: the button on a tab that opens the editor
    qint16 LineSize = 30; // strip thickness in twips
    bool RarMode = false;
    qint16 Position = 2; // 1 left, 2 top, 3 right, 4 bottom
    QString Hotkey; // one upper-case character or empty
    QString PasswordVerifier; // Base64 text
    qint16 PassTimeout = 0; // idle minutes before the password is forgotten; the file holds this + 1
};

} // namespace quillet
