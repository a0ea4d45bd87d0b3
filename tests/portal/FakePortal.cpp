// A stand-in for the desktop portal's GlobalShortcuts service, for tests on a private bus. It
// answers as the published interface says: every call returns a request object's path at once and
// the outcome follows as that request's Response signal, sent to the caller alone.
//
// Usage: fake_portal <bus address> <mode>
//   grant           sessions are created and the shortcut is bound
//   deny-session    the desktop cannot create a session (Response 2)
//   deny-bind       the user says no to the shortcut (Response 1)
//   drop-shortcut   binding answers success without the shortcut asked for
//   no-shortcuts    a portal whose desktop offers no global shortcuts: the name, not the service
// Tests drive it through org.quillet.test.FakePortal at /control: Log() lists what was asked of it,
// Press(id, session) sends Activated for a shortcut id in a session (empty: the last session).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace {

struct Shortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Shortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Shortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class FakePortal : public QDBusVirtualObject
{
public:
    FakePortal(const QDBusConnection &bus, QString mode)
        : m_bus(bus)
        , m_mode(std::move(mode))
    { }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        const bool offered = m_mode != QLatin1String("no-shortcuts");
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")
            && member == QLatin1String("Get")) {
            if (offered && message.path() == PortalPath && args.value(0).toString() == ShortcutsInterface
                && args.value(1).toString() == QLatin1String("version"))
                return reply(message, { QVariant::fromValue(QDBusVariant(uint(1))) });
            return error(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"));
        }
        if (message.interface() == ShortcutsInterface && offered && message.path() == PortalPath)
            return shortcutsCall(message, member, args);
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session")
            && member == QLatin1String("Close")) {
            m_log << QStringLiteral("Close ") + message.path();
            return reply(message, {});
        }
        if (message.interface() == QLatin1String("org.quillet.test.FakePortal")
            && message.path() == QLatin1String("/control")) {
            if (member == QLatin1String("Log"))
                return reply(message, { m_log });
            if (member == QLatin1String("Press")) {
                QString session
                    = args.value(1).toString().isEmpty() ? m_lastSession : args.value(1).toString();
                if (session.isEmpty())
                    session = QStringLiteral("/"); // no session was ever made: a press in none
                QDBusMessage activated = QDBusMessage::createTargetedSignal(
                    m_client, PortalPath, ShortcutsInterface, QStringLiteral("Activated"));
                activated << QVariant::fromValue(QDBusObjectPath(session)) << args.value(0).toString()
                          << quint64(QDateTime::currentMSecsSinceEpoch()) << QVariantMap();
                m_bus.send(activated);
                return reply(message, {});
            }
        }
        return error(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    }

private:
    bool shortcutsCall(const QDBusMessage &message, const QString &member, const QList<QVariant> &args)
    {
        m_client = message.service();
        QString sender = m_client;
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
        const QString request = PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/')
            + options.value("handle_token").toString();
        if (member == QLatin1String("CreateSession") && args.size() == 1) {
            const QString session = PortalPath + QStringLiteral("/session/") + sender + QLatin1Char('/')
                + options.value("session_handle_token").toString();
            m_log << QStringLiteral("CreateSession ") + request;
            reply(message, { QVariant::fromValue(QDBusObjectPath(request)) });
            if (m_mode == QLatin1String("deny-session")) {
                respond(request, 2, {});
            } else {
                m_lastSession = session;
                // The interface sends the session handle as a string.
                respond(request, 0, { { QStringLiteral("session_handle"), session } });
            }
            return true;
        }
        if (member == QLatin1String("BindShortcuts") && args.size() == 4) {
            const QString session = qdbus_cast<QDBusObjectPath>(args.at(0)).path();
            const auto shortcuts = qdbus_cast<QList<Shortcut>>(args.at(1));
            QStringList asked;
            for (const Shortcut &s : shortcuts)
                asked << s.id + QLatin1Char('=') + s.properties.value("preferred_trigger").toString()
                        + QLatin1Char('/') + s.properties.value("description").toString();
            m_log << QStringLiteral("BindShortcuts %1 %2").arg(session, asked.join(QLatin1Char(',')));
            reply(message, { QVariant::fromValue(QDBusObjectPath(request)) });
            if (m_mode == QLatin1String("deny-bind")) {
                respond(request, 1, {});
            } else {
                QList<Shortcut> bound;
                if (m_mode != QLatin1String("drop-shortcut")) {
                    for (Shortcut s : shortcuts) {
                        s.properties = { { QStringLiteral("description"), s.properties.value("description") },
                            { QStringLiteral("trigger_description"), QStringLiteral("Meta+N") } };
                        bound << s;
                    }
                }
                respond(request, 0, { { QStringLiteral("shortcuts"), QVariant::fromValue(bound) } });
            }
            return true;
        }
        return error(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }

    // The outcome comes after the call's reply, as from a portal that first asks its user.
    void respond(const QString &request, uint response, const QVariantMap &results)
    {
        QTimer::singleShot(20, [bus = m_bus, client = m_client, request, response, results]() mutable {
            QDBusMessage signal = QDBusMessage::createTargetedSignal(client, request,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
    }

    bool reply(const QDBusMessage &message, const QList<QVariant> &values)
    {
        return m_bus.send(message.createReply(values));
    }

    bool error(const QDBusMessage &message, const QString &name)
    {
        return m_bus.send(message.createErrorReply(name, QStringLiteral("not offered by this stand-in")));
    }

    QDBusConnection m_bus;
    QString m_mode;
    QString m_client;
    QString m_lastSession;
    QStringList m_log;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_portal <bus address> <mode>\n");
        return 2;
    }
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QDBusConnection bus
        = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("portal"));
    FakePortal portal(bus, QString::fromLocal8Bit(argv[2]));
    if (!bus.isConnected()
        || !bus.registerVirtualObject(QStringLiteral("/"), &portal, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: cannot serve on %s\n", argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
