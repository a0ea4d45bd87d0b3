// The desktop's dialogs and screen through Qt alone, which serves X11 as it is and Windows as a base.
#pragma once

#include "platform/Platform.h"

#include <QSize>

#include <functional>
#include <optional>

namespace quillet::platform {

// Dialogs carry the stay-on-top hint, because Quillet's own window lives in the topmost band and
// a box below it could not be answered. Sizes are in device pixels; twips per device pixel follow
// from the primary screen's logical DPI and its device pixel ratio.
class QtDesktop : public Desktop
{
public:
    // Where Qt's screen does not know the panels (Wayland reports the whole output as available),
    // the window system can measure the usable area; its size in device-independent pixels, or
    // nullopt to fall back to Qt's.
    using WorkAreaSize = std::function<std::optional<QSize>()>;
    void setWorkAreaSize(WorkAreaSize source) { m_workAreaSize = std::move(source); }

    Answer messageBox(const QString &text, Buttons buttons = Buttons::Ok) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
        bool password = false) override;
    QRect workAreaPixels() const override;
    QRect screenPixels() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    bool shellOpen(const QString &target) override;
    int startAndWait(const QString &program, const QStringList &arguments) override;
    // filter in Qt's form: "Text files (*.txt);;All files (*)".
    std::optional<QString> openFileName(const QString &title, const QString &filter,
        const QString &startFolder, FileChoice choice = FileChoice::Existing) override;
    QPoint cursorPosition() const override;
    bool characterKeyDown() const override;
    std::optional<QColor> pickColor(const QColor &initial) override;
    std::optional<QFont> pickFont(const QFont &initial) override;

private:
    WorkAreaSize m_workAreaSize;
};

} // namespace quillet::platform
