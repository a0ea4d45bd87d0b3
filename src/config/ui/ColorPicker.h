// Colour values as the tab list and the dialogs use them: picking one in the system colour dialog,
// resolving system colours to plain RGB, and turning values into QColor for the widgets.
#pragma once

#include "platform/Platform.h"

#include <QColor>
#include <QtGlobal>

#include <optional>

namespace quillet {

// A colour value is red + 256 green + 65536 blue. With the high bit set it names a system colour
// instead (0x80000000 + the colour's index), whose RGB depends on the desktop's scheme.
constexpr qint32 systemColor(int index)
{
    return qint32(0x80000000u | quint32(index));
}
constexpr qint32 SystemWindowText = systemColor(8);
constexpr qint32 SystemButtonText = systemColor(18); // a label's text colour until one is picked

// Shows the system colour dialog, opened on the colour being changed (a colour value, system
// colours included). The chosen colour as a plain RGB value, or nothing when the user cancelled:
// a cancelled choice must leave the colour as it was, not turn it black.
std::optional<qint32> PickColor(platform::Desktop &desktop, qint32 current);

// Plain RGB values come back unchanged; a system colour is looked up in the application's current
// palette. False, with `rgb` untouched, for a value that names no colour.
bool SystemColorToRGB(qint32 color, qint32 &rgb);

// Between plain RGB values and QColor.
QColor qColorFromRgb(qint32 rgb);
qint32 rgbFromQColor(const QColor &color);

} // namespace quillet
