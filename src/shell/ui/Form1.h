// The one main window: a strip of coloured tab lines at a screen edge that grows into the editor.
// It owns the window's controls and their handlers; the tab list and settings live in AppState,
// the configuration file in ConfigStore, and everything the operating system does in Platform.
#pragma once

#include "config/ConfigStore.h"
#include "crypto/EncryptionSession.h"
#include "crypto/clsBlowfish.h"
#include "dialogs/ui/myMsgBox.h"
#include "platform/Platform.h"
#include "shell/AppState.h"
#include "shell/EventGate.h"
#include "shell/Geometry.h"
#include "shell/ui/GatedDesktop.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace quillet {

class HelpForm;
class clsRTFtable;
class RichTextBox;

// Text1, the item a second launch writes to. Only its text and its changes matter, so it is a
// plain object rather than a hidden text box.
class LinkItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text = QStringLiteral("Text1");
};

class Form1 : public QWidget
{
    Q_OBJECT
public:
    Form1(AppState &state, platform::Platform platform, const QString &programFolder,
        QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up once the command line and the single-instance check have let us through:
    // controls, work area, configuration, backups, wrapping. The caller shows the window.
    void Form_Load();
    // Shows the strip topmost and runs the activation handler.
    void showStrip();

    void LoadConfig();
    // False when Quillet.cfg could not be written; the user has been told why. The configuration
    // dialog says so when its OK saves: only a change made there drops the "Tab:" lines a faulty or
    // overfull file left unread.
    bool SaveConfig(ConfigSaveOrigin origin = ConfigSaveOrigin::Program);
    // While the returned object lives, SaveConfig leaves Quillet.cfg as it is: the tab list in
    // memory holds changes a dialog has not confirmed, which a save on the way (the editor sliding
    // out for a password question) must not write. What else changed meanwhile is written by the
    // next save after it.
    [[nodiscard]] QScopedValueRollback<bool> holdConfigWrites()
    {
        return QScopedValueRollback<bool>(m_configWritesHeld, true);
    }
    void GetWorkArea();
    void EditorShow();
    void EditorHide();
    void myQuit();

    // Receiving side of the hand-over: a second launch's message replaces Text1's text.
    void Text1_Change();
    // A message from a second launch, as the link delivers it: recorded, and handled at the gate.
    void receiveHandOver(const QString &message);

    // Outside events wait here while a question of ours is open (see EventGate).
    EventGate &gate() { return m_gate; }
    // The services as this window uses them: its dialogs count as open questions at the gate.
    platform::Platform platform() const { return m_platform; }

    // Windows and commands that live outside the main window. Each is optional: an unset one is a
    // feature this build does not have, and its call does nothing.
    struct Collaborators
    {
        std::function<void()> showConfigDialog; // mConfig, not modal
        std::function<void(const QString &path)> showTabDialogForFile; // AddFile for a new entry
        std::function<void()> showHelp; // HelpForm
        std::function<void()> showCommandMenu; // the editor's command menu
    };
    Collaborators &collaborators() { return m_collaborators; }
    // Called when the loader finds no visible tab, so the user can add a first entry.
    void setConfigDialogOpener(std::function<void()> opener)
    {
        m_collaborators.showConfigDialog = std::move(opener);
    }

    // Loading and saving the tab in the editor (TabFiles.cpp).
    void LoadData(qint16 index);
    // K: 15 saves without asking; anything else asks first when the tab wants that. Returns with
    // 6 (saved), 7 (the user said No) or 15, or as it came when nothing had changed.
    void DoIsave(qint16 &K);
    void NextTextTab();
    void PrevTextTab();
    // Backs up the file of tab t to its name + ".bak", or of every visible tab for -1 (Backups.cpp).
    void BackItUp(qint16 t);
    // Turns the current tab between plain text and RTF under a new name, after asking.
    void RTFtoggle();
    // Length of the editor's text at the last load or bookmark sync.
    qint32 SyncedTextLength = 0;

    // The strip's mouse and keys. button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl,
    // 4 Alt; key codes are virtual-key codes.
    void Label3_MouseDown(qint16 index, int button, int shift, float x, float y);
    void Label3_MouseUp(qint16 index, int button, int shift, float x, float y);
    void Label3_MouseMove(qint16 index, int button, int shift, float x, float y);
    void Label3_OLEDragDrop(qint16 index, const QStringList &files);
    void Label1_MouseUp(int button, int shift, float x, float y);
    void Label2_Click();
    void Label4_MouseUp(int button, int shift, float x, float y);
    void Frame1_MouseDown(int button, int shift, float x, float y);
    void Form_KeyUp(int keyCode, int shift);
    void Command1_KeyUp(int keyCode, int shift);
    void ShowConfig();
    void mHelp();
    // Shows the help page as it is, without sliding the editor out.
    void showHelpWindow();
    // Pops up the command menu at the pointer.
    void ShowCommandMenu();
    // Menu items with no procedure of their own elsewhere.
    void mnuOpen_Click();
    void mnuSave_Click();
    // Types a space, the date and time, and a space at the caret.
    void mInsertDate();
    AppState &appState() { return m_state; }

    // The editor's own keys and mouse, and the commands the toolbar and menu share
    // (EditorCommands.cpp). keyCode is set to 0 to keep the key from the text.
    void rtfData_KeyDown(int &keyCode, int shift);
    void rtfData_MouseUp(int button, int shift);
    void mToggleCase();
    void RunThis();
    void mUndo();
    void mCut();
    void mCopy();
    void mPaste();
    void mDelete();
    // The password of the encrypted notes and the passes done with it.
    EncryptionSession &session() { return *m_session; }
    // Puts a stand-in in the session's place (tests that only watch what is asked of it).
    void replaceSession(std::unique_ptr<EncryptionSession> session);
    // The window's side of the session: its prompts, messages, progress window and the gate.
    EncryptionSession::Host &sessionHost();
    void mnuPassAutoForget_Click();
    QString autoForgetCaption() const;
    // One idle tick: counts, and once the user has been away long enough asks the gate to forget.
    void Timer2_Timer();
    qint16 IdleMinutes = 0; // idle ticks of Timer2 in a row

    // Search and bookmarks (SearchBookmarks.cpp). mReset asks for a new text to find.
    void mFindStringInAll(bool mReset);
    void ShiftBookmarks();
    void GoToNextBookmark(); // F2
    void ToggleBookmark(); // Ctrl+F2
    QString LastSearchText; // empty: the next search asks for a text
    bool SearchingAllFiles = false; // a search walks on through the following notes
    void mCopyFrame_Click();
    void mCutFrame_Click();
    void mPasteFrame_Click();

    const StripLayout &currentLayout() const { return m_layout; }
    // The window's current rectangle in twips, as the geometry placed it.
    const TwipsRect &windowTwips() const { return m_windowTwips; }
    MsgBoxState &msgBoxState() { return m_msgBox; }

    // Builds the editor, its title bar, the button frame and Command1 if they do not exist yet.
    // The strip comes up without them; they follow as soon as the event loop runs.
    void ensureEditor();

    // Controls, named as the rest of the program knows them. The editor part (rtfData, Label4,
    // Frame1 and its buttons, Command1) is null until ensureEditor() has run.
    RichTextBox *rtfData = nullptr; // the editor
    QLabel *Label1 = nullptr; // configuration square at the strip's start
    QLabel *Label2 = nullptr; // quit marker at the strip's far end
    std::array<QLabel *, MaxTabs> Label3 {}; // one coloured line per tab slot
    QLabel *Label4 = nullptr; // title bar between strip and editor
    QFrame *Frame1 = nullptr; // holds the clipboard and formatting buttons
    QPushButton *Command1 = nullptr; // takes the keyboard focus while the editor is hidden
    LinkItem *Text1 = nullptr; // item of the hand-over link
    QTimer *Timer1 = nullptr; // one-shot: marks the editor shown again and focuses it
    QTimer *Timer2 = nullptr; // idle auto-forget of the password
    QTimer *TimerQuit = nullptr; // unloads the window after a "/quit" hand-over

    // The buttons in Frame1.
    QPushButton *mCutFrame = nullptr;
    QPushButton *mPasteFrame = nullptr;
    QPushButton *mCopyFrame = nullptr;
    std::array<QPushButton *, 13> formattingButtons {}; // the thirteen below, shown for RTF notes
    QPushButton *mBullet = nullptr;
    QPushButton *Jright = nullptr;
    QPushButton *Jmiddle = nullptr;
    QPushButton *Jleft = nullptr;
    QPushButton *mTable = nullptr;
    QPushButton *myFontBigger = nullptr;
    QPushButton *MyFontSmaller = nullptr;
    QPushButton *myColorSelector = nullptr;
    QPushButton *MyFontSelector = nullptr;
    QPushButton *myStrike = nullptr;
    QPushButton *myUnderline = nullptr;
    QPushButton *myItalic = nullptr;
    QPushButton *myBold = nullptr;

    // Formatting of the selection (FormattingCommands.cpp): the toolbar and Ctrl+Alt keys.
    // Asks for columns, rows and cell width and puts an empty table at the caret.
    void mTable_Click();
    // The colour and font of the selection from the system's dialogs (Ctrl+Alt+C, Ctrl+Alt+F).
    void myColorSelector_Click();
    void MyFontSelector_Click();
    // Puts a delimited text file at the caret as a table.
    void mnuInsertCSV_Click();
    void myBold_Click();
    void myItalic_Click();
    void myUnderline_Click();
    void myStrike_Click();
    // The editor does its own undo, clipboard, delete, size, alignment and bullets on its keys;
    // commands and buttons press them, so both ways behave alike.
    void sendEditorKeys(int qtKey, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // The unload sequence has finished; the application should end.
    void unloaded();
    // The tab list was read again: descriptions, colours or which tabs are visible may differ.
    void tabListChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createSession();
    void Form_Activate();
    void Form_Unload();
    // Saves the note before quitting. False when the save failed: the editor is out on the note
    // again and the program must go on running.
    bool saveBeforeQuit();
    // Forgets the password after the idle time, once nothing is open.
    void idleForget();
    // Brings the question or dialog that is open to the front, with the keyboard.
    void raiseOpenQuestion();
    // After a question: the editor, or Command1 while only the strip shows, has the keyboard.
    void restoreKeyboard();
    void Timer1_Timer();
    void TimerQuit_Timer();
    void applyTabLabels();
    void applyLayout();
    void placeEditorControls();
    void buildEditorOnceExposed(int triesLeft);
    void registerHotkey();
    void placeWindow(const TwipsRect &rect);
    void placeControl(QWidget *control, const TwipsRect &rect);
    LayoutInput layoutInput() const;
    int showMessage(const QString &text);
    void openInAssociatedProgram(qint16 index);
    QString resolvedPath(const QString &storedPath) const;
    void reloadEditor(qint16 index, const QString &path);
    void applyTabColours(qint16 index);
    void stepTextTab(int step);
    QString askPassword(const QString &label, bool hidden = true);
    void createFrameButtons();
    void placeFrameButtons();
    // True when the press is used up (Alt+click slides the editor out).
    bool rtfData_MousePress(int button, int shift);

    AppState &m_state;
    EventGate m_gate;
    GatedDesktop m_gatedDesktop;
    platform::Platform m_platform; // references to the services, owned by whoever made them
    ConfigStore m_configStore;
    MsgBoxState m_msgBox;
    StripLayout m_layout;
    TwipsRect m_windowTwips;
    float m_frame1Width = 4392;
    bool m_unloading = false;
    bool m_layoutApplied = false;
    bool m_backupsMade = false;
    qint32 m_initialRightMargin = 0; // for an editor built after start-up asked for it
    Collaborators m_collaborators;
    HelpForm *helpForm(); // built on first use
    HelpForm *m_helpForm = nullptr;
    class SessionHost;
    std::unique_ptr<SessionHost> m_sessionHost;
    std::unique_ptr<EncryptionSession> m_session;
    EventGate::Hold m_unloadHold; // nothing from outside runs once unloading has begun
    QPoint m_lastCursor; // where the pointer was at the last idle tick
    std::unique_ptr<clsRTFtable> m_table; // the last table inserted
    QString m_programFolder;
    QString m_jumpBackPosition; // Frame1's jump-back caret position, empty until the first jump
    // The modifier state each key held down was pressed with, by virtual-key code: a command key
    // counts with the modifiers it went down with, whichever is let go first.
    QHash<int, int> m_shiftAtPress;
    bool m_reloadPending = false; // the save question was asked: the next LoadData rereads the file
    bool m_configWritesHeld = false; // see holdConfigWrites()
    // The current tab's bookmarks as they fit its file on disk, kept from the first change made to
    // them for unsaved edits until those edits are saved or thrown away. Throwing the edits away
    // puts these back: shifted for text the file never got, they would point past it.
    struct FileBookmarks
    {
        qint16 tab = -1;
        QString list;
    };
    std::optional<FileBookmarks> m_fileBookmarks;
    // Called before the current tab's bookmarks change while it has unsaved edits.
    void keepFileBookmarks();
};

} // namespace quillet
