// The hotkey through the desktop portal, against a stand-in portal (tests/portal/FakePortal.cpp)
// on a private bus that this test starts, so nothing of the machine's own session is touched.
#include "platform/portal/PortalGlobalHotkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using quillet::platform::GlobalHotkey;
using quillet::platform::PortalGlobalHotkey;
using Registration = GlobalHotkey::Registration;

namespace {

constexpr int WaitMs = 5000;

// Only what the test asks for: no service files, so a name nobody owns is never started.
const char BusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class PortalGlobalHotkeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(BusConfig).arg(folder.path()).toUtf8());
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        ASSERT_TRUE(daemon.waitForStarted(WaitMs)) << "dbus-daemon is missing (scripts/deps.sh test)";
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, WaitMs));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        static int connections = 0;
        connectionName = QStringLiteral("portal-test-%1").arg(++connections);
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, connectionName));
        ASSERT_TRUE(bus->isConnected()) << address.toStdString();
    }

    void TearDown() override
    {
        hotkey.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(connectionName);
        for (QProcess *process : { &portal, &daemon }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(WaitMs);
            }
        }
    }

    void startPortal(const QString &mode)
    {
        portal.start(QStringLiteral(QUILLET_FAKE_PORTAL), { address, mode });
        ASSERT_TRUE(portal.waitForStarted(WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.canReadLine(); }, WaitMs))
            << portal.readAllStandardError().toStdString();
        ASSERT_EQ(portal.readLine().trimmed(), QByteArray("ready"));
    }

    PortalGlobalHotkey &makeHotkey()
    {
        hotkey = std::make_unique<PortalGlobalHotkey>(*bus);
        return *hotkey;
    }

    QDBusMessage control(const QString &method, const QList<QVariant> &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/control"), QStringLiteral("org.quillet.test.FakePortal"), method);
        call.setArguments(arguments);
        return bus->call(call, QDBus::Block, WaitMs);
    }

    // What the portal was asked, in order.
    QStringList portalLog() { return control(QStringLiteral("Log")).arguments().value(0).toStringList(); }

    // The desktop reports a press of shortcut `id` in `session` (empty: the last one created).
    // Activated goes out before the reply, on the connection the hotkey listens on, so once the
    // posted events have run it has been seen.
    void press(const QString &id, const QString &session = QString())
    {
        const QDBusMessage reply = control(QStringLiteral("Press"), { id, session });
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    bool logHas(const QString &prefix)
    {
        const QStringList log = portalLog();
        return std::any_of(
            log.cbegin(), log.cend(), [&](const QString &line) { return line.startsWith(prefix); });
    }

    QTemporaryDir folder;
    QProcess daemon;
    QProcess portal;
    QString address;
    QString connectionName;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<PortalGlobalHotkey> hotkey;
};

} // namespace

TEST_F(PortalGlobalHotkeyTest, TheBoundShortcutComesBackAsSuperPlusTheKeyAndNothingElseDoes)
{
    startPortal(QStringLiteral("grant"));
    PortalGlobalHotkey &key = makeHotkey();
    QSignalSpy activated(&key, &GlobalHotkey::activated);
    QSignalSpy refused(&key, &GlobalHotkey::refused);

    EXPECT_EQ(key.registerHotkey(95, QChar('N')), Registration::Registered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return key.isBound(); }, WaitMs))
        << portalLog().join('\n').toStdString();
    const QStringList log = portalLog();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(
        log.at(0).startsWith(QStringLiteral("CreateSession /org/freedesktop/portal/desktop/request/")));
    // One shortcut, offered as Super+N, in the session the portal created.
    EXPECT_TRUE(
        log.at(1).startsWith(QStringLiteral("BindShortcuts /org/freedesktop/portal/desktop/session/")));
    EXPECT_TRUE(log.at(1).endsWith(QStringLiteral(" bring-up-editor=LOGO+n/Bring up the Quillet editor")))
        << log.at(1).toStdString();

    press(QStringLiteral("bring-up-editor"));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0), (QList<QVariant> { 95, 8, int('N') }));

    // Another shortcut id, or another session's press, is not ours.
    press(QStringLiteral("something-else"));
    press(QStringLiteral("bring-up-editor"),
        QStringLiteral("/org/freedesktop/portal/desktop/session/other/s1"));
    EXPECT_EQ(activated.size(), 1);
    EXPECT_TRUE(refused.isEmpty());

    // Letting go closes the session, and presses stop arriving.
    key.unregisterHotkey(95);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return logHas(QStringLiteral("Close /org/freedesktop/portal/desktop/session/")); }, WaitMs));
    press(QStringLiteral("bring-up-editor"));
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(PortalGlobalHotkeyTest, ADigitIsOfferedByItsOwnName)
{
    startPortal(QStringLiteral("grant"));
    PortalGlobalHotkey &key = makeHotkey();
    QSignalSpy activated(&key, &GlobalHotkey::activated);
    EXPECT_EQ(key.registerHotkey(95, QChar('5')), Registration::Registered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return key.isBound(); }, WaitMs));
    EXPECT_TRUE(portalLog().value(1).contains(QStringLiteral(" bring-up-editor=LOGO+5/")));
    press(QStringLiteral("bring-up-editor"));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0), (QList<QVariant> { 95, 8, int('5') }));
}

TEST_F(PortalGlobalHotkeyTest, ADesktopThatSaysNoLaterIsARefusalAndLeavesNoSessionOpen)
{
    struct Case
    {
        const char *mode;
        bool sessionMade; // whether a session existed that must be closed again
    };
    const Case cases[] = {
        { "deny-session", false },
        { "deny-bind", true },
        { "drop-shortcut", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        startPortal(QString::fromLatin1(c.mode));
        PortalGlobalHotkey &key = makeHotkey();
        QSignalSpy activated(&key, &GlobalHotkey::activated);
        QSignalSpy refused(&key, &GlobalHotkey::refused);

        // The portal is there, so the answer at once is yes; the desktop's no comes later.
        EXPECT_EQ(key.registerHotkey(95, QChar('N')), Registration::Registered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, WaitMs))
            << portalLog().join('\n').toStdString();
        EXPECT_EQ(refused.size(), 1);
        EXPECT_EQ(refused.at(0).at(0).toInt(), 95);
        EXPECT_FALSE(key.isBound());
        if (c.sessionMade) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return logHas(QStringLiteral("Close ")); }, WaitMs));
        } else {
            EXPECT_FALSE(logHas(QStringLiteral("Close ")));
        }

        press(QStringLiteral("bring-up-editor"));
        EXPECT_TRUE(activated.isEmpty());
        // Letting go of a refused key asks nothing more of the desktop.
        const qsizetype asked = portalLog().size();
        key.unregisterHotkey(95);
        EXPECT_EQ(portalLog().size(), asked);
        EXPECT_EQ(refused.size(), 1);

        hotkey.reset();
        portal.kill();
        portal.waitForFinished(WaitMs);
    }
}

TEST_F(PortalGlobalHotkeyTest, WithoutTheServiceTheAnswerIsNotPossibleAtOnce)
{
    // No portal at all, and a portal whose desktop offers no global shortcuts (wlroots).
    for (const QString &mode : { QString(), QStringLiteral("no-shortcuts") }) {
        SCOPED_TRACE(mode.toStdString());
        if (!mode.isEmpty())
            startPortal(mode);
        PortalGlobalHotkey &key = makeHotkey();
        QSignalSpy refused(&key, &GlobalHotkey::refused);
        EXPECT_EQ(key.registerHotkey(95, QChar('N')), Registration::NotPossible);
        EXPECT_FALSE(key.isBound());
        if (!mode.isEmpty()) {
            EXPECT_TRUE(portalLog().isEmpty()) << portalLog().join('\n').toStdString();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(refused.isEmpty()); // told once, by the answer itself
    }
}

TEST(PortalGlobalHotkey, WithoutABusTheAnswerIsNotPossible)
{
    PortalGlobalHotkey key(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_EQ(key.registerHotkey(95, QChar('N')), Registration::NotPossible);
}
