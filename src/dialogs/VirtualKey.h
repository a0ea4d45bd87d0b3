// Windows virtual-key codes for Qt keys, the codes callers of the message box name its keys by.
#pragma once

namespace quillet {

// The virtual-key code of a Qt::Key value (F2 -> 113, Escape -> 27, 'A' -> 65, '7' -> 55), or 0
// for a key without one. Letters map to their upper-case code, as the keyboard reports them.
int virtualKeyFromQtKey(int qtKey);

} // namespace quillet
