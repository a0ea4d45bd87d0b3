// Quillet's entry point: a batch conversion needs no display, everything else needs the window.
#include "config/ProgramFolder.h"
#include "config/ui/mConfig.h"
#include "platform/DisplayChoice.h"
#include "platform/LocalSingleInstance.h"
#include "platform/RealPlatform.h"
#include "shell/AppState.h"
#include "shell/BatchConversion.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TrayIcon.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "quillet: %s\n", qUtf8Printable(text));
}

// Why the window cannot be shown, before Qt is asked: a start from a text console or a service has
// no display at all, and Qt would end the process with an abort and advice about reinstalling.
QString missingDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral(
            "there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
            "is set); start Quillet from the desktop session");
#endif
    return QString();
}

// A display that is named but cannot be opened is only found out by Qt, which treats it as fatal
// after a few lines about plugins. Said plainly instead, with an ordinary exit code: what Qt says
// while the application object is made is held back, and passed on only when it was no failure.
QtMessageHandler g_previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString, QString>> g_heldMessages; // type, category, text

void holdWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        say(QStringLiteral("the window cannot be shown: no display could be opened (DISPLAY is \"%1\", "
                           "WAYLAND_DISPLAY is \"%2\")")
                .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY")));
        std::_Exit(1);
    }
    g_heldMessages.append({ type, QString::fromUtf8(context.category), message });
}

void passOnHeldMessages()
{
    for (const auto &[type, category, message] : std::as_const(g_heldMessages)) {
        const QByteArray name = category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, name.constData());
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
    g_heldMessages.clear();
}

// A second launch only passes its command line on, so it asks the link before it builds any window
// system connection: the running instance hears from it sooner, and a launch from a console with no
// display still reaches an instance running on the desktop. The link needs an event loop, which a
// bare QCoreApplication gives; it is gone again before the QApplication of a first launch is made.
bool handedOverToRunningInstance(int argc, char **argv, const QString &commandLine)
{
    // Copies: the application object may take arguments of its own out of what it is given, and
    // the QApplication after it must see them all.
    int count = argc;
    std::vector<char *> arguments(argv, argv + argc + 1);
    const QCoreApplication linkOnly(count, arguments.data());
    quillet::platform::LocalSingleInstance link;
    return quillet::handOverIfRunning(link, commandLine);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = quillet::commandLineText(arguments);

    // Decided before any QApplication exists, so it runs where there is no display at all.
    if (const QString mistake = quillet::conversionMistake(commandLine); !mistake.isEmpty()) {
        say(mistake);
        return 1;
    }
    if (const auto request = quillet::conversionRequest(commandLine)) {
        const quillet::ConversionResult result = quillet::ConvertFromCommandLine(*request);
        if (result.exitCode != 0)
            say(result.error);
        return result.exitCode;
    }

    if (handedOverToRunningInstance(argc, argv, commandLine))
        return 0;

    if (const QString missing = missingDisplay(); !missing.isEmpty()) {
        say(missing);
        return 1;
    }
    // Qt would take any Wayland compositor; the strip needs one that docks it, or else X11.
    const quillet::platform::DisplayChoice display = quillet::platform::chooseDisplayBeforeApplication();
    g_previousHandler = qInstallMessageHandler(holdWhileStarting);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    passOnHeldMessages();
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window and dialog shows it; the desktop finds the installed entry of the same name.
    QApplication::setWindowIcon(quillet::quilletIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));

    quillet::platform::RealPlatform real;
    quillet::AppState state;
    const QString folder = quillet::programFolder(QCoreApplication::applicationDirPath());

    // Made before the main window loads its configuration, which opens the dialog when no tab is
    // visible; declared before it, so it goes after the window that calls it.
    std::unique_ptr<quillet::mConfig> configDialog;
    std::unique_ptr<quillet::Form1> form
        = quillet::startQuillet(state, real.platform(), folder, commandLine, [&](quillet::Form1 &window) {
              // The window's own dialogs service, whose questions count as open at its event gate.
              quillet::installConfigDialogsOnDemand(
                  window, state, window.platform().desktop, folder, configDialog);
          });
    if (!form)
        return 0;
    const quillet::TrayIcon tray(*form);
    QObject::connect(
        form.get(), &quillet::Form1::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Once per run, when the strip cannot be docked here; through the window's gate, so it waits
    // for any question start-up left open.
    if (const QString limitation = !display.limitation.isEmpty() ? display.limitation : real.limitation();
        !limitation.isEmpty()) {
        say(limitation);
        quillet::Form1 *window = form.get();
        window->gate().post(quillet::EventGate::Busy::Defer,
            [window, limitation] { window->platform().desktop.messageBox(limitation); });
    }
    return app.exec();
}
