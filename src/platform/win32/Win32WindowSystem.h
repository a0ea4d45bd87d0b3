// Window placement on Windows: the topmost band and foreground through the window manager calls.
#pragma once

#include "platform/Platform.h"

namespace quillet::platform {

class Win32WindowSystem : public WindowSystem
{
public:
    void makeStrip(QWidget *window) override;
    void setTopmost(QWidget *window, bool on) override;
    void reshowWithoutActivation(QWidget *window) override;
    bool forceForeground(QWidget *window) override;
};

} // namespace quillet::platform
