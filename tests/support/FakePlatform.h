// A scripted stand-in for the operating system: tests queue the user's answers and read back, in
// order, every effect the code under test had on the desktop. Nothing here blocks or shows a
// system dialog.
#pragma once

#include "platform/Platform.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace quillet::test {

// Effects are lines such as "messageBox: Really quit?", "topmost on: Form1",
// "shellOpen: notes.txt", "hotkey register 95 K"; all four fakes write into one shared list.
class FakeDesktop : public platform::Desktop
{
public:
    explicit FakeDesktop(QStringList &effects)
        : m_effects(effects)
    { }

    // Scripted answers, taken front first. An empty queue answers like a user who presses Enter
    // (the first button) for message boxes, and like one who cancels for input, file and colour
    // dialogs.
    std::deque<Answer> messageBoxAnswers;
    std::deque<std::optional<QString>> inputBoxAnswers;
    std::deque<std::optional<QString>> fileDialogAnswers;
    std::deque<std::optional<QColor>> colorDialogAnswers;
    std::deque<int> exitCodes; // of startAndWait; 0 when empty
    // Called with the effect line ("messageBox: Really quit?") while a message or input box is
    // open, before it is answered: a test fires outside events into the question here.
    std::function<void(const QString &question)> whileOpen;

    QRect workArea { 0, 0, 1280, 984 };
    QRect screen { 0, 0, 1280, 1024 };
    double twipsPerPixel = 15.0;
    bool shellOpenSucceeds = true;

    Answer messageBox(const QString &text, Buttons buttons = Buttons::Ok) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
        bool password = false) override;
    QRect workAreaPixels() const override { return workArea; }
    QRect screenPixels() const override { return screen; }
    double twipsPerPixelX() const override { return twipsPerPixel; }
    double twipsPerPixelY() const override { return twipsPerPixel; }
    bool shellOpen(const QString &target) override;
    int startAndWait(const QString &program, const QStringList &arguments) override;
    // Recorded as "openFileName: <title>", with " (new names too)" when a new name is taken.
    std::optional<QString> openFileName(const QString &title, const QString &filter,
        const QString &startFolder, FileChoice choice = FileChoice::Existing) override;
    QPoint cursor; // where cursorPosition() says the pointer is
    bool keyDown = false; // what characterKeyDown() says
    QPoint cursorPosition() const override { return cursor; }
    bool characterKeyDown() const override { return keyDown; }
    QColor lastColorDialogStart; // the colour the last colour dialog opened on
    std::optional<QColor> pickColor(const QColor &initial) override;
    std::deque<std::optional<QFont>> fontDialogAnswers; // cancelled when empty
    QFont lastFontDialogStart; // the font the last font dialog opened on
    std::optional<QFont> pickFont(const QFont &initial) override;

private:
    QStringList &m_effects;
};

class FakeWindowSystem : public platform::WindowSystem
{
public:
    explicit FakeWindowSystem(QStringList &effects)
        : m_effects(effects)
    { }

    bool forceForegroundSucceeds = true;

    void makeStrip(QWidget *window) override;
    void setTopmost(QWidget *window, bool on) override;
    void reshowWithoutActivation(QWidget *window) override;
    bool forceForeground(QWidget *window) override;

    // The band a window was last put in; false for a window never touched.
    bool isTopmost(const QWidget *window) const { return m_topmost.value(window, false); }

private:
    QStringList &m_effects;
    QHash<const QWidget *, bool> m_topmost;
};

class FakeGlobalHotkey : public platform::GlobalHotkey
{
    Q_OBJECT
public:
    explicit FakeGlobalHotkey(QStringList &effects)
        : m_effects(effects)
    { }

    // What every registration answers: Taken pretends another application holds the combination,
    // NotPossible a desktop that hands no program a global key.
    Registration outcome = Registration::Registered;

    Registration registerHotkey(int id, QChar key) override;
    void unregisterHotkey(int id) override;

    // The desktop turns a registration down after it was accepted (the user declined the desktop's
    // question): the registration is gone and refused() fires, as a late answer would.
    void refuseLater(int id);

    // The user presses Super + key: fires activated() when a registration matches, as the
    // system would; returns whether it fired.
    bool press(QChar key);
    bool isRegistered(int id) const { return m_keys.contains(id); }

private:
    QStringList &m_effects;
    QHash<int, QChar> m_keys;
};

class FakeSingleInstance : public platform::SingleInstance
{
    Q_OBJECT
public:
    explicit FakeSingleInstance(QStringList &effects)
        : m_effects(effects)
    { }

    bool otherRunning = false; // what otherInstanceRunning() reports
    bool sendSucceeds = true;
    bool listenSucceeds = true;
    QList<QStringList> sent; // every send(), in order
    bool listening = false;

    bool otherInstanceRunning() override { return otherRunning; }
    bool send(const QStringList &messages) override;
    bool listen(QString *error = nullptr) override;

    // A later launch's message arrives. Like the real link it is only recorded by the receiver:
    // runQueuedEvents() lets it be handled.
    void deliver(const QString &text) { Q_EMIT received(text); }

private:
    QStringList &m_effects;
};

// Lets the event queue run what callbacks recorded: hand-over messages, the hotkey, timer ticks.
void runQueuedEvents();

// All four, sharing one effect list.
class FakePlatform
{
public:
    FakePlatform();
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    QStringList effects;
    FakeDesktop desktop;
    FakeWindowSystem windows;
    FakeGlobalHotkey hotkey;
    FakeSingleInstance instance;

    platform::Platform platform() { return { desktop, windows, hotkey, instance }; }
};

} // namespace quillet::test
