// Which screen edge a docked window belongs to.
#include "platform/EdgePlacement.h"

#include <algorithm>
#include <array>

namespace quillet::platform {

namespace {

int distanceFrom(ScreenEdge edge, const QRect &window, const QSize &screen)
{
    switch (edge) {
    case ScreenEdge::Left:
        return window.x();
    case ScreenEdge::Top:
        return window.y();
    case ScreenEdge::Right:
        return screen.width() - (window.x() + window.width());
    case ScreenEdge::Bottom:
        return screen.height() - (window.y() + window.height());
    }
    return 0;
}

bool acrossWidth(ScreenEdge edge)
{
    return edge == ScreenEdge::Left || edge == ScreenEdge::Right;
}

} // namespace

EdgePlacement placeOnEdge(const QRect &window, const QSize &screen, std::optional<ScreenEdge> previous)
{
    // A pixel of rounding between twips and pixels must not count as leaving the edge.
    constexpr int Touching = 1;
    ScreenEdge edge = ScreenEdge::Left;
    if (previous && distanceFrom(*previous, window, screen) <= Touching) {
        edge = *previous;
    } else {
        const bool thinAcross = window.width() <= window.height();
        const std::array<ScreenEdge, 4> edges { ScreenEdge::Left, ScreenEdge::Top, ScreenEdge::Right,
            ScreenEdge::Bottom };
        int best = 0;
        for (std::size_t i = 1; i < edges.size(); ++i) {
            const int d = distanceFrom(edges[i], window, screen);
            const int bestD = distanceFrom(edges[std::size_t(best)], window, screen);
            // At a corner both edges are as near: a tall thin window hangs on a side edge, a wide
            // flat one on the top or bottom.
            if (d < bestD
                || (d == bestD && acrossWidth(edges[i]) == thinAcross
                    && acrossWidth(edges[std::size_t(best)]) != thinAcross))
                best = int(i);
        }
        edge = edges[std::size_t(best)];
    }
    return { edge, distanceFrom(edge, window, screen), window.size() };
}

QPoint popupOffset(const QRect &popup, const QRect &output)
{
    const QPoint offset = popup.topLeft() - output.topLeft();
    return { std::max(0, std::min(offset.x(), output.width() - popup.width())),
        std::max(0, std::min(offset.y(), output.height() - popup.height())) };
}

} // namespace quillet::platform
