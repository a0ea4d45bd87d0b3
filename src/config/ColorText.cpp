// Colour text and HSV conversions.
#include "config/ColorText.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace quillet {

namespace {

// To the nearest whole number, a half to the even neighbour, as the program has always rounded
// here: white's title bar is 230-207-207 because 229.5 goes to 230.
qint32 near(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction < 0.5)
        return qint32(below);
    if (fraction > 0.5)
        return qint32(below) + 1;
    return std::fmod(below, 2.0) == 0 ? qint32(below) : qint32(below) + 1;
}

struct HsvTables
{
    std::array<qint32, 256> percent {}; // near(i * 100 / 255)
    // 60 / i, kept in single precision: the hue's rounding depends on exactly these values.
    std::array<float, 256> sixtieths {};
};

const HsvTables &hsvTables()
{
    static const HsvTables tables = [] {
        HsvTables t;
        for (int i = 0; i < 256; ++i) {
            t.percent[i] = near(i * 100.0 / 255.0);
            if (i > 0)
                t.sixtieths[i] = float(60.0 / i);
        }
        return t;
    }();
    return tables;
}

qint32 rgb(qint32 red, qint32 green, qint32 blue)
{
    return red + 256 * green + 65536 * blue;
}

} // namespace

RgbChannels SplitRGB(qint32 value)
{
    // C++ division truncates toward zero and % keeps the dividend's sign, as the stored colours
    // were always split.
    return { qint16(value % 256), qint16((value / 256) % 256), qint16((value / 65536) % 256) };
}

QString colorText(qint32 value)
{
    const RgbChannels c = SplitRGB(value);
    return QString::number(c.red) + u'-' + QString::number(c.green) + u'-' + QString::number(c.blue);
}

std::optional<qint32> colorValue(const QString &text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() < 3)
        return std::nullopt;
    qint32 channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int channel = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        channels[i] = std::clamp(channel, 0, 255);
    }
    return rgb(channels[0], channels[1], channels[2]);
}

Hsv RgbToHsv(qint32 color)
{
    const HsvTables &tables = hsvTables();
    const qint32 r = color & 0xff;
    const qint32 g = (color >> 8) & 0xff;
    const qint32 b = (color >> 16) & 0xff;

    qint32 max = r > g ? r : g;
    if (b > max)
        max = b;
    qint32 min = r <= g ? r : g;
    if (b < min)
        min = b;

    Hsv hsv;
    hsv.V = tables.percent[max];
    if (max == min)
        return hsv;

    const qint32 d = max - min;
    hsv.S = near(d * 100.0 / max);
    // The single-precision step times a whole difference is exact in double; only the step itself
    // carries float rounding.
    const double f = tables.sixtieths[d];
    double h;
    if (max == r)
        h = f * (g - b) + (b > g ? 360 : 0);
    else if (max == g)
        h = f * (b - r) + 120;
    else
        h = f * (r - g) + 240;
    hsv.H = near(h);
    return hsv;
}

qint32 HsvToRgb(qint32 H, qint32 S, qint32 V)
{
    const qint32 M = near(V * 255.0 / 100.0);
    if (S <= 0)
        return rgb(M, M, M);
    const qint32 m = near((100 - S) * double(M) / 100.0);
    const double f = float((M - m) / 60.0);
    if (H >= 0 && H <= 60)
        return rgb(M, near(f * H + m), m);
    if (H > 60 && H <= 120)
        return rgb(near(f * (120 - H) + m), M, m);
    if (H > 120 && H <= 180)
        return rgb(m, M, near(f * (H - 120) + m));
    if (H > 180 && H <= 240)
        return rgb(m, near(f * (240 - H) + m), M);
    if (H > 240 && H <= 300)
        return rgb(near(f * (H - 240) + m), m, M);
    if (H > 300 && H <= 360)
        return rgb(M, m, near(f * (360 - H) + m));
    return 0;
}

qint32 titleShade(qint32 color)
{
    Hsv hsv = RgbToHsv(color);
    if (hsv.V > 10)
        hsv.V -= 10;
    if (hsv.S + 10 <= 100)
        hsv.S += 10;
    return HsvToRgb(hsv.H, hsv.S, hsv.V);
}

qint32 readableTextColor(qint32 background)
{
    const RgbChannels c = SplitRGB(background);
    // sRGB channels to linear light, then the relative luminance weights.
    const auto linear = [](qint16 channel) {
        const double v = std::clamp<int>(channel, 0, 255) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    // The contrast with black, (L + 0.05) / 0.05, beats the contrast with white, 1.05 / (L + 0.05),
    // above this luminance.
    constexpr double EqualContrast = 0.179;
    constexpr qint32 Black = 0;
    constexpr qint32 White = 0xFFFFFF;
    return luminance > EqualContrast ? Black : White;
}

} // namespace quillet
