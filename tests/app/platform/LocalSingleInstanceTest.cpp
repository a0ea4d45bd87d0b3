// The hand-over link between two instances, both ends in this process on a private socket path.
#include "platform/LocalSingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using quillet::platform::LocalSingleInstance;

namespace {

class LocalSingleInstanceTest : public ::testing::Test
{
protected:
    QString linkName() const { return m_dir.filePath(QStringLiteral("link")); }

    QTemporaryDir m_dir;
};

TEST_F(LocalSingleInstanceTest, HandsMessagesOverInOrder)
{
    LocalSingleInstance running(linkName());
    LocalSingleInstance second(linkName());
    EXPECT_FALSE(second.otherInstanceRunning());
    EXPECT_FALSE(second.send({ QStringLiteral("aa") }));

    QString error;
    ASSERT_TRUE(running.listen(&error)) << error.toStdString();
    QStringList received;
    QObject::connect(
        &running, &LocalSingleInstance::received, [&](const QString &message) { received.append(message); });

    ASSERT_TRUE(second.otherInstanceRunning());
    const QStringList first = { QStringLiteral("aa"), QStringLiteral("/quit") };
    ASSERT_TRUE(second.send(first));
    // send() returns only once every message was acknowledged, so they are all here already.
    EXPECT_EQ(received, first);

    const QStringList more = { QStringLiteral("aa"), QString(), QStringLiteral("C:\\Notes\\ä€ \"x y\"") };
    ASSERT_TRUE(second.send(more));
    EXPECT_EQ(received, first + more);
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
    EXPECT_EQ(spy.count(), 1);
}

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
    QSignalSpy spy(&running, &LocalSingleInstance::received);
    EXPECT_TRUE(second.send({ QStringLiteral("aa") }));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("aa"));
}
#endif

struct BadFrame
{
    const char *name;
    QByteArray bytes;
    bool expectRejectAck; // the receiver answers "rejected"; otherwise it hangs up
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

TEST_P(BadFrameTest, IsNotDeliveredAndTheLinkKeepsWorking)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("link"));
    LocalSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(
        &running, &LocalSingleInstance::received, [&](const QString &message) { received.append(message); });

    QLocalSocket raw;
    raw.connectToServer(name);
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(GetParam().bytes);
    raw.flush();
    if (GetParam().expectRejectAck) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return raw.bytesAvailable() > 0; }));
        EXPECT_EQ(raw.readAll(), QByteArray(1, '\0'));
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_TRUE(received.isEmpty());

    EXPECT_TRUE(LocalSingleInstance(name).send({ QStringLiteral("aa") }));
    EXPECT_EQ(received, QStringList { QStringLiteral("aa") });
}

QByteArray truncatedString()
{
    // Claims a 1000-character string but carries two bytes of it.
    QByteArray payload;
    payload.append(QByteArray::fromHex("000007d0"));
    payload.append("ab");
    return lengthPrefixed(payload);
}

INSTANTIATE_TEST_SUITE_P(LocalSingleInstance, BadFrameTest,
    ::testing::Values(
        BadFrame { "wrong item",
            LocalSingleInstance::encodeFrame(QStringLiteral("Text2"), QStringLiteral("aa")), true },
        BadFrame { "truncated string", truncatedString(), true },
        BadFrame { "frame inside a frame",
            lengthPrefixed(LocalSingleInstance::encodeFrame(QStringLiteral("Text1"), "aa")), true },
        BadFrame { "oversized length", QByteArray::fromHex("7fffffff") + QByteArray(64, 'x'), false }),
    [](const auto &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace
