// The configuration dialog: the tab list with a mark per visible tab, its commands, and the global
// options (screen edge, hotkey, screen coverage, editing mouse button).
#pragma once

#include "platform/Platform.h"
#include "shell/AppState.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quillet {

class AddFile;
class Form1;

// This release's version as the dialog's caption shows it.
struct QuilletVersion
{
    static constexpr int Major = 0;
    static constexpr int Minor = 0;
    static constexpr int Revision = 225;
};

// One instance for the run, never modal. Its commands change the tab list in memory at once; only
// OK writes Quillet.cfg. Closing it in any way reloads the file through Form1, so whatever OK did
// not save is dropped, and when the reloaded list is empty the program ends. Line i of List1 is
// always tab entry i: the dialog lists every entry, hidden ones unmarked.
//
// It owns the tab entry dialog AddFile, which adds and edits the entries of List1.
class mConfig : public QWidget
{
    Q_OBJECT
public:
    mConfig(AppState &state, Form1 &form, platform::Desktop &desktop, const QString &programFolder);
    ~mConfig() override;

    // Opens the dialog, loading it first when it is not open, and gives it the focus. Asked for
    // while the dialog is closing (the reload found no visible tab), it stays open instead,
    // listing the reloaded entries.
    void Show();
    bool isLoaded() const { return m_loaded; }

    // The line Edit, Delete, Up and Down act on; -1 when none is highlighted.
    int highlightedIndex() const;
    AddFile &addFile() { return *m_addFile; }

    void Form_Load();
    void Form_KeyUp(int keyCode);
    void List1_OLEDragDrop(const QStringList &files);
    void mAdd_Click();
    void mAdd_MouseUp(int button);
    void mEdit_Click();
    void mDelete_Click();
    void mUp_Click();
    void mDown_Click();
    void mHelp_Click();
    void mQuit_Click();
    void ConfOK_Click();
    void Text1_Change();

    QListWidget *List1; // one line per tab entry, marked when the tab is shown in the strip
    QPushButton *mAdd;
    QPushButton *mEdit;
    QPushButton *mDelete;
    QPushButton *mUp;
    QPushButton *mDown;
    QPushButton *mHelp;
    QPushButton *ConfOK;
    QPushButton *mQuit;
    QGroupBox *PosFrame; // the screen edge
    QRadioButton *pLeft;
    QRadioButton *pTop;
    QRadioButton *pRight;
    QRadioButton *pBottom;
    QGroupBox *Frame1; // the mouse button that opens the editor
    QRadioButton *Option2; // left
    QRadioButton *Option1; // right
    QLabel *Label2;
    QLineEdit *Text2; // screen coverage in percent
    QLabel *Label1;
    QLineEdit *Text1; // the hotkey's character
    // Whether the desktop session starts Quillet: shows whether its autostart entry exists, and OK
    // writes or removes that entry.
    QCheckBox *StartWithSession;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // A key release the window itself acts on (F1, Escape), whichever control it was meant for,
    // when the key went down here too: Escape that closes a question asked from this dialog comes
    // up here, and must not close the dialog and drop its changes as well.
    bool isWindowKey(QEvent *event) const;
    void notePress(QEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void place();
    int markedCount() const;
    bool lineMarked(int index) const;
    void swapEntries(int a, int b);
    // Saves and slides out the note in the editor when it is tab `index`; false when it could not
    // be saved, so nothing may change under it.
    bool releaseTab(int index);
    void Form_Unload(QCloseEvent *event);

    AppState &m_state;
    Form1 &m_form;
    platform::Desktop &m_desktop;
    QString m_programFolder;
    std::unique_ptr<AddFile> m_addFile;
    bool m_loaded = false;
    bool m_unloading = false; // the reload after closing is running
    bool m_reopen = false; // that reload asked for the dialog again
    int m_keyDown = 0; // F1 or Escape as it went down in this dialog; 0 once it came up
};

// Builds the configuration dialog and its tab entry dialog for `form` and lets the main window
// open them: the configuration square, F4 and the loader's "no visible tab" open mConfig, a file
// dropped on a tab opens AddFile for a new entry.
std::unique_ptr<mConfig> installConfigDialogs(
    Form1 &form, AppState &state, platform::Desktop &desktop, const QString &programFolder);
// The same, but the dialogs are built into `slot` the first time they are needed: twenty controls
// made before the strip appears would hold it back as long again as the strip itself takes.
void installConfigDialogsOnDemand(Form1 &form, AppState &state, platform::Desktop &desktop,
    const QString &programFolder, std::unique_ptr<mConfig> &slot);

} // namespace quillet
