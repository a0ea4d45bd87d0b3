// The desktop's dialogs as the main window uses them: each question counts as open at the event
// gate for as long as the user has it in front of them, so nothing from outside runs inside it.
#pragma once

#include "platform/Platform.h"
#include "shell/EventGate.h"

namespace quillet {

class GatedDesktop : public platform::Desktop
{
public:
    GatedDesktop(platform::Desktop &desktop, EventGate &gate)
        : m_desktop(desktop)
        , m_gate(gate)
    { }

    Answer messageBox(const QString &text, Buttons buttons = Buttons::Ok) override
    {
        const auto open = m_gate.hold();
        return m_desktop.messageBox(text, buttons);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
        bool password = false) override
    {
        const auto open = m_gate.hold();
        return m_desktop.inputBox(prompt, title, defaultText, password);
    }
    QRect workAreaPixels() const override { return m_desktop.workAreaPixels(); }
    QRect screenPixels() const override { return m_desktop.screenPixels(); }
    double twipsPerPixelX() const override { return m_desktop.twipsPerPixelX(); }
    double twipsPerPixelY() const override { return m_desktop.twipsPerPixelY(); }
    bool shellOpen(const QString &target) override { return m_desktop.shellOpen(target); }
    // The window keeps answering while the program runs, so it counts as open too.
    int startAndWait(const QString &program, const QStringList &arguments) override
    {
        const auto open = m_gate.hold();
        return m_desktop.startAndWait(program, arguments);
    }
    std::optional<QString> openFileName(const QString &title, const QString &filter,
        const QString &startFolder, FileChoice choice = FileChoice::Existing) override
    {
        const auto open = m_gate.hold();
        return m_desktop.openFileName(title, filter, startFolder, choice);
    }
    QPoint cursorPosition() const override { return m_desktop.cursorPosition(); }
    bool characterKeyDown() const override { return m_desktop.characterKeyDown(); }
    std::optional<QColor> pickColor(const QColor &initial) override
    {
        const auto open = m_gate.hold();
        return m_desktop.pickColor(initial);
    }
    std::optional<QFont> pickFont(const QFont &initial) override
    {
        const auto open = m_gate.hold();
        return m_desktop.pickFont(initial);
    }

private:
    platform::Desktop &m_desktop;
    EventGate &m_gate;
};

} // namespace quillet
