// The window's side of the encryption session: its prompts, messages and progress window, and
// the gate held shut while a pass runs.
#pragma once

#include "crypto/EncryptionSession.h"
#include "dialogs/ui/StatusForm.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QApplication>
#include <QTimer>

#include <vector>

namespace quillet {

class Form1::SessionHost : public EncryptionSession::Host
{
public:
    explicit SessionHost(Form1 &form)
        : m_form(form)
    { }

    QString askPassword(const QString &label) override { return m_form.askPassword(label); }
    void showMessage(const QString &text) override { m_form.showMessage(text); }

    BlowfishResult runWithProgress(
        const std::function<BlowfishResult(const ProgressFunction &)> &work) override
    {
        StatusForm status(m_form.m_platform.desktop);
        status.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BlowfishResult result = work([&status](int percent) { status.setPercent(percent); });
        QApplication::restoreOverrideCursor();
        return result;
    }

    void passOpened() override { m_holds.push_back(m_form.m_gate.hold()); }
    void passClosed() override
    {
        if (!m_holds.empty())
            m_holds.pop_back();
    }

    void putEditorAway() override { m_form.EditorHide(); }
    void clearEditor() override
    {
        if (m_form.rtfData)
            m_form.rtfData->setText(QString());
    }
    bool saveConfig() override { return m_form.SaveConfig(); }
    void passwordKnownChanged(bool known) override
    {
        if (known && m_form.m_state.Settings.PassTimeout > 0)
            m_form.Timer2->start();
        else if (!known)
            m_form.Timer2->stop();
    }

private:
    Form1 &m_form;
    std::vector<EventGate::Hold> m_holds;
};

} // namespace quillet
