// The Super + character hotkey on X11.
#include "platform/x11/X11GlobalHotkey.h"

#include <QCoreApplication>

#include "platform/x11/X11Connection.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <atomic>

namespace quillet::platform {

namespace {

constexpr int SuperModifier = 8; // what activated() reports for the Super/Windows key

// Set by the temporary error handler while a grab is tried. Xlib error handlers are plain
// functions, so this cannot be a member; it is only touched on the GUI thread.
std::atomic<bool> g_grabRefused { false };

int recordGrabError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadAccess)
        g_grabRefused = true;
    return 0;
}

// The modifier bit a lock key is mapped to on this server (NumLock is usually Mod2), 0 if none.
unsigned int modifierMaskOf(Display *display, KeySym lockKey)
{
    const KeyCode code = XKeysymToKeycode(display, lockKey);
    if (code == 0)
        return 0;
    unsigned int mask = 0;
    if (XModifierKeymap *map = XGetModifierMapping(display)) {
        for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                if (map->modifiermap[modifier * map->max_keypermod + i] == code) {
                    mask = 1u << modifier;
                    break;
                }
            }
        }
        XFreeModifiermap(map);
    }
    return mask;
}

QList<unsigned int> superWithEveryLock(Display *display)
{
    const unsigned int locks[]
        = { LockMask, modifierMaskOf(display, XK_Num_Lock), modifierMaskOf(display, XK_Scroll_Lock) };
    QList<unsigned int> sets;
    for (int combination = 0; combination < 8; ++combination) {
        unsigned int set = Mod4Mask;
        for (int bit = 0; bit < 3; ++bit) {
            if (combination & (1 << bit))
                set |= locks[bit];
        }
        if (!sets.contains(set))
            sets.append(set);
    }
    return sets;
}

void ungrab(Display *display, unsigned int keycode, const QList<unsigned int> &sets)
{
    for (unsigned int set : sets)
        XUngrabKey(display, int(keycode), set, DefaultRootWindow(display));
}

} // namespace

X11GlobalHotkey::X11GlobalHotkey(QObject *parent)
    : GlobalHotkey(parent)
{ }

X11GlobalHotkey::~X11GlobalHotkey()
{
    const QList<int> ids = m_grabs.keys();
    for (int id : ids)
        unregisterHotkey(id);
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

GlobalHotkey::Registration X11GlobalHotkey::registerHotkey(int id, QChar key)
{
    Display *display = x11::display();
    if (!display)
        return Registration::NotPossible;
    if (key.isNull())
        return Registration::Taken;
    unregisterHotkey(id);

    // Latin-1 characters are their own keysyms; the lower-case one is what an unshifted key carries.
    const KeySym symbol = key.toLower().unicode() < 0x100 ? KeySym(key.toLower().unicode()) : NoSymbol;
    const KeyCode keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    // A key missing from this keyboard map cannot be grabbed either; the user hears of it as of a
    // key held elsewhere, as before.
    if (keycode == 0)
        return Registration::Taken;

    const QList<unsigned int> sets = superWithEveryLock(display);
    XSync(display, False);
    g_grabRefused = false;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    for (unsigned int set : sets)
        XGrabKey(display, keycode, set, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool refused = g_grabRefused;
    if (refused) {
        // Another client holds at least one combination; give back the ones we did get.
        ungrab(display, keycode, sets);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    if (refused)
        return Registration::Taken;

    m_grabs.insert(id, Grab { keycode, key, sets });
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return Registration::Registered;
}

void X11GlobalHotkey::unregisterHotkey(int id)
{
    const auto found = m_grabs.constFind(id);
    if (found == m_grabs.cend())
        return;
    if (Display *display = x11::display()) {
        ungrab(display, found->keycode, found->modifierSets);
        XFlush(display);
    }
    m_grabs.erase(found);
}

bool X11GlobalHotkey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Only Super may be held besides the locks: Super+Shift+K is a different combination.
    const unsigned int held = press->state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    if (held != Mod4Mask)
        return false;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->keycode == press->detail) {
            Q_EMIT activated(it.key(), SuperModifier, it->key.unicode());
            return true;
        }
    }
    return false;
}

} // namespace quillet::platform
