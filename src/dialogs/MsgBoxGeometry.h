// Where the custom message box and its buttons go, in twips. Pure arithmetic, no widgets.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace quillet::msgbox {

// The box's design, in twips: message label, then a row of up to three buttons. The label's height
// and the row's top follow the message (layoutFor).
inline constexpr QRect LabelRect { 120, 60, 5295, 735 };
inline constexpr QSize ButtonSize { 1095, 350 };
inline constexpr std::array<int, 3> DesignButtonLefts { 720, 1920, 3240 };
inline constexpr QSize BoxSize { 5535, 1270 };
inline constexpr int ButtonGap = 120; // the least room beside a button

// The box fitted to its message: the label as high as the text (at least one line), the buttons
// a small gap below it, a margin under them.
struct Layout
{
    QRect label;
    int buttonTop = 0;
    QSize box;
};
Layout layoutFor(int messageHeight);

// Result codes of the three buttons and of Escape.
inline constexpr qint16 FirstButtonResult = 6;
inline constexpr qint16 SecondButtonResult = 7;
inline constexpr qint16 ThirdButtonResult = 2;

// Centred over the main window; a negative left or top becomes 0.
QPoint centredOver(const QRect &mainWindow, const QSize &box);

// Pulled back inside the screen where it sticks out on the right or at the bottom. Run after
// centredOver(), so a box larger than the screen keeps its right/bottom edge on the screen.
QPoint keptOnScreen(const QPoint &topLeft, const QSize &box, const QSize &screen);

struct ButtonRow
{
    std::array<int, 3> left {};
    std::array<bool, 3> visible {};
};

// Three buttons centred at a quarter, half and three quarters of the box, or spread evenly when
// they are too wide for that; two placed 100 twips either side of the middle; one centred. Counts
// outside 1..3 are treated as the nearest.
ButtonRow buttonRow(int buttonCount, int boxWidth, int buttonWidth);

// The box's width for a row of buttons this wide: the design width, or as much more as it takes
// to keep a margin before, between and after them, so that no caption is cut off.
int boxWidthFor(int buttonCount, int buttonWidth, int designWidth);

} // namespace quillet::msgbox
