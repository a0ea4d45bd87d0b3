// The Super + character hotkey through the desktop portal's GlobalShortcuts service.
#include "platform/portal/PortalGlobalHotkey.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>

namespace quillet::platform::portal_wire {

// One entry of the portal's shortcut lists, a(sa{sv}) on the wire: an id the program picks and
// named properties ("description", "preferred_trigger" going out; "trigger_description" back).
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

} // namespace quillet::platform::portal_wire

Q_DECLARE_METATYPE(quillet::platform::portal_wire::Shortcut)

namespace quillet::platform {

namespace {

using portal_wire::Shortcut;

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString ObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString ShortcutId = QStringLiteral("bring-up-editor");

constexpr int SuperModifier = 8; // what activated() reports for the Super/Windows key
// Asking whether the service exists may start the portal first; it answers well within this, and
// a desktop that does not is treated as one without it rather than holding up start-up.
constexpr int ServiceCheckTimeoutMs = 5000;

void registerWireTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The path of a path-valued result, which portals send as an object path or as a string.
QString pathIn(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalGlobalHotkey::PortalGlobalHotkey(const QDBusConnection &bus, QObject *parent)
    : GlobalHotkey(parent)
    , m_bus(bus)
{
    registerWireTypes();
}

PortalGlobalHotkey::~PortalGlobalHotkey()
{
    if (m_step != Step::Idle)
        unregisterHotkey(m_id);
}

QString PortalGlobalHotkey::preferredTrigger(QChar key)
{
    // Key names are keysym names: a letter's is its lower-case self, a digit's the digit.
    return QStringLiteral("LOGO+") + key.toLower();
}

GlobalHotkey::Registration PortalGlobalHotkey::registerHotkey(int id, QChar key)
{
    if (m_step != Step::Idle)
        unregisterHotkey(m_id);
    if (!m_bus.isConnected() || key.isNull() || !serviceOffered())
        return Registration::NotPossible;
    m_id = id;
    m_key = key;
    if (!m_listening) {
        m_listening = m_bus.connect(Service, ObjectPath, ShortcutsInterface, QStringLiteral("Activated"),
            this, SLOT(onActivated(QDBusMessage)));
    }
    createSession();
    return Registration::Registered;
}

void PortalGlobalHotkey::unregisterHotkey(int id)
{
    if (id != m_id || m_step == Step::Idle)
        return;
    stopFollowingRequest();
    closeSession();
    m_step = Step::Idle;
}

bool PortalGlobalHotkey::serviceOffered()
{
    // The portal lists only the services some backend of this desktop implements, so reading the
    // version tells a desktop with global shortcuts from one without.
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    // Block, not BlockWithGui: no other event may run inside the configuration load this is part of.
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, ServiceCheckTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PortalGlobalHotkey::createSession()
{
    m_step = Step::CreatingSession;
    QVariantMap options;
    options.insert(
        QStringLiteral("session_handle_token"), QStringLiteral("quillet_session%1").arg(++m_tokens));
    request(QStringLiteral("CreateSession"), {}, options);
}

void PortalGlobalHotkey::bindShortcut()
{
    m_step = Step::Binding;
    Shortcut shortcut;
    shortcut.id = ShortcutId;
    shortcut.properties.insert(QStringLiteral("description"), QStringLiteral("Bring up the Quillet editor"));
    shortcut.properties.insert(QStringLiteral("preferred_trigger"), preferredTrigger(m_key));
    const QList<Shortcut> shortcuts { shortcut };
    // No parent window: the strip is no toplevel the desktop could put its question over.
    request(QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QVariant::fromValue(shortcuts), QString() },
        {});
}

void PortalGlobalHotkey::request(const QString &method, QList<QVariant> arguments, QVariantMap options)
{
    // The answer comes as a Response signal on a request object whose path the caller can know in
    // advance from its own bus name and a token; following it before asking means an answer that
    // comes quickly is not missed.
    const QString token = QStringLiteral("quillet%1").arg(++m_tokens);
    options.insert(QStringLiteral("handle_token"), token);
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    followRequest(ObjectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, ShortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const Step step = m_step;
    const int tokens = m_tokens;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, step, tokens] {
        watcher->deleteLater();
        if (m_step != step || m_tokens != tokens)
            return; // the registration moved on (or was dropped) meanwhile
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            fail();
            return;
        }
        // A portal that ignores the token names another request object.
        const QString path = reply.value().path();
        if (path != m_requestPath)
            followRequest(path);
    });
}

void PortalGlobalHotkey::followRequest(const QString &path)
{
    stopFollowingRequest();
    m_requestPath = path;
    m_bus.connect(Service, m_requestPath, RequestInterface, QStringLiteral("Response"), this,
        SLOT(onResponse(QDBusMessage)));
}

void PortalGlobalHotkey::stopFollowingRequest()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(Service, m_requestPath, RequestInterface, QStringLiteral("Response"), this,
        SLOT(onResponse(QDBusMessage)));
    m_requestPath.clear();
}

void PortalGlobalHotkey::onResponse(const QDBusMessage &message)
{
    if (message.path() != m_requestPath || m_step == Step::Idle || m_step == Step::Bound)
        return;
    stopFollowingRequest();
    const QList<QVariant> arguments = message.arguments();
    // 0 is success; 1 the user said no; anything else the desktop could not.
    const bool granted = arguments.size() >= 2 && arguments.at(0).toUInt() == 0;
    const QVariantMap results = granted ? qdbus_cast<QVariantMap>(arguments.at(1)) : QVariantMap();
    if (!granted) {
        fail();
        return;
    }
    if (m_step == Step::CreatingSession) {
        m_sessionPath = pathIn(results.value(QStringLiteral("session_handle")));
        if (m_sessionPath.isEmpty())
            fail();
        else
            bindShortcut();
        return;
    }
    // Binding: the answer lists the shortcuts the session now has; ours missing means the desktop
    // took the request but gave the key to nothing.
    if (results.contains(QStringLiteral("shortcuts"))) {
        const auto bound = qdbus_cast<QList<Shortcut>>(results.value(QStringLiteral("shortcuts")));
        if (std::none_of(
                bound.cbegin(), bound.cend(), [](const Shortcut &s) { return s.id == ShortcutId; })) {
            fail();
            return;
        }
    }
    m_step = Step::Bound;
}

void PortalGlobalHotkey::onActivated(const QDBusMessage &message)
{
    if (m_step != Step::Bound)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || pathIn(arguments.at(0)) != m_sessionPath
        || arguments.at(1).toString() != ShortcutId)
        return;
    // Only told; whoever listens records it and acts from the event queue.
    Q_EMIT activated(m_id, SuperModifier, m_key.unicode());
}

void PortalGlobalHotkey::fail()
{
    if (m_step == Step::Idle)
        return;
    stopFollowingRequest();
    closeSession();
    m_step = Step::Idle;
    Q_EMIT refused(m_id);
}

void PortalGlobalHotkey::closeSession()
{
    if (m_sessionPath.isEmpty())
        return;
    // No answer is awaited: the portal also ends a session when its program leaves the bus.
    m_bus.send(
        QDBusMessage::createMethodCall(Service, m_sessionPath, SessionInterface, QStringLiteral("Close")));
    m_sessionPath.clear();
}

} // namespace quillet::platform
