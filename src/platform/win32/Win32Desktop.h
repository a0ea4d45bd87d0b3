// The desktop on Windows: Qt's dialogs, with the work area and shell open asked of the system.
#pragma once

#include "platform/QtDesktop.h"

namespace quillet::platform {

class Win32Desktop : public QtDesktop
{
public:
    QRect workAreaPixels() const override;
    bool shellOpen(const QString &target) override;
};

} // namespace quillet::platform
