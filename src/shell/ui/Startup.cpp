#include "shell/ui/Startup.h"

#include "shell/ui/Form1.h"

namespace quillet {

QString commandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(u' ');
}

bool handOverIfRunning(platform::SingleInstance &instance, const QString &commandLine)
{
    if (!instance.otherInstanceRunning())
        return false;
    instance.send({ QStringLiteral("aa"), commandLine });
    return true;
}

std::unique_ptr<Form1> startQuillet(AppState &state, platform::Platform platform,
    const QString &programFolder, const QString &commandLine, const std::function<void(Form1 &)> &beforeLoad)
{
    state.ClosingFlag = QStringLiteral("False");
    // main() asked before it built the application; an instance may have come up since.
    if (handOverIfRunning(platform.instance, commandLine))
        return nullptr;
    QString error;
    if (!platform.instance.listen(&error))
        qWarning("Quillet: a second launch will not find this one: %s", qUtf8Printable(error));

    auto form = std::make_unique<Form1>(state, platform, programFolder);
    Form1 *window = form.get();
    // Each message from a second launch replaces Text1's text, one change at a time, in order, once
    // nothing of ours is open.
    QObject::connect(&platform.instance, &platform::SingleInstance::received, window,
        [window](const QString &message) { window->receiveHandOver(message); });
    if (beforeLoad)
        beforeLoad(*window);
    window->Form_Load();
    window->showStrip();
    // Notes a crash left in the clear are encrypted again first thing, once the strip is up.
    window->gate().post(EventGate::Busy::Defer, [window] { window->session().encryptLeftDecrypted(); });
    return form;
}

} // namespace quillet
