// The window's side of the encrypted notes: the prompts, messages and progress window the
// session asks for, the gate it holds while a pass runs, and the idle timer that makes it forget.
#include "crypto/ui/SessionHost.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QApplication>
#include <QTimer>

namespace quillet {

void Form1::createSession()
{
    m_sessionHost = std::make_unique<SessionHost>(*this);
    m_session = std::make_unique<EncryptionSession>(m_state, *m_sessionHost, m_programFolder);
}

EncryptionSession::Host &Form1::sessionHost()
{
    return *m_sessionHost;
}

void Form1::replaceSession(std::unique_ptr<EncryptionSession> session)
{
    m_session = std::move(session);
}

QString Form1::askPassword(const QString &label, bool hidden)
{
    m_platform.windows.setTopmost(this, false);
    const auto answer
        = m_platform.desktop.inputBox(label, QApplication::applicationName(), QString(), hidden);
    m_platform.windows.setTopmost(this, true);
    return answer.value_or(QString());
}

void Form1::mnuPassAutoForget_Click()
{
    const QString answer = askPassword(
        QStringLiteral("Enter number of minutes to auto forget password when idle (minimum=2, 0 to disable)"),
        false);
    bool ok = false;
    const double value = answer.trimmed().toDouble(&ok);
    if (!ok || value < -32768 || value > 32767) {
        showMessage(QStringLiteral("Try again with a number."));
        return;
    }
    const auto minutes = qint16(qRound(value));
    // One minute would fire on the very next tick; two is the least that means anything.
    m_state.Settings.PassTimeout = minutes == 1 ? 2 : qint16(minutes - 1);
    if (minutes < 1)
        Timer2->stop();
    else
        Timer2->start();
    SaveConfig();
}

QString Form1::autoForgetCaption() const
{
    const QString start = QStringLiteral("Set \"auto forget\" in inactive minutes. now set to:");
    if (m_state.Settings.PassTimeout < 1)
        return start + QStringLiteral(" disabled");
    return start + QString::number(m_state.Settings.PassTimeout + 1);
}

namespace {

// Whether the user did something since the last look: moved the pointer or holds a key down.
bool userActive(const platform::Desktop &desktop, QPoint &lastCursor)
{
    const QPoint cursor = desktop.cursorPosition();
    if (cursor != lastCursor) {
        lastCursor = cursor;
        return true;
    }
    return desktop.characterKeyDown();
}

} // namespace

void Form1::Timer2_Timer()
{
    // The count goes on while a question is open; only the forgetting waits for it to close.
    IdleMinutes = userActive(m_platform.desktop, m_lastCursor) ? 0 : qint16(IdleMinutes + 1);
    if (m_state.Settings.PassTimeout > 0 && IdleMinutes >= m_state.Settings.PassTimeout)
        m_gate.post(
            EventGate::Busy::Defer, [this] { idleForget(); }, QStringLiteral("idle forget"));
}

void Form1::idleForget()
{
    if (m_session->idleForget(IdleMinutes, userActive(m_platform.desktop, m_lastCursor)))
        IdleMinutes = 0;
}

} // namespace quillet
