// The single-instance link over a per-user local socket (a Unix socket here, a named pipe on Windows).
#pragma once

#include "platform/Platform.h"

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QStringList>

class QLocalSocket;

namespace quillet::platform {

// One side of the link between a running instance and a later launch. The running instance
// listen()s; a later launch asks otherInstanceRunning() and send()s its messages.
//
// On the wire every message is one frame: a 32-bit big-endian payload length, then a QDataStream
// holding the item name and the text. Only frames for item "Text1" are delivered; the receiver
// answers each frame with one byte (accepted or not), so the sender knows its messages arrived
// before it exits. Oversized or malformed frames drop the connection; they never reach received().
class LocalSingleInstance : public SingleInstance
{
    Q_OBJECT
public:
    // Link name for this user: application "Quillet", topic "quilletTopic", and the user, so two
    // users on one machine never reach each other's instance.
    static QString defaultServerName();

    // The item every message is addressed to.
    static constexpr const char *ItemName = "Text1";
    // A command line is short; anything larger is not one of ours.
    static constexpr quint32 MaxFrameBytes = 1 << 20;

    explicit LocalSingleInstance(QObject *parent = nullptr);
    // serverName: an explicit link name or socket path, e.g. a unique one for a test.
    explicit LocalSingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~LocalSingleInstance() override;

    QString serverName() const { return m_serverName; }

    bool otherInstanceRunning() override;
    bool send(const QStringList &messages) override;
    bool listen(QString *error = nullptr) override;

    // One framed message as it goes over the wire; public so tests can build odd frames.
    static QByteArray encodeFrame(const QString &item, const QString &text);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void forget(QLocalSocket *socket);
    void deliverPending();

    QString m_serverName;
    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers; // bytes received but not yet a whole frame
    QStringList m_pending; // accepted messages not yet emitted
    bool m_delivering = false;
};

} // namespace quillet::platform
