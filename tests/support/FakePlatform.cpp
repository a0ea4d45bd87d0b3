// A scripted stand-in for the operating system.
#include "FakePlatform.h"

#include <QCoreApplication>
#include <QWidget>

namespace quillet::test {

namespace {

// Effect lines name a window by its object name, else by its class name, so an unnamed window of
// class Form1 shows as "Form1"; a null window shows as "(none)".
QString windowName(const QWidget *window)
{
    if (!window)
        return QStringLiteral("(none)");
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

// The answer a user gets by pressing Enter: Ok for Ok and OkCancel, Yes for any other set of
// buttons.
platform::Desktop::Answer firstButton(platform::Desktop::Buttons buttons)
{
    using B = platform::Desktop::Buttons;
    using A = platform::Desktop::Answer;
    return buttons == B::Ok || buttons == B::OkCancel ? A::Ok : A::Yes;
}

// Takes the next scripted answer, or `fallback` when none is left.
template <typename T> T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Moved out before the pop, so the value survives removing the front slot.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

platform::Desktop::Answer FakeDesktop::messageBox(const QString &text, Buttons buttons)
{
    // Recorded before whileOpen runs, so the callback receives this very line and the effect list
    // already shows the question as asked.
    m_effects << QStringLiteral("messageBox: ") + text;
    if (whileOpen)
        whileOpen(m_effects.constLast());
    return takeFront(messageBoxAnswers, firstButton(buttons));
}

std::optional<QString> FakeDesktop::inputBox(const QString &prompt, const QString &, const QString &, bool)
{
    m_effects << QStringLiteral("inputBox: ") + prompt;
    if (whileOpen)
        whileOpen(m_effects.constLast());
    // An empty queue gives an empty optional: the user cancelled.
    return takeFront(inputBoxAnswers, std::optional<QString>());
}

bool FakeDesktop::shellOpen(const QString &target)
{
    m_effects << QStringLiteral("shellOpen: ") + target;
    return shellOpenSucceeds;
}

int FakeDesktop::startAndWait(const QString &program, const QStringList &arguments)
{
    // With program "editor" and arguments {"a.txt"} the line reads "startAndWait: editor a.txt".
    m_effects
        << (QStringList { QStringLiteral("startAndWait:"), program } + arguments).join(QLatin1Char(' '));
    return takeFront(exitCodes, 0);
}

std::optional<QString> FakeDesktop::openFileName(
    const QString &title, const QString &, const QString &, FileChoice choice)
{
    m_effects << QStringLiteral("openFileName: ") + title
            + (choice == FileChoice::ExistingOrNew ? QStringLiteral(" (new names too)") : QString());
    return takeFront(fileDialogAnswers, std::optional<QString>());
}

std::optional<QFont> FakeDesktop::pickFont(const QFont &initial)
{
    m_effects << QStringLiteral("pickFont");
    // Kept even when the scripted answer is a cancel, so a test can check which font the dialog
    // started from.
    lastFontDialogStart = initial;
    return takeFront(fontDialogAnswers, std::optional<QFont>());
}

std::optional<QColor> FakeDesktop::pickColor(const QColor &initial)
{
    m_effects << QStringLiteral("pickColor");
    lastColorDialogStart = initial;
    return takeFront(colorDialogAnswers, std::optional<QColor>());
}

void FakeWindowSystem::makeStrip(QWidget *window)
{
    m_effects << QStringLiteral("makeStrip: ") + windowName(window);
}

void FakeWindowSystem::setTopmost(QWidget *window, bool on)
{
    // Overwrites any earlier value for the window; isTopmost() reads only the latest.
    m_topmost.insert(window, on);
    m_effects << (on ? QStringLiteral("topmost on: ") : QStringLiteral("topmost off: ")) + windowName(window);
}

void FakeWindowSystem::reshowWithoutActivation(QWidget *window)
{
    m_effects << QStringLiteral("reshow: ") + windowName(window);
    if (window) {
        // Set before show() so showing does not take focus.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
    }
}

bool FakeWindowSystem::forceForeground(QWidget *window)
{
    m_effects << QStringLiteral("forceForeground: ") + windowName(window);
    // A failing or null-window call still records the effect but leaves the window alone; the
    // return value follows only the flag.
    if (window && forceForegroundSucceeds) {
        window->raise();
        window->activateWindow();
    }
    return forceForegroundSucceeds;
}

platform::GlobalHotkey::Registration FakeGlobalHotkey::registerHotkey(int id, QChar key)
{
    // Logged for every outcome, but only a Registered one enters m_keys, so press() never fires
    // for a Taken or NotPossible key.
    m_effects << QStringLiteral("hotkey register %1 %2").arg(id).arg(key);
    if (outcome == Registration::Registered)
        m_keys.insert(id, key);
    return outcome;
}

void FakeGlobalHotkey::refuseLater(int id)
{
    // Removed before the signal, so a handler already sees the id as unregistered.
    m_keys.remove(id);
    Q_EMIT refused(id);
}

void FakeGlobalHotkey::unregisterHotkey(int id)
{
    m_effects << QStringLiteral("hotkey unregister %1").arg(id);
    m_keys.remove(id);
}

bool FakeGlobalHotkey::press(QChar key)
{
    // When two ids share a key, only the first met in the hash's order fires.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (it.value() == key) {
            Q_EMIT activated(it.key(), 8, key.unicode());
            return true;
        }
    }
    return false;
}

bool FakeSingleInstance::send(const QStringList &messages)
{
    m_effects << QStringLiteral("instance send: ") + messages.join(QStringLiteral(" | "));
    // Kept even when sendSucceeds is false, so a test sees attempts as well as deliveries.
    sent.append(messages);
    return sendSucceeds;
}

bool FakeSingleInstance::listen(QString *error)
{
    m_effects << QStringLiteral("instance listen");
    listening = listenSucceeds;
    // The error text is written only when the caller passed somewhere to put it.
    if (!listenSucceeds && error)
        *error = QStringLiteral("scripted listen failure");
    return listenSucceeds;
}

// At most ten rounds: a chain of handlers that keeps queuing beyond that is left in the queue.
void runQueuedEvents()
{
    // A handler run from the queue may queue the next step (a drain after a question closed).
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// All four fakes hold a reference to effects, which the header declares before them, so the list
// is built first.
FakePlatform::FakePlatform()
    : desktop(effects)
    , windows(effects)
    , hotkey(effects)
    , instance(effects)
{ }

} // namespace quillet::test
