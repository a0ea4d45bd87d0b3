// Where the custom message box and its buttons go, in twips.
#include "dialogs/MsgBoxGeometry.h"

#include <algorithm>

namespace quillet::msgbox {

QPoint centredOver(const QRect &mainWindow, const QSize &box)
{
    const int left = mainWindow.left() + mainWindow.width() / 2 - box.width() / 2;
    const int top = mainWindow.top() + mainWindow.height() / 2 - box.height() / 2;
    return { std::max(left, 0), std::max(top, 0) };
}

QPoint keptOnScreen(const QPoint &topLeft, const QSize &box, const QSize &screen)
{
    QPoint result = topLeft;
    if (result.x() + box.width() > screen.width())
        result.setX(screen.width() - box.width());
    if (result.y() + box.height() > screen.height())
        result.setY(screen.height() - box.height());
    return result;
}

Layout layoutFor(int messageHeight)
{
    constexpr int OneLine = 255;
    constexpr int Gap = 120;
    Layout layout;
    layout.label = QRect(LabelRect.topLeft(), QSize(LabelRect.width(), std::max(messageHeight, OneLine)));
    layout.buttonTop = layout.label.bottom() + 1 + Gap;
    layout.box = QSize(BoxSize.width(), layout.buttonTop + ButtonSize.height() + Gap);
    return layout;
}

int boxWidthFor(int buttonCount, int buttonWidth, int designWidth)
{
    const int count = std::clamp(buttonCount, 1, 3);
    // Two buttons stand 200 twips apart about the middle, with a margin on either side.
    const int needed
        = count == 2 ? 2 * buttonWidth + 200 + 2 * ButtonGap : count * buttonWidth + (count + 1) * ButtonGap;
    return std::max(designWidth, needed);
}

ButtonRow buttonRow(int buttonCount, int boxWidth, int buttonWidth)
{
    ButtonRow row;
    row.left = DesignButtonLefts;
    switch (std::clamp(buttonCount, 1, 3)) {
    case 3: {
        const int spread = (boxWidth - 3 * buttonWidth) / 4;
        for (int i = 0; i < 3; ++i) {
            row.left[i] = boxWidth / 4 - buttonWidth < ButtonGap ? spread + i * (buttonWidth + spread)
                                                                 : boxWidth * (i + 1) / 4 - buttonWidth / 2;
        }
        row.visible = { true, true, true };
        break;
    }
    case 2:
        row.left[0] = boxWidth / 2 - buttonWidth - 100;
        row.left[1] = boxWidth / 2 + 100;
        row.visible = { true, true, false };
        break;
    default:
        row.left[0] = boxWidth / 2 - buttonWidth / 2;
        row.visible = { true, false, false };
        break;
    }
    return row;
}

} // namespace quillet::msgbox
