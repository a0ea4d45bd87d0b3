// The part of start-up that decides whether this process becomes the running instance.
#pragma once

#include "platform/Platform.h"
#include "shell/AppState.h"

#include <functional>
#include <memory>

namespace quillet {

class Form1;

// The command line as one text: the arguments after the program name, joined by spaces.
QString commandLineText(const QStringList &arguments);

// When another instance answers on the link, hands it "aa" and the command line and returns true.
bool handOverIfRunning(platform::SingleInstance &instance, const QString &commandLine);

// When another instance answers, hands it "aa" and the command line and returns nullptr: this
// process should end without showing anything. Otherwise serves the link, loads the main window
// and shows the strip.
std::unique_ptr<Form1> startQuillet(AppState &state, platform::Platform platform,
    const QString &programFolder, const QString &commandLine,
    const std::function<void(Form1 &)> &beforeLoad = {});

} // namespace quillet
