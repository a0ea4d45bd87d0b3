// The X server Qt is talking to.
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>

namespace quillet::platform::x11 {

Display *display()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->display() : nullptr;
}

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

void sendRootMessage(Display *display, unsigned long window, const char *messageType, long l0, long l1,
    long l2, long l3, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, messageType);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
        &event);
    XFlush(display);
}

} // namespace quillet::platform::x11
