// Which of Qt's window-system platforms Quillet runs on.
#include "platform/DisplayChoice.h"

#ifdef QUILLET_WAYLAND
#include "platform/wayland/LayerShellProbe.h"
#endif

#include <QtGlobal>

namespace quillet::platform {

// The reason is dropped into the sentence at %1, so callers pass a short lowercase clause that
// reads naturally inside the parentheses.
QString undockedStripMessage(const QString &reason)
{
    return QStringLiteral("Quillet cannot dock its strip on this desktop (%1). It runs as an ordinary window "
                          "instead: it does not stay at the screen edge, above other windows or on every "
                          "workspace, and the hotkey has to be bound in the desktop's keyboard settings.")
        .arg(reason);
}

// The checks run in order: the user's own platform, then whether WAYLAND_DISPLAY is set, then the
// compositor's answer. Each path calls askCompositor at most once, and never when there is no
// Wayland display.
DisplayChoice decideDisplay(const DisplaySession &session, const std::function<LayerShell()> &askCompositor)
{
    DisplayChoice choice;
    // Trimming means a value of only spaces counts as unset and falls through to the automatic
    // choice.
    const QString user = session.userPlatform.trimmed();
    if (!user.isEmpty()) {
        // The user's word stands; only a Wayland choice still needs the compositor's answer.
        if (!user.startsWith(QLatin1String("wayland")))
            return choice;
        // Any value starting with "wayland" (say "wayland-egl") asks the compositor. qtPlatform
        // stays empty, so the user's QT_QPA_PLATFORM is left as it is.
        if (askCompositor() == LayerShell::Offered)
            choice.layerShell = true;
        else
            choice.limitation = undockedStripMessage(QStringLiteral("the compositor offers no layer shell"));
        return choice;
    }
    if (!session.waylandDisplay)
        return choice; // X11 (or whatever Qt finds): nothing to decide
    switch (askCompositor()) {
    case LayerShell::Offered:
        choice.qtPlatform = QStringLiteral("wayland");
        choice.layerShell = true;
        break;
    case LayerShell::Missing:
        // With DISPLAY set, the X11 path through XWayland is taken and no limitation is reported.
        // Without it, Wayland is the only choice, and the user is told the strip cannot dock.
        if (session.x11Display) {
            choice.qtPlatform = QStringLiteral("xcb");
        } else {
            choice.qtPlatform = QStringLiteral("wayland");
            choice.limitation = undockedStripMessage(
                QStringLiteral("the compositor offers no layer shell and there is no X11 display"));
        }
        break;
    // With no DISPLAY either, qtPlatform stays empty: Qt picks its own platform, and no limitation
    // is reported.
    case LayerShell::NoAnswer:
        // A stale WAYLAND_DISPLAY: an X server, if there is one, is the display that works.
        if (session.x11Display)
            choice.qtPlatform = QStringLiteral("xcb");
        break;
    }
    return choice;
}

// This has to run before QApplication is made, because its only effect is on the environment Qt
// reads then. Outside non-macOS Unix it returns an empty choice.
DisplayChoice chooseDisplayBeforeApplication()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    DisplaySession session;
    session.userPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    session.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    const DisplayChoice choice = decideDisplay(session, [] {
#ifdef QUILLET_WAYLAND
        switch (probeWaylandCompositor()) {
        case WaylandCompositor::OffersLayerShell:
            return LayerShell::Offered;
        case WaylandCompositor::LacksLayerShell:
            return LayerShell::Missing;
        case WaylandCompositor::Unreachable:
            break;
        }
        return LayerShell::NoAnswer;
#else
        // Built without the layer-shell strip: as good as a compositor without it.
        return LayerShell::Missing;
#endif
    });
    // An empty qtPlatform leaves any QT_QPA_PLATFORM the user set untouched.
    if (!choice.qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.qtPlatform.toUtf8());
    if (choice.layerShell)
        qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    return choice;
#else
    return {};
#endif
}

} // namespace quillet::platform
