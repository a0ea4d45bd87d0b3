// The colour dialog through the platform, and system colours resolved from the application palette.
#include "config/ui/ColorPicker.h"

#include <QApplication>
#include <QPalette>

namespace quillet {

namespace {

struct SystemColorRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's colour scheme by the system colour indexes stored values use (scroll bar 0 to menu
// bar 30), mapped onto the closest role of the palette the widgets are drawn with.
std::optional<SystemColorRole> roleForIndex(quint32 index)
{
    using G = QPalette::ColorGroup;
    using R = QPalette::ColorRole;
    static const SystemColorRole roles[] = {
        { G::Active, R::Button }, // scroll bar
        { G::Active, R::Dark }, // desktop background
        { G::Active, R::Highlight }, // active caption
        { G::Inactive, R::Highlight }, // inactive caption
        { G::Active, R::Window }, // menu
        { G::Active, R::Base }, // window
        { G::Active, R::Shadow }, // window frame
        { G::Active, R::WindowText }, // menu text
        { G::Active, R::Text }, // window text
        { G::Active, R::HighlightedText }, // caption text
        { G::Active, R::Window }, // active border
        { G::Inactive, R::Window }, // inactive border
        { G::Active, R::Mid }, // application workspace
        { G::Active, R::Highlight }, // highlight
        { G::Active, R::HighlightedText }, // highlighted text
        { G::Active, R::Button }, // button face
        { G::Active, R::Dark }, // button shadow
        { G::Disabled, R::Text }, // grey text
        { G::Active, R::ButtonText }, // button text
        { G::Inactive, R::HighlightedText }, // inactive caption text
        { G::Active, R::Light }, // button highlight
        { G::Active, R::Shadow }, // dark 3D shadow
        { G::Active, R::Midlight }, // light 3D edge
        { G::Active, R::ToolTipText }, // tool tip text
        { G::Active, R::ToolTipBase }, // tool tip background
        { G::Active, R::NoRole }, // no colour has this index
        { G::Active, R::Link }, // hot-tracked item
        { G::Active, R::Highlight }, // active caption gradient
        { G::Inactive, R::Highlight }, // inactive caption gradient
        { G::Active, R::Highlight }, // highlighted menu item
        { G::Active, R::Window }, // menu bar
    };
    if (index >= std::size(roles) || roles[index].role == QPalette::NoRole)
        return std::nullopt;
    return roles[index];
}

} // namespace

std::optional<qint32> PickColor(platform::Desktop &desktop, qint32 current)
{
    qint32 start = 0;
    const std::optional<QColor> chosen
        = desktop.pickColor(SystemColorToRGB(current, start) ? qColorFromRgb(start) : QColor(Qt::black));
    if (!chosen || !chosen->isValid())
        return std::nullopt;
    return rgbFromQColor(*chosen);
}

bool SystemColorToRGB(qint32 color, qint32 &rgb)
{
    const auto bits = quint32(color);
    switch (bits >> 24) {
    case 0x00: // plain RGB
        rgb = color;
        return true;
    case 0x02: // RGB relative to a palette; without one it is the RGB itself
        rgb = qint32(bits & 0xffffff);
        return true;
    case 0x80: {
        const auto role = roleForIndex(bits & 0xffffff);
        if (!role)
            return false;
        rgb = rgbFromQColor(QApplication::palette().color(role->group, role->role));
        return true;
    }
    default: // a palette index, and anything else, needs a palette we do not have
        return false;
    }
}

QColor qColorFromRgb(qint32 rgb)
{
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

qint32 rgbFromQColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

} // namespace quillet
