#include "dialogs/ui/HelpForm.h"

#include "documents/ui/RichTextBox.h"
#include "shell/Version.h"
#include "shell/ui/Form1.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

HelpForm::HelpForm(Form1 &form, QWidget *parent)
    : QDialog(parent)
    , m_form(form)
{
    setWindowTitle(QStringLiteral("Help"));
    // Above the strip, which lives in the topmost band.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setPlainText(helpText());
    layout->addWidget(Text1);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);
    resize(640, 420);
    buildMenu();
}

QString HelpForm::helpText()
{
    const char *const lines[] = {
        "Set/remove bookmark with ctrl-F2, Jump to next bookmark with F2.",
        "Ctrl+f to begin a search, F3 to repeat search,",
        "When Quillet is active (Use Hotkey to activate it.) you can press ctrl or alt and numbers 1-9 to "
        "open tab 1-9",
        "Ctrl+Tab open next file, Ctrl+shift+tab previous file",
        "Ctrl+s saves current loaded text (if changed).",
        "F7 inserts date and time at cursor position.",
        "Shift+F5 Toggles upper/lower case of the selected text",
        "F11 temporarily disables 'Always on top' feature.",
        "Ctrl clicking on a tab will load it in the default text editor.",
        "Ctrl+alt clicking on a tab will load all text files in the default text editor.",
        "Ctrl clicking on a web address (starting with http://) will select the whole address and you can "
        "press "
        "alt+L to launch it with your preset browser.",
        "Ctrl+F12 swap between text mode and Rich text format mode",
        "Ctrl+Alt+f choose Font, style etc for selected text",
        "Ctrl+Alt+b for bold, Ctrl+Alt+i for italics, Ctrl+Alt+u for underlined, Ctrl+Alt+s strikethrough",
        "Ctrl+Shift+> Increase font size, < decrease",
        "Ctrl+Shift+l bullets, ctrl+shift+a all uppercase",
        "Ctrl+r Justify right",
        "Ctrl+m Justify center",
        "Ctrl+l Justify left",
        "",
        "You can also add files by draging and droping them on the colored lines.",
    };
    QString text;
    for (const char *line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    // No download address: this build is not published anywhere a user could fetch it from.
    text += QStringLiteral("Current version:") + versionText();
    return text;
}

void HelpForm::buildMenu()
{
    menu1 = new QMenu(QStringLiteral("Popup"), this);
    Form1 &form = m_form;
    auto item = [](QMenu *menu, const QString &caption, const QKeySequence &shortcut, auto action) {
        QAction *a = menu->addAction(caption);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        // The shortcut is a hint: the keys themselves are the editor's and the window's.
        a->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(a, &QAction::triggered, menu, action);
        return a;
    };

    item(menu1, QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), [&form] { form.mUndo(); });
    menu1->addSeparator();
    item(menu1, QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")), [&form] { form.mCut(); });
    item(menu1, QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")), [&form] { form.mCopy(); });
    item(menu1, QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")), [&form] { form.mPaste(); });
    item(menu1, QStringLiteral("&Delete"), QKeySequence(QStringLiteral("Del")), [&form] { form.mDelete(); });
    menu1->addSeparator();

    QMenu *mnuFile = menu1->addMenu(QStringLiteral("&File"));
    item(mnuFile, QStringLiteral("&Open"), {}, [&form] { form.mnuOpen_Click(); });
    item(mnuFile, QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")),
        [&form] { form.mnuSave_Click(); });
    item(mnuFile, QStringLiteral("Insert CSV file"), {}, [&form] { form.mnuInsertCSV_Click(); });
    item(mnuFile, QStringLiteral("No always on top"), QKeySequence(QStringLiteral("F11")),
        [&form] { form.Form_KeyUp(122, 0); });
    item(mnuFile, QStringLiteral("&Quit"), {}, [&form] { form.myQuit(); });

    QMenu *mnuEdit = menu1->addMenu(QStringLiteral("&Edit"));
    item(mnuEdit, QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")),
        [&form] { form.mFindStringInAll(true); });
    item(mnuEdit, QStringLiteral("Find next"), QKeySequence(QStringLiteral("F3")),
        [&form] { form.mFindStringInAll(false); });
    item(mnuEdit, QStringLiteral("Toggle RTF<->TXT"), QKeySequence(QStringLiteral("Ctrl+F12")),
        [&form] { form.RTFtoggle(); });
    item(mnuEdit, QStringLiteral("Insert date"), QKeySequence(QStringLiteral("F7")),
        [&form] { form.mInsertDate(); });
    item(mnuEdit, QStringLiteral("Toggle case"), QKeySequence(QStringLiteral("Shift+F5")),
        [&form] { form.mToggleCase(); });

    QMenu *mnuEncryption = menu1->addMenu(QStringLiteral("E&ncryption"));
    mnuEncrypted = item(
        mnuEncryption, QStringLiteral("Encrypted"), {}, [&form] { form.session().toggleCurrentEncrypted(); });
    mnuEncrypted->setCheckable(true);
    item(mnuEncryption, QStringLiteral("Forget P&assword"), QKeySequence(QStringLiteral("F5")),
        [&form] { form.session().reEncryptAll(); });
    item(mnuEncryption, QStringLiteral("Change Pass&word"), {}, [&form] { form.session().changePassword(); });
    mnuPassAutoForget = item(mnuEncryption, QStringLiteral("Set \"auto forget\" in inactive minutes"), {},
        [&form] { form.mnuPassAutoForget_Click(); });
    mnuPassAutoForget->setCheckable(true);
    mnuRAR = item(mnuEncryption, QStringLiteral("Use &RAR encryption"), {},
        [&form] { form.session().toggleArchiveMode(); });
    mnuRAR->setCheckable(true);

    item(menu1, QStringLiteral("Execute selected st&ring    (Alt-L)"), {}, [&form] { form.RunThis(); });
    menu1->addSeparator();
    item(menu1, QStringLiteral("C&onfiguration"), QKeySequence(QStringLiteral("F4")),
        [&form] { form.ShowConfig(); });
    item(menu1, QStringLiteral("&Help"), QKeySequence(QStringLiteral("F1")), [&form] { form.mHelp(); });
}

void HelpForm::ShowCommandMenu()
{
    const AppState &state = m_form.appState();
    mnuPassAutoForget->setText(m_form.autoForgetCaption());
    mnuPassAutoForget->setChecked(state.Settings.PassTimeout >= 1);
    mnuRAR->setChecked(state.Settings.RarMode);
    const qint16 current = state.CurrentTab;
    mnuEncrypted->setChecked(current >= 0 && current < MaxTabs && state.TabEntry[current].Encrypted);
    menu1->exec(QCursor::pos());
}

void HelpForm::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QDialog::keyReleaseEvent(event);
}

} // namespace quillet
