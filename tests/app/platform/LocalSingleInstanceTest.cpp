// The hand-over link between two instances, both ends in this process on a private socket path.
#include "platform/LocalSingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

// Failures print the text, not its UTF-16 bytes; global, beside QString, so GoogleTest finds it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using quillet::platform::LocalSingleInstance;

namespace {

// What a second start of the program hands over.
const QStringList Launch = { QStringLiteral("aa"), QStringLiteral("/quit") };

class LocalSingleInstanceTest : public ::testing::Test
{
protected:
    QString linkName() const { return m_dir.filePath(QStringLiteral("link")); }

    QTemporaryDir m_dir;
};

// Collects what an instance hands out, and waits for it: received() comes from the event queue.
class Receiver
{
public:
    explicit Receiver(LocalSingleInstance &instance)
    {
        QObject::connect(&instance, &LocalSingleInstance::received, &m_context,
            [this](const QString &message) { m_messages.append(message); });
    }

    // A fresh launch sends `messages`; true when they all arrive, in order, after what came before.
    ::testing::AssertionResult handsOver(const QString &name, const QStringList &messages)
    {
        const qsizetype before = m_messages.size();
        if (!LocalSingleInstance(name).send(messages))
            return ::testing::AssertionFailure() << "send() failed";
        const bool arrived = QTest::qWaitFor([&] { return m_messages.size() >= before + messages.size(); });
        if (!arrived || m_messages.mid(before) != messages)
            return ::testing::AssertionFailure()
                << "received " << m_messages.mid(before).join(QLatin1Char('|')).toStdString();
        return ::testing::AssertionSuccess();
    }

    const QStringList &messages() const { return m_messages; }

private:
    QObject m_context;
    QStringList m_messages;
};

// Sees every event the application dispatches, to tell where the instance emits received() from.
class DeliveryWatch : public QObject
{
public:
    explicit DeliveryWatch(const QObject &instance)
        : m_instance(&instance)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DeliveryWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The queued call to the instance being handled right now, counted from 1; 0 when the event
    // being handled is anything else, such as a socket's notification.
    int queuedCall() const { return m_inQueuedCall ? m_queuedCalls : 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_inQueuedCall = watched == m_instance && event->type() == QEvent::MetaCall;
        m_queuedCalls += m_inQueuedCall ? 1 : 0;
        return false;
    }

private:
    const QObject *m_instance;
    bool m_inQueuedCall = false;
    int m_queuedCalls = 0;
};

TEST_F(LocalSingleInstanceTest, HandsMessagesOverInOrder)
{
    LocalSingleInstance running(linkName());
    LocalSingleInstance second(linkName());
    EXPECT_FALSE(second.otherInstanceRunning());
    EXPECT_FALSE(second.send({ QStringLiteral("aa") }));

    QString error;
    ASSERT_TRUE(running.listen(&error)) << error.toStdString();
    Receiver receiver(running);

    ASSERT_TRUE(second.otherInstanceRunning());
    DeliveryWatch watch(running);
    QList<int> calls;
    QObject::connect(&running, &LocalSingleInstance::received, [&] { calls.append(watch.queuedCall()); });
    EXPECT_TRUE(receiver.handsOver(linkName(), Launch));
    // Out of the event queue, not out of a socket's notification, and both in the same pass, so the
    // receiver handles a launch as one.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_GT(calls.at(0), 0);
    EXPECT_EQ(calls.at(1), calls.at(0));
    EXPECT_TRUE(receiver.handsOver(
        linkName(), { QStringLiteral("aa"), QString(), QStringLiteral("C:\\Notes\\ä€ \"x y\"") }));
}

TEST_F(LocalSingleInstanceTest, SecondListenerIsRefusedWhileTheFirstAnswers)
{
    LocalSingleInstance running(linkName());
    ASSERT_TRUE(running.listen());
    LocalSingleInstance intruder(linkName());
    QString error;
    EXPECT_FALSE(intruder.listen(&error));
    EXPECT_FALSE(error.isEmpty());
    // And the first one still receives.
    QSignalSpy spy(&running, &LocalSingleInstance::received);
    EXPECT_TRUE(LocalSingleInstance(linkName()).send({ QStringLiteral("aa") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }));
}

TEST_F(LocalSingleInstanceTest, AReceiverMayRunAnEventLoopWhileTheSenderHangsUp)
{
    LocalSingleInstance running(linkName());
    ASSERT_TRUE(running.listen());
    QLocalSocket launch;
    QStringList log;
    DeliveryWatch watch(running);
    int queuedCall = 0;
    QObject::connect(&running, &LocalSingleInstance::received, [&](const QString &message) {
        log.append(QStringLiteral("enter ") + message);
        if (message == QLatin1String("aa")) {
            queuedCall = watch.queuedCall();
            // As a password dialog's exec() does: an event loop of its own, during which the launch
            // sends its next message and hangs up, and the instance lets go of the connection.
            launch.write(LocalSingleInstance::encodeFrame(QStringLiteral("Text1"), Launch.at(1)));
            launch.flush();
            launch.abort();
            QEventLoop dialog;
            QTimer::singleShot(200, &dialog, &QEventLoop::quit);
            dialog.exec();
        }
        log.append(QStringLiteral("leave ") + message);
    });

    launch.connectToServer(linkName());
    ASSERT_TRUE(launch.waitForConnected(1000));
    // Once a refused frame is answered, the instance has taken the connection, so what follows comes
    // in through the socket's own readyRead.
    launch.write(LocalSingleInstance::encodeFrame(QStringLiteral("Text2"), QStringLiteral("x")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launch.bytesAvailable() > 0; }));
    launch.write(LocalSingleInstance::encodeFrame(QStringLiteral("Text1"), Launch.at(0)));
    launch.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; })) << log.join(QLatin1Char('|')).toStdString();
    // "/quit" waits for the receiver to finish with "aa", even though it arrived meanwhile.
    EXPECT_EQ(log,
        QStringList({ QStringLiteral("enter aa"), QStringLiteral("leave aa"), QStringLiteral("enter /quit"),
            QStringLiteral("leave /quit") }));
    // Emitted from inside the socket's readyRead, the receiver's event loop would have deleted the
    // socket under Qt's feet.
    EXPECT_GT(queuedCall, 0);

    QObject::disconnect(&running, &LocalSingleInstance::received, nullptr, nullptr);
    Receiver receiver(running);
    EXPECT_TRUE(receiver.handsOver(linkName(), Launch));
}

struct BadFrame
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const BadFrame &frame, std::ostream *os)
{
    *os << frame.name;
}

QByteArray lengthPrefixed(const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

class BadFrameTest : public ::testing::TestWithParam<BadFrame>
{ };

TEST_P(BadFrameTest, IsRefusedNotDeliveredAndTheLinkKeepsWorking)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("link"));
    LocalSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    Receiver receiver(running);

    QLocalSocket raw;
    raw.connectToServer(name);
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(GetParam().bytes);
    raw.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.bytesAvailable() > 0; }));
    EXPECT_EQ(raw.readAll(), QByteArray(1, '\0'));

    // Had the bad frame been taken, it would come out first.
    EXPECT_TRUE(receiver.handsOver(name, { QStringLiteral("aa") }));
    EXPECT_EQ(receiver.messages(), QStringList { QStringLiteral("aa") });
}

QByteArray truncatedString()
{
    // Claims a 1000-character string but carries two bytes of it.
    QByteArray payload;
    payload.append(QByteArray::fromHex("000007d0"));
    payload.append("ab");
    return lengthPrefixed(payload);
}

QString testName(const char *name)
{
    QString text = QString::fromLatin1(name);
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    text.remove(QLatin1Char('\''));
    return text;
}

INSTANTIATE_TEST_SUITE_P(LocalSingleInstance, BadFrameTest,
    ::testing::Values(BadFrame { "wrong item",
                          LocalSingleInstance::encodeFrame(QStringLiteral("Text2"), QStringLiteral("aa")) },
        BadFrame { "truncated string", truncatedString() },
        BadFrame { "frame inside a frame",
            lengthPrefixed(LocalSingleInstance::encodeFrame(QStringLiteral("Text1"), "aa")) }),
    [](const auto &info) { return testName(info.param.name).toStdString(); });

#ifdef Q_OS_UNIX

TEST_F(LocalSingleInstanceTest, StaleSocketFromACrashedRunIsReplaced)
{
    // A socket file nobody listens on any more, as a killed instance leaves it.
    const QByteArray path = QFile::encodeName(linkName());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(linkName()));

    LocalSingleInstance second(linkName());
    EXPECT_FALSE(second.otherInstanceRunning());

    LocalSingleInstance running(linkName());
    QString error;
    ASSERT_TRUE(running.listen(&error)) << error.toStdString();
    Receiver receiver(running);
    EXPECT_TRUE(receiver.handsOver(linkName(), { QStringLiteral("aa") }));
}

TEST_F(LocalSingleInstanceTest, AServerOfAnotherUserIsNotOurs)
{
    LocalSingleInstance running(linkName());
    ASSERT_TRUE(running.listen());
    Receiver receiver(running);

    // This launch sees the server through the eyes of a user it does not run as.
    LocalSingleInstance stranger(linkName());
    stranger.setExpectedPeerUid(uint(::getuid()) + 1);
    EXPECT_FALSE(stranger.otherInstanceRunning());
    EXPECT_FALSE(stranger.send({ QStringLiteral("secret") }));

    // Had a byte of it been written, "secret" would come out before these.
    EXPECT_TRUE(receiver.handsOver(linkName(), Launch));
    EXPECT_EQ(receiver.messages(), Launch);
}

// A client in raw POSIX calls, so a test can hold hundreds without Qt objects of its own, and
// can connect without blocking the thread the instance runs in.
class RawClient
{
public:
    RawClient() = default;
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTo(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd < 0 || ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK) != 0)
            return false;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        const QDeadlineTimer deadline(10000);
        while (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            // The listen backlog is full: let the instance accept some.
            if (errno != EAGAIN || deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    void write(const QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            (void)::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    // True once the instance has hung up; what it answered before is kept in answers().
    bool hungUp()
    {
        while (!m_hungUp) {
            char buffer[256];
            const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0)
                m_answers.append(buffer, qsizetype(got));
            else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                m_hungUp = true;
            else
                break;
        }
        return m_hungUp;
    }

    QByteArray answers() const { return m_answers; }

private:
    int m_fd = -1;
    bool m_hungUp = false;
    QByteArray m_answers;
};

using RawClients = std::vector<std::unique_ptr<RawClient>>;

qsizetype stillOpen(RawClients &clients)
{
    return std::count_if(clients.begin(), clients.end(), [](auto &client) { return !client->hungUp(); });
}

// So many clients need descriptors: the test's own limit must not be what runs out.
int clientsWeCanHold(int wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const rlim_t needed = rlim_t(wanted) + 512;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return int(std::min<rlim_t>(rlim_t(wanted), limit.rlim_cur > 512 ? limit.rlim_cur - 512 : 0));
}

struct Hostile
{
    const char *name;
    int connections; // opened at once and held until the instance hangs up
    QByteArray bytes; // what each of them writes
    bool anotherUser; // the instance takes them for clients of another user
};

void PrintTo(const Hostile &hostile, std::ostream *os)
{
    *os << hostile.name;
}

class HostileClientTest : public ::testing::TestWithParam<Hostile>
{ };

TEST_P(HostileClientTest, GetsNoAnswerAndTheInstanceKeepsServingLaunches)
{
    const Hostile &hostile = GetParam();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("link"));
    LocalSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    Receiver receiver(running);

    const int count = clientsWeCanHold(hostile.connections);
    if (hostile.connections > LocalSingleInstance::MaxConnections)
        ASSERT_GT(count, 4 * LocalSingleInstance::MaxConnections);
    else
        ASSERT_EQ(count, hostile.connections);
    if (hostile.anotherUser)
        running.setExpectedPeerUid(uint(::getuid()) + 1);
    RawClients clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(clients.back()->connectTo(name)) << "client " << i << ": " << std::strerror(errno);
        clients.back()->write(hostile.bytes);
    }
    if (hostile.anotherUser) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return stillOpen(clients) == 0; }));
        running.setExpectedPeerUid(uint(::getuid()));
    }

    // Once the instance has caught up (here it shares our thread; a real launch is another process
    // and need not wait), only the first connections it accepted are still open: every one beyond
    // its share was closed as it came in, not by the deadline, which would have taken the oldest first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillOpen(clients) <= LocalSingleInstance::MaxConnections; }));
    for (int i = LocalSingleInstance::MaxConnections; i < count; ++i)
        ASSERT_TRUE(clients[size_t(i)]->hungUp()) << "client " << i << " of " << count;

    // A launch gets through while the hostile clients still hold on (if they hold every place, it is
    // turned away and tries again until the deadline frees one).
    EXPECT_TRUE(receiver.handsOver(name, Launch));

    // Those it kept are hung up on before long, and none was ever answered.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stillOpen(clients) == 0; }, 4 * LocalSingleInstance::ConnectionDeadlineMs));
    for (auto &client : clients)
        EXPECT_EQ(client->answers(), QByteArray());
    EXPECT_TRUE(receiver.handsOver(name, Launch));
    EXPECT_EQ(receiver.messages(), Launch + Launch);
}

QByteArray incompleteFrame()
{
    // Announces 100 bytes and sends 10 of them.
    return QByteArray::fromHex("00000064") + QByteArray(10, 'x');
}

INSTANTIATE_TEST_SUITE_P(LocalSingleInstance, HostileClientTest,
    ::testing::Values(
        Hostile { "oversized frame", 1, QByteArray::fromHex("7fffffff") + QByteArray(64, 'x'), false },
        Hostile { "garbage", 1, QByteArrayLiteral("GET / HTTP/1.1\r\nHost: quillet\r\n\r\n"), false },
        Hostile { "frame never completed", 1, incompleteFrame(), false },
        Hostile { "connection that never says a word", 1, QByteArray(), false },
        Hostile { "hundreds of connections at once", 1500, QByteArray(), false },
        Hostile { "another user", 3,
            LocalSingleInstance::encodeFrame(QStringLiteral("Text1"), QStringLiteral("aa")), true }),
    [](const auto &info) { return testName(info.param.name).toStdString(); });

// Sets the soft descriptor limit for the lifetime of the object.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_ok = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved {};
    bool m_ok = false;
};

struct LostServer
{
    const char *name;
    std::function<void(const QString &link)> cut;
};

void PrintTo(const LostServer &lost, std::ostream *os)
{
    *os << lost.name;
}

class LostServerTest : public ::testing::TestWithParam<LostServer>
{ };

TEST_P(LostServerTest, TheInstanceListensAgain)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("link"));
    LocalSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    Receiver receiver(running);

    GetParam().cut(name);
    ASSERT_FALSE(QFileInfo::exists(name)) << "the link is still there; nothing was cut";

    // A later launch must find this instance rather than start a second one.
    LocalSingleInstance launch(name);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return launch.otherInstanceRunning(); }, 3 * LocalSingleInstance::WatchdogIntervalMs));
    EXPECT_TRUE(receiver.handsOver(name, Launch));
}

void acceptFailsForWantOfDescriptors(const QString &link)
{
    RawClient client;
    ASSERT_TRUE(client.connectTo(link));
    // The lowest free descriptor is the one accept() would get; a limit at it makes accept() fail
    // with EMFILE, and Qt closes the server and removes its socket file.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    DescriptorLimit limit { rlim_t(lowestFree) };
    ASSERT_TRUE(limit.ok());
    // The caller checks the outcome.
    (void)QTest::qWaitFor([&] { return !QFileInfo::exists(link); }, 2000);
}

void socketFileRemoved(const QString &link)
{
    ASSERT_TRUE(QFile::remove(link));
}

INSTANTIATE_TEST_SUITE_P(LocalSingleInstance, LostServerTest,
    ::testing::Values(LostServer { "accept fails for want of descriptors", acceptFailsForWantOfDescriptors },
        LostServer { "socket file removed", socketFileRemoved }),
    [](const auto &info) { return testName(info.param.name).toStdString(); });

// Where the link's socket ends up, given a runtime folder, a temporary folder and a cache folder the
// test arranges under one scratch folder.
enum class Chosen { Runtime, Temp, Cache, Nothing };

struct Folders
{
    const char *name;
    QString runtime; // the runtime folder, relative to the scratch folder
    std::function<bool(const QString &root)> arrange;
    Chosen expected;
    bool needsRoot = false; // only root can hand a folder to another user
};

void PrintTo(const Folders &folders, std::ostream *os)
{
    *os << folders.name;
}

bool makeFolder(const QString &path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString ownTempFolder(const QString &root)
{
    return root + QStringLiteral("/tmp/quillet-") + QString::number(::getuid());
}

QString cacheFolder(const QString &root)
{
    return root + QStringLiteral("/home/.cache/quillet-runtime");
}

// Fine as a folder, but with the link's file name in it the path overflows sockaddr_un.sun_path.
QString longRuntime()
{
    return QStringLiteral("run/") + QString(100, QLatin1Char('r'));
}

class RuntimeFolderTest : public ::testing::TestWithParam<Folders>
{ };

TEST_P(RuntimeFolderTest, TheLinkLivesInAFolderOfOurOwn)
{
    const Folders &folders = GetParam();
    if (folders.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder another user's";
    QTemporaryDir scratch;
    const QString root = scratch.path();
    ASSERT_TRUE(makeFolder(root + QStringLiteral("/tmp"), 01777));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home/.cache")));
    ASSERT_TRUE(folders.arrange(root));

    const QString runtime = root + QLatin1Char('/') + folders.runtime;
    const QString name = LocalSingleInstance::defaultServerName(
        runtime, root + QStringLiteral("/tmp"), root + QStringLiteral("/home/.cache"));
    const QString expected[] = { runtime, ownTempFolder(root), cacheFolder(root), QString() };
    if (folders.expected == Chosen::Nothing) {
        EXPECT_EQ(name, QString());
        return;
    }
    const QString folder = QFileInfo(name).path();
    EXPECT_EQ(folder, expected[int(folders.expected)]);

    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // And it serves as the link: the path fits a socket address.
    LocalSingleInstance running(name);
    QString error;
    ASSERT_TRUE(running.listen(&error)) << error.toStdString();
    EXPECT_TRUE(LocalSingleInstance(name).otherInstanceRunning());
}

INSTANTIATE_TEST_SUITE_P(LocalSingleInstance, RuntimeFolderTest,
    ::testing::Values(
        Folders { "private runtime folder", QStringLiteral("run"),
            [](const QString &root) { return makeFolder(root + "/run", 0700); }, Chosen::Runtime },
        Folders {
            "no runtime folder", QStringLiteral("run"), [](const QString &) { return true; }, Chosen::Temp },
        Folders { "runtime folder open to others", QStringLiteral("run"),
            [](const QString &root) { return makeFolder(root + "/run", 0755); }, Chosen::Temp },
        Folders { "runtime folder is a symlink", QStringLiteral("run"),
            [](const QString &root) {
                return makeFolder(root + "/elsewhere", 0700)
                    && QFile::link(root + "/elsewhere", root + "/run");
            },
            Chosen::Temp },
        Folders { "runtime path too long for a socket address", longRuntime(),
            [](const QString &root) { return makeFolder(root + '/' + longRuntime(), 0700); }, Chosen::Temp },
        Folders { "temporary folder of ours but open to all", QStringLiteral("run"),
            [](const QString &root) { return makeFolder(ownTempFolder(root), 0777); }, Chosen::Temp },
        Folders { "temporary folder is a symlink", QStringLiteral("run"),
            [](const QString &root) {
                return makeFolder(root + "/elsewhere", 0700)
                    && QFile::link(root + "/elsewhere", ownTempFolder(root));
            },
            Chosen::Cache },
        Folders { "temporary folder is a file", QStringLiteral("run"),
            [](const QString &root) { return makeFile(ownTempFolder(root)); }, Chosen::Cache },
        Folders { "temporary folder taken by another user", QStringLiteral("run"),
            [](const QString &root) {
                return makeFolder(ownTempFolder(root), 0700)
                    && ::chown(QFile::encodeName(ownTempFolder(root)).constData(), ::getuid() + 1, ::getgid())
                    == 0;
            },
            Chosen::Cache, true },
        Folders { "no folder of our own anywhere", QStringLiteral("run"),
            [](const QString &root) { return makeFile(ownTempFolder(root)) && makeFile(cacheFolder(root)); },
            Chosen::Nothing }),
    [](const auto &info) { return testName(info.param.name).toStdString(); });

#endif

} // namespace
