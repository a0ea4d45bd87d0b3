// Colours as the tab list stores them ("r-g-b" colour text) and the HSV arithmetic behind the
// editor's title bar shade.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quillet {

// The three channels of a colour value. For a plain RGB value each is 0..255.
struct RgbChannels
{
    qint16 red = 0;
    qint16 green = 0;
    qint16 blue = 0;
};

// red = value mod 256, green = (value div 256) mod 256, blue = (value div 65536) mod 256, with
// division toward zero and the remainder taking the dividend's sign. Only a plain RGB value gives
// plain channels; system colours must be translated to RGB first.
RgbChannels SplitRGB(qint32 value);

// "r-g-b" in decimal, the channels as SplitRGB gives them.
QString colorText(qint32 value);

// The colour value r + 256 g + 65536 b of a colour text. Nothing when the text has fewer than three
// parts or one of the first three is not a whole number; further parts are ignored, white space
// around a part is allowed, and channels are held to 0..255.
std::optional<qint32> colorValue(const QString &text);

// H in degrees 0..360, S and V in percent 0..100, each rounded to a whole number.
struct Hsv
{
    qint32 H = 0;
    qint32 S = 0;
    qint32 V = 0;
};

// The colour's channels r (lowest byte), g and b as hue, saturation and value. When two channels
// tie for the largest, red counts before green before blue; a grey has H 0 and S 0.
Hsv RgbToHsv(qint32 color);

// Back to a colour value. S of 0 or less gives a grey of brightness V; H outside 0..360 gives black.
qint32 HsvToRgb(qint32 H, qint32 S, qint32 V);

// The deeper shade the title bar shows above a tab's background, same hue: the value ten points
// lower when it is above 10, the saturation ten points higher when that stays within 100.
qint32 titleShade(qint32 color);

// Black or white, whichever reads better on the colour: black on light colours, white on dark
// ones, judged by the colour's luminance as the eye weighs the channels (green most, blue least).
qint32 readableTextColor(qint32 background);

} // namespace quillet
