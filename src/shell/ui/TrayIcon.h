// Quillet's icon in the desktop's tray: the way back to the notes while the 2 px strip is out of
// sight, since the strip has no task-bar entry.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QTimer;

namespace quillet {

class Form1;

// The program's own icon, drawn for it: windows, dialogs, the tray and the menu entry share it.
QIcon quilletIcon();

// The tray icon and its menu. A click brings up the editor on the last requested note, as a second
// launch does; the menu opens a note by its description, the configuration, the help page, or asks
// to quit. The menu is built whether or not the desktop has a tray, so what it offers does not
// depend on one; the icon is only made where a tray is there (or turns up soon after start-up, as a
// panel started with the same session may).
//
// Every signal of the tray and the menu only records its event at the main window's gate: the tray
// delivers them while its menu is still closing, and while a question is open a click brings that
// question up and a menu choice is dropped, as clicks on the strip are.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(Form1 &form, QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu.get(); }
    // Null where the desktop has no tray.
    QSystemTrayIcon *icon() const { return m_icon; }

    // What the tray reports for the icon itself.
    void activated(QSystemTrayIcon::ActivationReason reason);
    // Lists the notes as the strip shows them now.
    void rebuildMenu();

private:
    void showWhenTrayAvailable();
    void openNote(qint16 index);

    Form1 &m_form;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QTimer *m_trayWatch = nullptr;
    int m_trayLooksLeft = 0;
};

} // namespace quillet
