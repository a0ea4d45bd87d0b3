// Quillet.cfg as text: reading it into the settings and the tab list, and writing it back.
#pragma once

#include "shell/AppState.h"

#include <QString>
#include <QStringList>

namespace quillet {

// What a load did, so the main window can run its own part (labels, edge layout, hotkey,
// messages). The loader itself never touches a widget.
struct ConfigLoadReport
{
    bool failed = false; // a line did not read; faults says which
    QStringList faults; // "line N: what is wrong", in the order found
    QString faultReason; // faults joined, with the file's name once the store has added it
    QString message; // what to tell the user; empty when there is nothing to say

    // "Tab:" lines the tab list does not hold: the faulty entry and every one after it, and any
    // beyond the strip's 21. Kept as the file has them, without their line breaks, so a save can
    // write them back; notLoaded names them by description for the user.
    QStringList unreadTabLines;
    QStringList notLoaded;
    bool tooManyTabs = false; // some of notLoaded are only beyond the 21st

    // No tab is visible: VisibleTabCount was forced to 1 and the configuration dialog should be
    // opened (it lists every entry, none marked).
    bool openConfigDialog = false;
};

// The first line of the user's message for a configuration file that did not load completely.
QString configErrorMessage();

// Empty when `key` can be the hotkey (a letter A-Z or a digit 0-9, the keys that are the same on
// every keyboard layout and every system), else what to tell the user.
QString unusableHotkeyMessage(const QString &key);
// Another application holds Super + `key`.
QString hotkeyTakenMessage(const QString &key);
// The desktop hands no program a system-wide key (Wayland): how to have the desktop bind Super +
// `key` to a second launch of Quillet instead, with the exact line for sway.
QString hotkeyNotPossibleMessage(const QString &key);

// Parses the whole configuration text (line breaks already CR LF) into `state`.
//
// Keys are found by a case-insensitive search of the whole text, first occurrence wins, and
// numeric settings are taken with fixed widths; files in users' hands rely on both. A last line
// without a line break reads as if it had one.
//
// A hand-edited file with a mistake must not cost the user the rest of it. The entries are read in
// order up to the first one that does not read completely; that one and those after it are not
// tabs (the slots keep what they held), and LastTabIndex counts the complete ones. Every setting
// is read whatever came before it; one that does not convert keeps the value it had when absent.
// Each fault is reported with its line. On every return the editor is left with no current tab, no
// unsaved change, and LastRequestedTab at 0.
ConfigLoadReport loadConfigText(const QString &crlfText, AppState &state);

// The file's text, CR LF line ends, for the given state. `passwordLineValue` is the verifier to
// store: on the "Password check=" line when it is in the salted one-way form, else (an old-form
// verifier that save could not renew) on the older "Password=" line; when empty there is no line.
// Loading reads "Password check=" when present, else "Password=".
QString composeConfig(const AppState &state, const QString &passwordLineValue);

} // namespace quillet
