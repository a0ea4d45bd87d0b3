// The tab entry dialog: one entry's description, file, type, encryption, save question and colours.
#pragma once

#include "platform/Platform.h"
#include "shell/AppState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class Form1;
class mConfig;

// One instance, owned by the configuration dialog. "Loaded" on first use and unloaded by OK,
// Escape or its close box, so every opening starts from the load defaults, which the caller then
// overwrites for an edit or a dropped file. OK writes the entry into the tab list in memory and
// into mConfig's List1; Quillet.cfg is written later by mConfig's OK. Files it creates or backs up
// stay on disk whatever happens to the entry afterwards.
//
// Nothing is stored that Quillet.cfg could not read back: a description or path holding a TAB, a
// line break or one of the file's keys is refused with a message, and so is a 22nd entry.
class AddFile : public QWidget
{
    Q_OBJECT
public:
    AddFile(AppState &state, Form1 &form, platform::Desktop &desktop, const QString &programFolder,
        mConfig &config);
    ~AddFile() override;

    // Runs Form_Load unless the dialog is loaded already.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }
    // Loads the dialog when needed and fills it from a dropped or given file: its path, its name
    // as the description, and the text-file box.
    void prepareForFile(const QString &path);
    // Shown modally (Add, Edit, a file dropped on a tab) or not (a file dropped on the list).
    void showModal();
    void showModeless();

    // True while the dialog edits the entry highlighted in mConfig's list; false for a new entry.
    // Set by the caller before showing; OK and unloading reset it.
    bool EditMode = false;

    // The sample's colours as colour values; the text colour starts as the system's button text.
    qint32 sampleBackColor() const { return m_backColor; }
    qint32 sampleTextColor() const { return m_textColor; }
    void setSampleBackColor(qint32 color);
    void setSampleTextColor(qint32 color);

    void Form_Load();
    void Form_KeyUp(int keyCode);
    void Form_OLEDragDrop(const QStringList &files);
    void Text1_OLEDragDrop(const QStringList &files);
    void mBrowse_Click();
    void Command2_Click();
    void Command1_Click();
    void mColor_Click();
    void Encryption_Click();
    void mOK_Click();
    // A colour value as plain RGB; a colour that cannot be translated is reported and gives black.
    qint32 TranslateToRGB(qint32 color);

    QLabel *Label1;
    QLineEdit *Text2; // description
    QLineEdit *Text1; // full path of the entry's file
    QPushButton *mBrowse;
    QLabel *Label3; // names the folder Text3's new file goes to
    QLineEdit *Text3; // name of a new file in the program's folder
    QPushButton *Command2; // create that file, naming it anew when the name is taken
    QCheckBox *Check2; // is a text file
    QCheckBox *Encryption;
    QCheckBox *Check1; // ask to save changes
    QFrame *Frame1; // holds the colour sample
    QLabel *Label2; // the colour sample
    QPushButton *Command1; // text colour
    QPushButton *mColor; // background colour
    QPushButton *mOK;
    QFrame *Line1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // A key release the window itself acts on, whichever control it was meant for. Only the
    // release of a key pressed here counts: Escape pressed in a dialog opened from this one (the
    // colour dialog, Browse, the password prompt) closes that dialog, and its release then comes
    // here, where it must not close this one too.
    bool isWindowKey(QEvent *event) const;
    // Notes a key press that reached this dialog.
    void notePress(QEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void takeFile(const QString &path);
    // What keeps the entry from being stored, as the user is told it; empty when it can be.
    QString refusalFor(const QString &description, const QString &path) const;
    void applySampleColors();
    QString resolvedPath(const QString &path) const;
    int showMessage(const QString &text);

    AppState &m_state;
    Form1 &m_form;
    platform::Desktop &m_desktop;
    QString m_programFolder;
    mConfig &m_config;
    bool m_loaded = false;
    qint32 m_backColor = 0;
    qint32 m_textColor = 0;
    // The "Encrypted" tick as the password check last confirmed it, none while unconfirmed; the
    // entry takes it at OK, so Escape leaves the tab list as it was.
    std::optional<bool> m_encryptionConfirmed;
    bool m_escapePressed = false; // Escape went down in this dialog and has not come up yet
    void startInDescription();
};

} // namespace quillet
