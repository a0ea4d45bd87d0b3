// One window of ours shown as a layer surface: follows Qt's surfaces for it and keeps the layer
// surface's state (edge, size, layer, keyboard) in step with the window.
#pragma once

#include "platform/EdgePlacement.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>

struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace quillet::platform {

struct LayerShellConnection
{
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    zwlr_layer_shell_v1 *shell = nullptr;
    uint32_t version = 0;
};

class LayerStrip : public QObject
{
    Q_OBJECT
public:
    LayerStrip(QWidget *window, const LayerShellConnection &connection);
    ~LayerStrip() override;

    QWidget *window() const { return m_window; }
    // False when Qt's platform window for it is not one whose surfaces can be followed.
    bool follow();

    // Where the window was put. Qt on Wayland reports a top-level's position as it likes (back at
    // 0,0 after a show), so the edge comes from this rectangle, not from the window's geometry.
    void place(const QRect &rect);
    void setTopLayer(bool top);
    void setKeyboard(bool exclusive);
    // The compositor took the surface away (its output went): the window needs a new one.
    bool closed() const { return m_closed; }

    // Called from the layer surface's listener, on our own event queue.
    void configured(uint32_t serial, uint32_t width, uint32_t height);
    void closedByCompositor() { m_closed = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void surfaceCreated();
    void surfaceDestroyed();

private:
    void adoptExistingSurface();
    // False when the compositor already has this state.
    bool sendState();
    uint32_t keyboardInteractivity() const;
    void commit();
    void dropLayerSurface();

    QPointer<QWidget> m_window;
    LayerShellConnection m_connection;
    QPointer<QObject> m_followed; // Qt's platform window whose signals are connected
    wl_surface *m_surface = nullptr;
    zwlr_layer_surface_v1 *m_layer = nullptr;
    bool m_top = true;
    bool m_exclusiveKeyboard = false;
    bool m_closed = false;
    std::optional<ScreenEdge> m_edge;
    std::optional<QRect> m_placed;
    struct SentState
    {
        ScreenEdge edge;
        int margin;
        QSize size;
        bool top;
        bool exclusiveKeyboard;
        bool operator==(const SentState &) const = default;
    };
    std::optional<SentState> m_sent;
    QSize m_configured;
};

} // namespace quillet::platform
