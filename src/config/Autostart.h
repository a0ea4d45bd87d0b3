// Starting Quillet with the desktop session: the autostart entry desktops read at log-in.
#pragma once

#include "documents/FileIO.h"

#include <QByteArray>
#include <QString>

namespace quillet {

// Where the entry lives: $XDG_CONFIG_HOME/autostart/quillet.desktop, or ~/.config/autostart/ when
// that variable is unset or not an absolute path (which the desktops themselves ignore too).
QString autostartEntryPath();

// Whether the session starts Quillet now, as far as this entry tells.
bool autostartEnabled();

// The entry's text, starting the binary at `executable` (an absolute path).
QByteArray autostartEntry(const QString &executable);

// A path as one argument of an Exec= line: as it is when it needs no quoting, otherwise in double
// quotes with the characters the entry format reserves escaped.
QString desktopExecArgument(const QString &path);

// Writes the entry (atomically, creating the folder) when `on`, removes it when not. Doing nothing
// is success: an entry that is already there is left as the user may have edited it.
WriteResult setAutostart(bool on, const QString &executable);

} // namespace quillet
