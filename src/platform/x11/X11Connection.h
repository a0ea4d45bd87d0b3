// The X server Qt is talking to, for the few calls Qt does not make for us.
#pragma once

#include <X11/Xlib.h>

// Xlib's macros collide with Qt names; keep them out of everything that includes this.
#undef Bool
#undef None
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef CursorShape
#undef Unsorted
#undef Expose
#undef FontChange
#undef Success

namespace quillet::platform::x11 {

// Qt's own Xlib connection, or nullptr when the application does not run on X11 (offscreen tests,
// Wayland): every caller then falls back to what Qt can do alone.
Display *display();

Atom atom(Display *display, const char *name);

// Sends an EWMH client message about window to the root window, as the window manager expects.
void sendRootMessage(Display *display, unsigned long window, const char *messageType, long l0, long l1 = 0,
    long l2 = 0, long l3 = 0, long l4 = 0);

} // namespace quillet::platform::x11
