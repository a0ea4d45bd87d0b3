// Quillet.cfg as text: reading it into the settings and the tab list, and writing it back.
#pragma once

#include "shell/AppState.h"

#include <QString>

namespace quillet {

// What a load did, so the main window can run its own part (labels, edge layout, hotkey,
// messages) in the same order the data was applied. The loader itself never touches a widget.
struct ConfigLoadReport
{
    bool failed = false;
    QString faultReason; // what went wrong and where, for diagnostics; empty when !failed
    QString message; // what to tell the user; empty when there is nothing to say

    // No tab is visible: VisibleTabCount was forced to 1 and the configuration dialog should be
    // opened (it lists every entry, none marked). Can be set on a failed load too, when the fault came later.
    bool openConfigDialog = false;
    // Settings.Position was applied: lay the strip out along that edge and place the buttons.
    bool layoutReached = false;
    // Settings.Hotkey was read: register it when non-empty and not HotkeyRegistered yet.
    bool hotkeyReached = false;
};

// The user's message for a configuration file that did not load.
QString configErrorMessage();

// Parses the whole configuration text (line breaks already CR LF) into `state`.
//
// Keys are found by a case-insensitive search of the whole text, first occurrence wins, and
// numeric settings are taken with fixed widths; files in users' hands rely on both. A fault (a
// value that does not convert, a short "Tab:" line, a missing CR) stops the load where it
// happened: what was applied before stays, later settings keep their old values, and a fault
// among the entries leaves LastTabIndex as it was. On every return the editor is left with no
// current tab and no unsaved change; LastRequestedTab is reset only after a complete load.
ConfigLoadReport loadConfigText(const QString &crlfText, AppState &state);

// The file's text, CR LF line ends, for the given state. `passwordLineValue` is the verifier to
// store: on the "Password check=" line when it is in the salted one-way form, else (an old-form
// verifier that save could not renew) on the older "Password=" line; when empty there is no line.
// Loading reads "Password check=" when present, else "Password=".
QString composeConfig(const AppState &state, const QString &passwordLineValue);

} // namespace quillet
