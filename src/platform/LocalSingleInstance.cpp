// The single-instance link over a per-user local socket.
#include "platform/LocalSingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quillet::platform {

namespace {

constexpr int ConnectTimeoutMs = 500;
// Long enough for a busy running instance (it may be deep in an encryption pass that only
// pumps events between blocks) to read both messages and answer.
constexpr int AckTimeoutMs = 5000;
constexpr char Accepted = 1;
constexpr char Rejected = 0;

QString userTag()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    user.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return user;
#endif
}

} // namespace

QString LocalSingleInstance::defaultServerName()
{
    const QString name = QStringLiteral("Quillet-quilletTopic-") + userTag();
#ifdef Q_OS_UNIX
    // The runtime folder belongs to the user alone, so nobody else can put a socket in our place.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
#endif
    return name;
}

LocalSingleInstance::LocalSingleInstance(QObject *parent)
    : LocalSingleInstance(defaultServerName(), parent)
{ }

LocalSingleInstance::LocalSingleInstance(const QString &serverName, QObject *parent)
    : SingleInstance(parent)
    , m_serverName(serverName)
{
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSingleInstance::acceptConnections);
}

LocalSingleInstance::~LocalSingleInstance()
{
    // Sockets are children of the server, which outlives the other members; cut them loose first so
    // a hang-up during teardown cannot call back into a half-destroyed object.
    for (QLocalSocket *socket : m_buffers.keys())
        socket->disconnect(this);
    m_buffers.clear();
    m_server.close();
}

QByteArray LocalSingleInstance::encodeFrame(const QString &item, const QString &text)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << item << text;
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

bool LocalSingleInstance::otherInstanceRunning()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool answered = probe.waitForConnected(ConnectTimeoutMs);
    probe.abort();
    return answered;
}

bool LocalSingleInstance::send(const QStringList &messages)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;

    QByteArray out;
    for (const QString &message : messages)
        out += encodeFrame(QString::fromLatin1(ItemName), message);

    // Wait in a local event loop rather than waitForReadyRead(): the receiver may live in this
    // very thread (it does in tests) and must be able to run while we wait.
    qsizetype acks = 0;
    bool allAccepted = true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        const QByteArray answers = socket.readAll();
        for (char answer : answers) {
            ++acks;
            allAccepted = allAccepted && answer == Accepted;
        }
        if (acks >= messages.size())
            loop.quit();
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);

    socket.write(out);
    if (!messages.isEmpty()) {
        timeout.start(AckTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    socket.disconnectFromServer();
    return acks == messages.size() && allAccepted;
}

bool LocalSingleInstance::listen(QString *error)
{
    if (m_server.isListening())
        return true;
    // Ask first: on some systems listening on a name in use silently succeeds and would steal
    // the link from a live instance.
    if (otherInstanceRunning()) {
        if (error)
            *error = QStringLiteral("Another instance already serves %1").arg(m_serverName);
        return false;
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_serverName))
        return true;
    // Nobody answered, so whatever holds the name is left over from a run that crashed.
    QLocalServer::removeServer(m_serverName);
    if (m_server.listen(m_serverName))
        return true;
    if (error)
        *error = QStringLiteral("Cannot listen on %1: %2").arg(m_serverName, m_server.errorString());
    return false;
}

void LocalSingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Whatever arrived together with the hang-up still counts.
            readFrom(socket);
            forget(socket);
        });
        readFrom(socket);
    }
}

void LocalSingleInstance::readFrom(QLocalSocket *socket)
{
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    QByteArray &buffer = found.value();
    buffer += socket->readAll();

    QByteArray acks;
    bool broken = false;
    while (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length > MaxFrameBytes) {
            broken = true;
            break;
        }
        if (quint64(buffer.size()) < 4 + quint64(length))
            break;
        const QByteArray payload = buffer.mid(4, length);
        buffer.remove(0, 4 + qsizetype(length));

        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        QString item;
        QString text;
        in >> item >> text;
        const bool ok = in.status() == QDataStream::Ok && in.atEnd() && item == QLatin1String(ItemName);
        if (ok)
            m_pending.append(text);
        acks.append(ok ? Accepted : Rejected);
    }

    if (broken) {
        forget(socket);
    } else if (!acks.isEmpty() && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(acks);
        socket->flush();
    }
    deliverPending();
}

void LocalSingleInstance::forget(QLocalSocket *socket)
{
    if (m_buffers.remove(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalSingleInstance::deliverPending()
{
    // A receiver may pump events (the encryption passes do), which can bring in more messages;
    // the outer call keeps emitting them so the order stays the order sent.
    if (m_delivering)
        return;
    m_delivering = true;
    QPointer<LocalSingleInstance> self(this);
    while (!m_pending.isEmpty()) {
        const QString message = m_pending.takeFirst();
        Q_EMIT received(message);
        if (!self)
            return;
    }
    m_delivering = false;
}

} // namespace quillet::platform
