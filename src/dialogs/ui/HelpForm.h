// The help page of keyboard and mouse hints, and the command menu that gathers the editor's
// commands. The menu's items only call the main window's procedures.
#pragma once

#include <QDialog>

class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;

namespace quillet {

class Form1;

class HelpForm : public QDialog
{
    Q_OBJECT
public:
    explicit HelpForm(Form1 &form, QWidget *parent = nullptr);

    // The page, as Form_Load fills it.
    static QString helpText();

    // Pops menu1 up at the pointer, with the items that depend on the state brought up to date.
    void ShowCommandMenu();

    QPlainTextEdit *Text1 = nullptr; // the help page
    QPushButton *Command1 = nullptr; // "OK"
    QMenu *menu1 = nullptr;
    QAction *mnuEncrypted = nullptr;
    QAction *mnuPassAutoForget = nullptr;
    QAction *mnuRAR = nullptr; // checked while encrypted notes are kept as archives

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void buildMenu();

    Form1 &m_form;
};

} // namespace quillet
