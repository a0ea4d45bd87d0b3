// Which of Qt's window-system platforms Quillet runs on, decided before QApplication exists.
//
// Qt picks its Wayland platform whenever WAYLAND_DISPLAY is set. That serves Quillet only where the
// compositor lets a program dock a surface at a screen edge above every window (the layer shell of
// wlroots compositors and KWin); elsewhere (GNOME) the X11 path through XWayland does better, and
// with neither the strip is an ordinary window.
#pragma once

#include <QString>

#include <functional>

namespace quillet::platform {

enum class LayerShell {
    Offered, // the compositor answered and offers it
    Missing, // the compositor answered without it
    NoAnswer, // no compositor could be reached (or this build cannot ask)
};

struct DisplaySession
{
    QString userPlatform; // QT_QPA_PLATFORM as the user set it; empty when unset
    bool waylandDisplay = false; // WAYLAND_DISPLAY is set
    bool x11Display = false; // DISPLAY is set
};

struct DisplayChoice
{
    // The value for QT_QPA_PLATFORM; empty to leave it as it is.
    QString qtPlatform;
    // The strip is to be a layer surface: Qt must be told to leave roleless the surfaces of windows
    // that bypass the window manager.
    bool layerShell = false;
    // Said once at start-up when the strip cannot be docked here: what does not work, and why.
    QString limitation;
};

// The decision alone; `askCompositor` is called at most once, and only when a Wayland compositor
// is in play.
DisplayChoice decideDisplay(const DisplaySession &session, const std::function<LayerShell()> &askCompositor);

// Reads the environment, asks the compositor with a bare registry round trip and sets the
// environment Qt reads when QApplication is made.
DisplayChoice chooseDisplayBeforeApplication();

// What a start-up on a Wayland desktop without the layer shell (or without what Quillet needs to
// use it) tells the user.
QString undockedStripMessage(const QString &reason);

} // namespace quillet::platform
