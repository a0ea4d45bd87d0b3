// Stands in for the encryption session where a test only watches what the window asks of it:
// each call is recorded, and the answers are the test's.
#pragma once

#include "crypto/EncryptionSession.h"

#include <QStringList>

namespace quillet::test {

class SessionSpy : public EncryptionSession
{
public:
    SessionSpy(AppState &state, Host &host, QStringList &calls)
        : EncryptionSession(state, host, QString())
        , m_calls(calls)
    { }

    bool ask4Pass() override
    {
        m_calls << QStringLiteral("ask4Pass");
        if (passwordGiven)
            setKnownPassword(QStringLiteral("secret"));
        return passwordGiven;
    }
    bool decryptAll() override
    {
        m_calls << QStringLiteral("decryptAll");
        return decryptSucceeds;
    }
    void reEncryptAll() override { m_calls << QStringLiteral("reEncryptAll"); }
    // As if the user had given the password earlier.
    void pretendKnown() { setKnownPassword(QStringLiteral("secret")); }
    void pretendForgotten() { setKnownPassword(QString()); }

    bool passwordGiven = true;
    bool decryptSucceeds = true;

private:
    QStringList &m_calls;
};

} // namespace quillet::test
