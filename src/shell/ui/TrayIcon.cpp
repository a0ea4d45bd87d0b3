#include "shell/ui/TrayIcon.h"

#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace quillet {

namespace {

// A panel started with the session may come up after Quillet: look for its tray this often, this
// many times, before running without the icon.
constexpr int TrayLookInterval = 5000;
constexpr int TrayLooks = 24;

QString menuCaption(const TabEntry &tab)
{
    QString caption = tab.Description;
    if (caption.trimmed().isEmpty())
        caption = QFileInfo(tab.FilePath).fileName();
    // An ampersand in a description is text, not a shortcut mark.
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace

QIcon quilletIcon()
{
    return QIcon(QStringLiteral(":/quillet/quillet.svg"));
}

TrayIcon::TrayIcon(Form1 &form, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    rebuildMenu();
    connect(&m_form, &Form1::tabListChanged, this, &TrayIcon::rebuildMenu);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        showWhenTrayAvailable();
        return;
    }
    m_trayWatch = new QTimer(this);
    m_trayWatch->setInterval(TrayLookInterval);
    m_trayLooksLeft = TrayLooks;
    connect(m_trayWatch, &QTimer::timeout, this, [this] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            showWhenTrayAvailable();
        if (m_icon || --m_trayLooksLeft <= 0)
            m_trayWatch->stop();
    });
    m_trayWatch->start();
}

TrayIcon::~TrayIcon()
{
    // The tray keeps a pointer to the menu: the icon goes first.
    delete m_icon;
}

void TrayIcon::showWhenTrayAvailable()
{
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon(quilletIcon(), this);
    m_icon->setToolTip(QStringLiteral("Quillet"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    m_icon->show();
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // Exactly what a second launch asks for: the editor on the last requested note, or, while a
    // question is open, that question brought to the front.
    m_form.receiveHandOver(QStringLiteral("aa"));
}

void TrayIcon::rebuildMenu()
{
    m_menu->clear();
    const AppState &state = m_form.appState();
    const int last = std::min<int>(state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &tab = state.TabEntry[i];
        // The notes the strip offers, no more: a hidden entry is not one of them.
        if (!tab.Visible)
            continue;
        const auto index = qint16(i);
        m_menu->addAction(menuCaption(tab), this, [this, index] { openNote(index); });
    }
    if (!m_menu->isEmpty())
        m_menu->addSeparator();
    using Busy = EventGate::Busy;
    Form1 &form = m_form;
    m_menu->addAction(QStringLiteral("Configure"), this,
        [&form] { form.gate().post(Busy::Ignore, [&form] { form.ShowConfig(); }); });
    m_menu->addAction(
        QStringLiteral("Help"), this, [&form] { form.gate().post(Busy::Ignore, [&form] { form.mHelp(); }); });
    m_menu->addAction(QStringLiteral("Quit"), this,
        [&form] { form.gate().post(Busy::Ignore, [&form] { form.myQuit(); }); });
}

void TrayIcon::openNote(qint16 index)
{
    // The window, not this object, is what the handler needs; it outlives every event at its gate.
    Form1 &form = m_form;
    form.gate().post(EventGate::Busy::Ignore, [&form, index] {
        // The list may have changed since the menu was built.
        const AppState &state = form.appState();
        if (index > state.LastTabIndex || !state.TabEntry[index].Visible)
            return;
        // As the editing button on that note's line would, then with the keyboard, as the hotkey
        // gives it: the menu was the last window to have it.
        form.Label3_MouseDown(index, state.Settings.MouseButton, 0, 0, 0);
        if (state.EditorShown && form.rtfData) {
            form.platform().windows.forceForeground(&form);
            form.rtfData->setFocus();
        }
    });
}

} // namespace quillet
