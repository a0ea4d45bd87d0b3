// The one password of the encrypted notes and everything done with it: asking for it, decrypting
// every visible encrypted note while it is known, encrypting them again when it is forgotten
// (on demand, when idle, at quit), changing it, archive mode, and putting right what a run that
// ended badly left in the clear.
//
// The invariant it keeps: outside a pass, every encrypted tab is either decrypted with the
// password known, or present on disk only as its ".enc" file. A pass is any of the public calls
// below while it runs; it is marked busy before its first question, so none is entered twice.
//
// It knows no window: what it needs from the program around it (questions, messages, progress,
// the editor, the configuration file) it asks of its Host, so it runs headless in tests.
#pragma once

#include "crypto/TabFileCrypto.h"
#include "shell/AppState.h"

#include <QString>

#include <functional>

namespace quillet {

class EncryptionSession
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // A password prompt; empty when the user cancelled or typed nothing.
        virtual QString askPassword(const QString &label) = 0;
        virtual void showMessage(const QString &text) = 0;
        // Runs one file's encryption or decryption with a progress window.
        virtual BlowfishResult runWithProgress(
            const std::function<BlowfishResult(const ProgressFunction &)> &work)
            = 0;
        // A pass opens and closes; nothing from outside may run in between (nested, counted).
        virtual void passOpened() = 0;
        virtual void passClosed() = 0;
        // Saves the note in the editor and slides the editor in.
        virtual void putEditorAway() = 0;
        // The editor must stop showing the text of the current note, which is encrypted now.
        virtual void clearEditor() = 0;
        virtual bool saveConfig() = 0;
        // The password became known (start counting idle time) or was forgotten (stop).
        virtual void passwordKnownChanged(bool known) = 0;
    };

    EncryptionSession(AppState &state, Host &host, QString programFolder);
    virtual ~EncryptionSession();
    EncryptionSession(const EncryptionSession &) = delete;
    EncryptionSession &operator=(const EncryptionSession &) = delete;

    bool known() const { return !m_password.isEmpty(); }
    bool passRunning() const { return m_busy; }

    // Asks for the password (twice, the first time) and checks it against the stored verifier.
    // Until it is confirmed or checked the password is not known: nothing may encrypt with it.
    virtual bool ask4Pass();
    // Makes the password known if need be, then decrypts every visible encrypted tab. False when
    // the password was refused or archive mode has no archiver.
    virtual bool decryptAll();
    // Encrypts every decrypted tab again, saves Quillet.cfg and forgets the password. Without a
    // password, notes a crashed run left in the clear are named and the password is asked for.
    virtual void reEncryptAll();
    // Notes a run that ended badly left decrypted on disk: the user is told once and asked for the
    // password, and they are encrypted again. False when some are still in the clear.
    bool encryptLeftDecrypted();
    // After a reload of Quillet.cfg while the password is known: encrypted tabs whose plain file is
    // on disk (and no ".enc") are the decrypted ones again.
    void adoptDecryptedFiles();
    // Re-encrypts every encrypted note, hidden ones too, under a new password, or changes nothing.
    void changePassword();
    // Flags the current tab as encrypted (decrypting first so it joins the others) or unflags it.
    void toggleCurrentEncrypted();
    // Switches between the cipher and password-protected archives; "RAR.EXE not found" without one.
    void toggleArchiveMode();
    // One look of the idle timer once nothing is open: forgets after `idleMinutes` of absence.
    // True when the count should start again.
    bool idleForget(int idleMinutes, bool userActive);

protected:
    // For a stand-in session in tests that records calls instead of asking.
    void setKnownPassword(const QString &password) { m_password = password; }

private:
    class PassScope;
    bool askImpl();
    bool decryptImpl();
    void reEncryptImpl();
    bool encryptLeftImpl();
    QString resolvedPath(const QString &storedPath) const;
    QString keepBothCopies(TabEntry &tab);
    bool archiverReady();
    BlowfishResult encryptFile(const QString &plainFile, const QString &encFile, const QString &password);
    BlowfishResult decryptFile(const QString &encFile, const QString &plainFile, const QString &password);
    void forget();

    AppState &m_state;
    Host &m_host;
    QString m_programFolder;
    QString m_password; // empty while not known
    bool m_busy = false; // a pass is running: calls from outside are refused meanwhile
    bool m_toldLeftDecrypted = false; // the user has heard of notes left decrypted
    bool m_toldNoArchiver = false; // the user has heard that archive mode has no archiver
};

} // namespace quillet
