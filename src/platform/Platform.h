// What Quillet takes from the operating system, as small interfaces. Controllers call only these,
// so tests can script every answer and observe every effect (see tests/support/FakePlatform.h).
// Nothing in platform/ knows about notes, tabs or configuration.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quillet::platform {

// Dialogs the system provides, and the screen.
class Desktop
{
public:
    virtual ~Desktop() = default;

    enum class Answer { Ok, Cancel, Yes, No };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

    // The system message box with the program's default title. Blocks until answered.
    virtual Answer messageBox(const QString &text, Buttons buttons = Buttons::Ok) = 0;
    // The system input box; nullopt when cancelled.
    virtual std::optional<QString> inputBox(
        const QString &prompt, const QString &title, const QString &defaultText, bool password = false)
        = 0;

    // The desktop work area of the primary screen (screen minus panels), in device pixels.
    virtual QRect workAreaPixels() const = 0;
    // The whole primary screen, in device pixels.
    virtual QRect screenPixels() const = 0;
    // Twips per device pixel: 1440 / logical DPI of the primary screen.
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;

    // Opens a file or an address with the program the desktop associates with it.
    virtual bool shellOpen(const QString &target) = 0;
    // Runs a program and waits for it to end, keeping the event loop alive; returns its exit code,
    // or -1 when it could not be started.
    virtual int startAndWait(const QString &program, const QStringList &arguments) = 0;

    // What the open-file dialog takes: only a file that exists, or also a new name typed into a
    // folder chosen there.
    enum class FileChoice { Existing, ExistingOrNew };

    // Standard dialogs; nullopt when cancelled.
    virtual std::optional<QString> openFileName(const QString &title, const QString &filter,
        const QString &startFolder, FileChoice choice = FileChoice::Existing)
        = 0;

    // For telling an idle user from a busy one: where the pointer is, in device pixels, and
    // whether any key from space to "~" (virtual-key codes 32 to 126) is down now.
    virtual QPoint cursorPosition() const = 0;
    virtual bool characterKeyDown() const = 0;
    // The system colour dialog, opened on `initial`; nullopt when cancelled.
    virtual std::optional<QColor> pickColor(const QColor &initial) = 0;
    // The system font dialog, opened on `initial`; nullopt when cancelled.
    virtual std::optional<QFont> pickFont(const QFont &initial) = 0;
};

// Window placement services the toolkit does not offer portably.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // Makes a top-level window a docked strip: no frame, no taskbar or pager entry, on all
    // desktops, placed exactly where asked.
    virtual void makeStrip(QWidget *window) = 0;
    // Puts a top-level window at `rect` (screen coordinates, device-independent pixels). Where
    // windows cannot place themselves (Wayland), the system needs the rectangle as asked, not as
    // the toolkit reports it back.
    virtual void placeWindow(QWidget *window, const QRect &rect);
    // Puts a window into the band above all normal windows, or takes it out, without moving,
    // resizing or activating it.
    virtual void setTopmost(QWidget *window, bool on) = 0;
    // Hides and re-shows a window without activating it, so the keyboard focus returns to the
    // application that had it.
    virtual void reshowWithoutActivation(QWidget *window) = 0;
    // Brings a window to the foreground even when another application owns it.
    virtual bool forceForeground(QWidget *window) = 0;
};

// The one system-wide hotkey: the Super/Windows key plus one character.
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkey() override = default;

    // What came of a registration; each outcome asks something different of the user.
    enum class Registration {
        Registered, // the key now reaches activated()
        Taken, // another application already holds the combination
        NotPossible, // nothing here hands a program a system-wide key (Wayland without the
                     // desktop's shortcut service, no X11 connection): the desktop must bind it
    };

    virtual Registration registerHotkey(int id, QChar key) = 0;
    virtual void unregisterHotkey(int id) = 0;

Q_SIGNALS:
    // modifiers: 8 for the Super/Windows key; keyCode: the character code of the key.
    void activated(int id, int modifiers, int keyCode);
    // A registration answered Registered was turned down afterwards: where the desktop asks the
    // user, the answer comes later, and a refusal there means NotPossible after all.
    void refused(int id);
};

// The link between a running instance and a second launch.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SingleInstance() override = default;

    // True when another instance answers on the link.
    virtual bool otherInstanceRunning() = 0;
    // Sends messages, in order, to the running instance; false when none received them.
    virtual bool send(const QStringList &messages) = 0;
    // Starts serving the link for later launches; false with a reason when that fails.
    virtual bool listen(QString *error = nullptr) = 0;

Q_SIGNALS:
    // One message from a second launch, in the order sent.
    void received(const QString &message);
};

// The services a window is built with.
struct Platform
{
    Desktop &desktop;
    WindowSystem &windows;
    GlobalHotkey &hotkey;
    SingleInstance &instance;
};

} // namespace quillet::platform
