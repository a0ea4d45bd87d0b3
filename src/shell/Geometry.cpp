#include "shell/Geometry.h"

#include <cmath>

namespace quillet {

namespace {

// Products of whole twips and percentages are 32-bit integer products; the division by 100 and
// the sums that follow are floating point; the stored results are single precision.
double percentOf(qint32 value, qint32 percent)
{
    return static_cast<double>(static_cast<qint32>(value * percent)) / 100.0;
}

TwipsRect stripAlongHeight(const LayoutInput &in, float left)
{
    const float height = static_cast<float>(percentOf(in.workHeight, 80));
    return { left, static_cast<float>((in.workHeight - height) / 2.0), static_cast<float>(in.lineSize),
        height };
}

TwipsRect stripAlongWidth(const LayoutInput &in, float top)
{
    const float width = static_cast<float>(percentOf(in.workWidth, 80));
    return { static_cast<float>((in.workWidth - width) / 2.0), top, width, static_cast<float>(in.lineSize) };
}

// Walks the tabs 0..LastTabIndex, placing the visible ones one after another from 101 twips on.
template <typename Place>
void placeTabs(StripLayout &out, const LayoutInput &in, double tabLength, Place place)
{
    double p = 101;
    for (int i = 0; i <= in.lastTabIndex && i < MaxTabs; ++i) {
        if (in.visible[i]) {
            out.tabs[i] = { TabPlacement::Placed, place(p) };
            p += tabLength + 20;
        } else {
            out.tabs[i].placement = TabPlacement::Hidden;
        }
    }
}

qint16 atLeastOne(qint16 n)
{
    return n < 1 ? qint16(1) : n;
}

} // namespace

StripLayout LayoutLeft(const LayoutInput &in)
{
    StripLayout out;
    const float L = in.lineSize;
    out.window = stripAlongHeight(in, 0);
    const double S = out.window.height;
    const double T = std::trunc((S - 200) / atLeastOne(in.visibleTabCount));
    placeTabs(out, in, T, [&](double p) { return TwipsRect { 0, float(p), L, float(T) }; });
    out.frame1Top = 50;
    out.label2 = { 0, float(S - 100), L, 200 };
    out.label1.width = L;
    const float across = float(percentOf(in.workWidth, in.coverage) - (L - 50));
    out.label4 = { L, 0, across, 255 };
    out.editor = { L, out.label4.height, across, out.window.height - out.label4.height };
    return out;
}

StripLayout LayoutTop(const LayoutInput &in)
{
    StripLayout out;
    const float L = in.lineSize;
    out.window = stripAlongWidth(in, 0);
    const double S = out.window.width;
    const double T = (S - 200) / atLeastOne(in.visibleTabCount);
    placeTabs(out, in, T, [&](double p) { return TwipsRect { float(p), 0, float(T), L + 10 }; });
    out.frame1Top = L + 10;
    out.label2 = { float(S - 100), 0, 100, L };
    out.label1.height = L;
    out.label4 = { 0, L + 10, float(S), 255 };
    out.editor = { 0, L + 265, float(S), float(percentOf(in.workHeight, in.coverage) - (L + 210)) };
    return out;
}

StripLayout LayoutRight(const LayoutInput &in)
{
    StripLayout out;
    const float L = in.lineSize;
    out.window = stripAlongHeight(in, float(in.workWidth - in.lineSize));
    const double S = out.window.height;
    const double T = std::trunc((S - 200) / atLeastOne(in.visibleTabCount));
    const float tabWidth = float(percentOf(in.workWidth, in.coverage) + L);
    placeTabs(out, in, T, [&](double p) { return TwipsRect { 0, float(p), tabWidth, float(T) }; });
    out.frame1Top = 50;
    out.label2 = { 0, float(S - 100), L, 200 };
    out.label1.width = L;
    out.label4 = { L, 0, float(percentOf(in.workWidth, in.coverage) - (L - 50)), 255 };
    out.editor = { L, out.label4.height, float(percentOf(in.workWidth, in.coverage) - L),
        out.window.height - out.label4.height };
    return out;
}

StripLayout LayoutBottom(const LayoutInput &in)
{
    StripLayout out;
    const float L = in.lineSize;
    out.window = stripAlongWidth(in, float(in.workHeight - in.lineSize));
    const double S = out.window.width;
    const double T = (S - 200) / atLeastOne(in.visibleTabCount);
    const float tall = float(in.workHeight / 2.0 + 2 * L + 110);
    placeTabs(out, in, T, [&](double p) { return TwipsRect { float(p), 0, float(T), tall }; });
    out.frame1Top = L + 10;
    out.label2 = { float(S - 100), 0, 100, tall };
    out.label1.height = tall;
    out.label4 = { 0, L + 10, float(S), 255 };
    out.editor = { 0, L + 260, float(S), float(percentOf(in.workHeight, in.coverage) - 200) };
    return out;
}

StripLayout layoutForPosition(const LayoutInput &in)
{
    switch (in.position) {
    case 1:
        return LayoutLeft(in);
    case 3:
        return LayoutRight(in);
    case 4:
        return LayoutBottom(in);
    default:
        return LayoutTop(in);
    }
}

TwipsRect shownWindowRect(const TwipsRect &hiddenStrip, const LayoutInput &in)
{
    TwipsRect r = hiddenStrip;
    const qint32 W = in.workWidth;
    const qint32 H = in.workHeight;
    const qint32 L = in.lineSize;
    const qint32 C = in.coverage;
    switch (in.position) {
    case 1:
        r.width = float(percentOf(W, C) + 50);
        break;
    case 2:
        r.height = float(percentOf(H, C) + 50);
        break;
    case 3:
        r.width = float(percentOf(W, C) + L);
        r.left = float(percentOf(W, 100 - C) - L);
        break;
    case 4:
        r.height = float(percentOf(H, C) + 2 * L + 110);
        r.top = float(percentOf(H, 100 - C) - 2 * L - 65);
        break;
    default:
        break;
    }
    return r;
}

TwipsRect hiddenWindowRect(const TwipsRect &shownWindow, const LayoutInput &in)
{
    TwipsRect r = shownWindow;
    const float L = in.lineSize;
    switch (in.position) {
    case 1:
        r.width = L;
        break;
    case 2:
        r.height = L;
        break;
    case 3:
        r.left = float(in.workWidth - in.lineSize);
        r.width = L;
        break;
    case 4:
        r.top = float(in.workHeight - in.lineSize);
        r.height = L;
        break;
    default:
        break;
    }
    return r;
}

} // namespace quillet
