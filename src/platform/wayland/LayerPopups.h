// Menus and tool tips of the strip and the editor on Wayland: each shown as a layer surface of its
// own on the overlay layer, at the place Qt gave it.
#pragma once

#include "platform/wayland/LayerStrip.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace quillet::platform {

// One popup window while it is shown: follows Qt's surfaces for it like LayerStrip does.
class LayerPopup : public QObject
{
    Q_OBJECT
public:
    LayerPopup(QWidget *popup, const LayerShellConnection &connection);
    ~LayerPopup() override;

    QWidget *popup() const { return m_popup; }
    // Before Qt shows the popup: follows its platform window, and makes the surface Qt already has
    // (the first one, not committed yet) a layer surface.
    void aboutToShow();
    // The popup moved or changed size.
    void update();

    // Called from the layer surface's listener, on our own event queue.
    void configured(uint32_t serial);

private Q_SLOTS:
    void surfaceCreated();
    void surfaceDestroyed();

private:
    bool sendState();
    void dropLayerSurface();

    QPointer<QWidget> m_popup;
    LayerShellConnection m_connection;
    QPointer<QObject> m_followed;
    wl_surface *m_surface = nullptr;
    zwlr_layer_surface_v1 *m_layer = nullptr;
    struct SentState
    {
        QPoint offset;
        QSize size;
        bool operator==(const SentState &) const = default;
    };
    std::optional<SentState> m_sent;
};

// Qt 6.4 can make an xdg_popup only for a parent that is an xdg surface itself; the strip is a
// layer surface, so Qt would make every menu and tool tip over it a toplevel, which the compositor
// tiles somewhere or never shows. Popups of a window that is not an ordinary shown window of ours
// are therefore given Qt::BypassWindowManagerHint just before they show (Qt then makes a surface
// with no role) and that surface becomes a layer surface on the overlay layer, anchored to the
// output's top-left corner at the popup's place. Menus take the keyboard exclusively while they are
// up (Qt hands the keys to the open menu); tool tips never take it.
//
// What an xdg_popup would give and this does not: the compositor does not close the menu on a click
// outside it (there is no grab; Escape and choosing an item close it, and a click on the strip
// reaches the strip under it), and the place is Qt's idea of the pointer, not adjusted by the
// compositor.
class LayerPopups : public QObject
{
public:
    explicit LayerPopups(const LayerShellConnection &connection);
    ~LayerPopups() override;
    LayerPopups(const LayerPopups &) = delete;
    LayerPopups &operator=(const LayerPopups &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool isOurs(const QWidget *popup);
    LayerPopup *popupOf(const QObject *widget) const;

    LayerShellConnection m_connection;
    std::vector<std::unique_ptr<LayerPopup>> m_popups;
};

} // namespace quillet::platform
