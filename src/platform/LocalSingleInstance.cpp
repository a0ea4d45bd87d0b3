// The single-instance link over a per-user local socket.
#include "platform/LocalSingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quillet::platform {

namespace {

constexpr int ConnectTimeoutMs = 500;
// Long enough for a busy running instance (it may be deep in an encryption pass that only
// pumps events between blocks) to read both messages and answer, and for a sender turned away
// while every connection is taken to get its turn once the instance hangs up on stragglers.
constexpr int AckTimeoutMs = 5000;
constexpr int RetryPauseMs = 50;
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

QString linkFileName()
{
    return QStringLiteral("Quillet-quilletTopic-") + userTag();
}

uint ownUid()
{
#ifdef Q_OS_UNIX
    return uint(::getuid());
#else
    return 0;
#endif
}

#ifdef Q_OS_UNIX
bool fitsSocketAddress(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// A folder only we can enter: a real directory (a symlink could be swapped for one to anywhere),
// owned by us, closed to group and others. One we made ourselves may be tightened; one the system
// hands us is taken as it is or not at all.
bool isPrivateFolder(const QString &path, bool mayTighten)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0777) == 0700)
        return true;
    // Nobody else can rename a folder of ours out of a sticky /tmp or our own home, so the folder
    // we just looked at is still the one we change.
    return mayTighten && ::chmod(encoded.constData(), 0700) == 0;
}

// Makes the folder (mode 0700) unless it is there, then checks it whatever it turned out to be.
bool makePrivateFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path, true);
}

// The user id at the other end of a connected local socket, or -1 when the system won't say.
qint64 peerUid(qintptr descriptor)
{
    if (descriptor < 0)
        return -1;
#ifdef Q_OS_LINUX
    ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return qint64(credentials.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(descriptor), &uid, &gid) != 0)
        return -1;
    return qint64(uid);
#endif
}
#endif

} // namespace

QString LocalSingleInstance::defaultServerName()
{
#ifdef Q_OS_UNIX
    // /tmp literally, not $TMPDIR: every launch of this user must arrive at the same name.
    return defaultServerName(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
#else
    return defaultServerName(QString(), QString(), QString());
#endif
}

QString LocalSingleInstance::defaultServerName(
    const QString &runtimeDir, const QString &tempDir, const QString &cacheDir)
{
    const QString name = linkFileName();
#ifdef Q_OS_UNIX
    // Whoever can write to the link's folder can put a socket of their own in our place, so a
    // shared folder is never used: no link at all is better than one another user can answer.
    if (QDir::isAbsolutePath(runtimeDir)) {
        const QString path = QDir(runtimeDir).filePath(name);
        if (fitsSocketAddress(path) && isPrivateFolder(runtimeDir, false))
            return path;
    }
    if (QDir::isAbsolutePath(tempDir)) {
        const QString folder = QDir(tempDir).filePath(QStringLiteral("quillet-") + userTag());
        const QString path = QDir(folder).filePath(name);
        if (fitsSocketAddress(path) && makePrivateFolder(folder))
            return path;
    }
    // Someone else got to /tmp/quillet-<uid> first: our home is ours alone.
    if (QDir::isAbsolutePath(cacheDir)) {
        const QString folder = QDir(cacheDir).filePath(QStringLiteral("quillet-runtime"));
        const QString path = QDir(folder).filePath(name);
        if (fitsSocketAddress(path) && QDir().mkpath(cacheDir) && makePrivateFolder(folder))
            return path;
    }
    return QString();
#else
    // A named pipe lives in the system's own namespace; UserAccessOption restricts it to us.
    Q_UNUSED(runtimeDir);
    Q_UNUSED(tempDir);
    Q_UNUSED(cacheDir);
    return name;
#endif
}

LocalSingleInstance::LocalSingleInstance(QObject *parent)
    : LocalSingleInstance(defaultServerName(), parent)
{ }

LocalSingleInstance::LocalSingleInstance(const QString &serverName, QObject *parent)
    : SingleInstance(parent)
    , m_serverName(serverName)
    , m_expectedPeerUid(ownUid())
{
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSingleInstance::acceptConnections);
    m_watchdog.setInterval(WatchdogIntervalMs);
    connect(&m_watchdog, &QTimer::timeout, this, &LocalSingleInstance::keepListening);
}

LocalSingleInstance::~LocalSingleInstance()
{
    m_watchdog.stop();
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

bool LocalSingleInstance::peerIsOurs(const QLocalSocket &socket) const
{
#ifdef Q_OS_UNIX
    return peerUid(socket.socketDescriptor()) == qint64(m_expectedPeerUid);
#else
    // The pipe was created with UserAccessOption, which already keeps other users out.
    Q_UNUSED(socket);
    return true;
#endif
}

bool LocalSingleInstance::otherInstanceRunning()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    // A server of another user is not our instance, whatever name it sits on.
    const bool answered = probe.waitForConnected(ConnectTimeoutMs) && peerIsOurs(probe);
    probe.abort();
    return answered;
}

bool LocalSingleInstance::send(const QStringList &messages)
{
    QByteArray frames;
    for (const QString &message : messages) {
        const QByteArray frame = encodeFrame(QString::fromLatin1(ItemName), message);
        // The instance would hang up on it, and we would take that for a busy instance.
        if (quint64(frame.size()) - 4 > MaxFrameBytes)
            return false;
        frames += frame;
    }

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const Outcome outcome = sendOnce(frames, messages.size(), int(AckTimeoutMs - clock.elapsed()));
        if (outcome != Outcome::TurnedAway || clock.elapsed() + RetryPauseMs >= AckTimeoutMs)
            return outcome == Outcome::Delivered;
        // Every connection of the instance is taken (a burst of launches, or a stuck client it
        // will hang up on); ours gets its turn in a moment.
        QEventLoop pause;
        QTimer::singleShot(RetryPauseMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

LocalSingleInstance::Outcome LocalSingleInstance::sendOnce(
    const QByteArray &frames, qsizetype count, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return Outcome::NoInstance;
    // Not a byte to a server of another user: it would read the command line.
    if (!peerIsOurs(socket)) {
        socket.abort();
        return Outcome::NoInstance;
    }
    if (count == 0) {
        socket.disconnectFromServer();
        return Outcome::Delivered;
    }

    // Wait in a local event loop rather than waitForReadyRead(): the receiver may live in this
    // very thread (it does in tests) and must be able to run while we wait.
    qsizetype acks = 0;
    bool allAccepted = true;
    bool hungUp = false;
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
        if (acks >= count)
            loop.quit();
    });
    const auto hangUp = [&] {
        hungUp = true;
        loop.quit();
    };
    connect(&socket, &QLocalSocket::disconnected, &loop, hangUp);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, hangUp);

    socket.write(frames);
    // A quit() before exec() would be lost, and the hang-up may already have been seen.
    if (!hungUp && acks < count) {
        timeout.start(qMax(timeoutMs, 0));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Answers that came together with the hang-up.
    if (acks < count && socket.bytesAvailable() > 0) {
        for (char answer : socket.readAll()) {
            ++acks;
            allAccepted = allAccepted && answer == Accepted;
        }
    }
    socket.disconnectFromServer();
    if (acks >= count)
        return allAccepted ? Outcome::Delivered : Outcome::Refused;
    // Without a single answer nothing was taken, so trying again cannot deliver a message twice:
    // the instance acknowledges every frame it takes before it hangs up on anyone.
    return hungUp && acks == 0 ? Outcome::TurnedAway : Outcome::Refused;
}

bool LocalSingleInstance::listen(QString *error)
{
    if (m_server.isListening())
        return true;
    if (!listenNow(error))
        return false;
    // From now on the link must stay reachable for as long as we run.
    m_watchdog.start();
    return true;
}

bool LocalSingleInstance::listenNow(QString *error)
{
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
    // Nobody of ours answered, so whatever holds the name is left over from a run that crashed
    // (or belongs to someone who had no business in our folder).
    QLocalServer::removeServer(m_serverName);
    if (m_server.listen(m_serverName))
        return true;
    if (error)
        *error = QStringLiteral("Cannot listen on %1: %2").arg(m_serverName, m_server.errorString());
    return false;
}

void LocalSingleInstance::keepListening()
{
#ifdef Q_OS_UNIX
    // Our socket file gone (a cleaner swept the folder) leaves a server nobody can reach.
    if (m_server.isListening() && !QFileInfo::exists(m_server.fullServerName()))
        m_server.close();
#endif
    // Qt closes the server (and removes its socket file) when accept() fails, typically for want of
    // descriptors; a later launch would then find nobody and start a second instance.
    if (!m_server.isListening())
        listenNow(nullptr);
}

void LocalSingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // A surplus connection is closed at once, so its descriptor is back before the next accept.
        if (m_buffers.size() >= MaxConnections || !peerIsOurs(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Whatever arrived together with the hang-up still counts.
            readFrom(socket);
            forget(socket);
        });
        // The socket is the timer's context: once forgotten and deleted, its deadline goes with it.
        QTimer::singleShot(ConnectionDeadlineMs, socket, [this, socket] {
            readFrom(socket);
            forget(socket);
        });
        readFrom(socket);
    }
    if (!m_server.isListening())
        keepListening();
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

    // Answer what was taken even when the rest is garbage: a sender that sees no answer at all may
    // try again, and must not hand over the same message twice.
    if (!acks.isEmpty() && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(acks);
        socket->flush();
    }
    if (broken)
        forget(socket);
    scheduleDelivery();
}

void LocalSingleInstance::forget(QLocalSocket *socket)
{
    if (m_buffers.remove(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalSingleInstance::scheduleDelivery()
{
    if (m_pending.isEmpty() || m_deliveryQueued)
        return;
    // We may be inside a socket's readyRead or disconnected; a receiver that opens a dialog there
    // would let the socket be deleted under Qt's feet.
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(this, &LocalSingleInstance::deliverPending, Qt::QueuedConnection);
}

void LocalSingleInstance::deliverPending()
{
    m_deliveryQueued = false;
    // A receiver may pump events (a password dialog, an encryption pass), which can bring in more
    // messages; the outer pass keeps emitting them so the order stays the order sent.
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
