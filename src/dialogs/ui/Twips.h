// Twips to widget coordinates and back, for the dialogs that are laid out in twips.
#pragma once

#include "platform/Platform.h"

#include <QRect>
#include <QtMath>

namespace quillet::dialogs {

// The desktop reports twips per *device* pixel; widgets are placed in device-independent pixels,
// which are devicePixelRatio device pixels each.
class TwipsScale
{
public:
    TwipsScale(const platform::Desktop &desktop, qreal devicePixelRatio)
        : m_x(desktop.twipsPerPixelX() * devicePixelRatio)
        , m_y(desktop.twipsPerPixelY() * devicePixelRatio)
    { }

    int toWidgetX(int twips) const { return qRound(twips / m_x); }
    int toWidgetY(int twips) const { return qRound(twips / m_y); }
    QRect toWidget(const QRect &twips) const
    {
        return { toWidgetX(twips.x()), toWidgetY(twips.y()), toWidgetX(twips.width()),
            toWidgetY(twips.height()) };
    }
    QRect toTwips(const QRect &widget) const
    {
        return { qRound(widget.x() * m_x), qRound(widget.y() * m_y), qRound(widget.width() * m_x),
            qRound(widget.height() * m_y) };
    }

private:
    double m_x;
    double m_y;
};

} // namespace quillet::dialogs
