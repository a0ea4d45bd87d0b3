// Everything the running program shares between its windows: one object, owned by main(),
// handed to each window by reference. Nothing here is a hidden static.
#pragma once

#include "config/TabList.h"

#include <QString>

namespace quillet {

struct AppState
{
    // The tab list. Slots above LastTabIndex keep whatever earlier loads left there.
    quillet::TabList TabEntry;
    qint16 LastTabIndex = -1;
    qint16 VisibleTabCount = 0;
    qint16 CurrentTab = -1; // tab whose file is in the editor, -1 for none
    bool TextChanged = false;

    quillet::Settings Settings;

    // Window state.
    bool EditorShown = false;
    qint16 LastRequestedTab = 0;
    bool HotkeyRegistered = false;
    qint32 WorkLeft = 0; // desktop work area, twips
    qint32 WorkTop = 0;
    qint32 WorkWidth = 0;
    qint32 WorkHeight = 0;

    // "False" while running, "True" once unloading has begun; long loops stop pumping events then.
    QString ClosingFlag = QStringLiteral("False");
};

} // namespace quillet
