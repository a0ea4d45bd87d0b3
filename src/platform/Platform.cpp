// The defaults of the platform interfaces.
#include "platform/Platform.h"

#include <QWidget>

namespace quillet::platform {

void WindowSystem::placeWindow(QWidget *window, const QRect &rect)
{
    if (window)
        window->setGeometry(rect);
}

} // namespace quillet::platform
