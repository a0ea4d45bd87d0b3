// The single-instance link over a per-user local socket (a Unix socket here, a named pipe on Windows).
#pragma once

#include "platform/Platform.h"

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QStringList>
#include <QTimer>

class QLocalSocket;

namespace quillet::platform {

// One side of the link between a running instance and a later launch. The running instance
// listen()s; a later launch asks otherInstanceRunning() and send()s its messages.
//
// On the wire every message is one frame: a 32-bit big-endian payload length, then a QDataStream
// holding the item name and the text. Only frames for item "Text1" are delivered; the receiver
// answers each frame with one byte (accepted or not), so the sender knows its messages arrived
// before it exits. Oversized or malformed frames drop the connection; they never reach received().
//
// received() is never emitted from inside a socket's own signal: a receiver may open a modal dialog,
// and the socket must be free to hang up and go away meanwhile. Messages are read and acknowledged
// at once and handed out later from the event queue, all that are waiting in one pass, in order.
//
// Both ends check that the other runs as the same user; the running instance holds at most
// MaxConnections hand-over connections at a time, each for at most ConnectionDeadlineMs, and listens
// again should its server stop (Qt closes it when accept() fails).
class LocalSingleInstance : public SingleInstance
{
    Q_OBJECT
public:
    // Link for this user: application "Quillet", topic "quilletTopic" and the user, in a folder only
    // this user can enter, so another user can neither reach nor take over our instance. Empty when
    // no such folder can be had; then there is no link rather than one in a shared folder.
    static QString defaultServerName();
    // The same choice over given folders: runtimeDir is used as it is when private to us; otherwise
    // "quillet-<uid>" in tempDir, then "quillet-runtime" in cacheDir, made and checked by us.
    static QString defaultServerName(
        const QString &runtimeDir, const QString &tempDir, const QString &cacheDir);

    // The item every message is addressed to.
    static constexpr const char *ItemName = "Text1";
    // A command line is short; anything larger is not one of ours.
    static constexpr quint32 MaxFrameBytes = 1 << 20;
    // Hand-over connections held open at once; any beyond are closed as soon as they are accepted.
    // A launch hands over two short messages and hangs up, so a few are plenty even for a burst of
    // launches (a turned-away sender tries again), and the descriptors they take stay bounded.
    static constexpr int MaxConnections = 16;
    // How long a connection may stay open. A launch needs milliseconds; one that sends half a frame,
    // or nothing, would otherwise keep its place forever.
    static constexpr int ConnectionDeadlineMs = 3000;
    // How often we check that the server still listens.
    static constexpr int WatchdogIntervalMs = 1000;

    explicit LocalSingleInstance(QObject *parent = nullptr);
    // serverName: an explicit link name or socket path, e.g. a unique one for a test.
    explicit LocalSingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~LocalSingleInstance() override;

    QString serverName() const { return m_serverName; }

    bool otherInstanceRunning() override;
    bool send(const QStringList &messages) override;
    bool listen(QString *error = nullptr) override;

    // The user id the other end must run as: our own, unless a test plays another user.
    void setExpectedPeerUid(uint uid) { m_expectedPeerUid = uid; }

    // One framed message as it goes over the wire; public so tests can build odd frames.
    static QByteArray encodeFrame(const QString &item, const QString &text);

private:
    enum class Outcome { Delivered, Refused, TurnedAway, NoInstance };
    Outcome sendOnce(const QByteArray &frames, qsizetype count, int timeoutMs);
    bool peerIsOurs(const QLocalSocket &socket) const;
    bool listenNow(QString *error);
    void keepListening();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void forget(QLocalSocket *socket);
    void scheduleDelivery();
    void deliverPending();

    QString m_serverName;
    uint m_expectedPeerUid;
    QLocalServer m_server;
    QTimer m_watchdog;
    QHash<QLocalSocket *, QByteArray> m_buffers; // bytes received but not yet a whole frame
    QStringList m_pending; // accepted messages not yet emitted
    bool m_deliveryQueued = false;
    bool m_delivering = false;
};

} // namespace quillet::platform
