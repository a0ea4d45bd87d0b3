// Quillet's entry point: a batch conversion needs no display, everything else needs the window.
#include "config/ProgramFolder.h"
#include "config/ui/mConfig.h"
#include "platform/RealPlatform.h"
#include "shell/AppState.h"
#include "shell/BatchConversion.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = quillet::commandLineText(arguments);

    // Decided before any QApplication exists, so it runs where there is no display at all.
    if (const auto request = quillet::conversionRequest(commandLine)) {
        const quillet::ConversionResult result = quillet::ConvertFromCommandLine(*request);
        if (result.exitCode != 0)
            std::fprintf(stderr, "quillet: %s\n", qUtf8Printable(result.error));
        return result.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setQuitOnLastWindowClosed(false);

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
    QObject::connect(
        form.get(), &quillet::Form1::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
