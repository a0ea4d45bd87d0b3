// The answer and shortcut keys of the custom message box, kept between boxes.
#pragma once

#include <QtGlobal>

namespace quillet {

// Owned by the window that asks questions and handed to ShowMyMsgBox by reference.
struct MsgBoxState
{
    // 6 first button, 7 second, 2 third or Escape. Not reset when a new box opens: a box closed
    // by its frame leaves the previous answer here (0 before the first box).
    qint16 MsgBoxResult = 0;
    // Windows virtual-key codes that act as the first, second and third button; 0 for none.
    qint16 MsgBoxKey1 = 0;
    qint16 MsgBoxKey2 = 0;
    qint16 MsgBoxKey3 = 0;
};

} // namespace quillet
