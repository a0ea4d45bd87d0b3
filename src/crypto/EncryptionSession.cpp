#include "crypto/EncryptionSession.h"

#include "crypto/ArchiveTabFile.h"
#include "crypto/clsBlowfish.h"
#include "documents/FileIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <utility>

namespace quillet {

namespace {

const QString EncSuffix = QStringLiteral(".enc");

// Writes the cipher bytes over a plain file before letting it go, so the words do not stay in the
// freed disk blocks, then removes it.
void wipeFile(const QString &plainFile, const QString &encFile)
{
    QFile encrypted(encFile);
    QFile old(plainFile);
    if (encrypted.open(QIODevice::ReadOnly) && old.open(QIODevice::ReadWrite)) {
        const qint64 size = old.size();
        QByteArray cover = encrypted.read(size);
        cover.resize(size, '\0');
        old.write(cover);
        old.flush();
        old.close();
    }
    QFile::remove(plainFile);
}

QString quoted(const TabEntry &tab)
{
    return QStringLiteral("\"") + tab.Description + u'"';
}

// What the user reads when a note does not decrypt: its name once, and what it means.
QString decryptFailure(const TabEntry &tab, const QString &encFile, const BlowfishResult &result)
{
    switch (result.error) {
    case BlowfishError::None:
        return QString();
    case BlowfishError::SourceMissing:
    case BlowfishError::DestinationExists:
    case BlowfishError::ReadFailed:
    case BlowfishError::WriteFailed:
        // The message names the file and the system's reason already.
        return quoted(tab) + QStringLiteral(": ") + result.message;
    default:
        return quoted(tab) + QStringLiteral(" (") + QDir::toNativeSeparators(encFile)
            + QStringLiteral(") is damaged or was encrypted with another password; it was left as it is.");
    }
}

// A free name beside `file` for the older of two copies of a note, dated by that copy:
// "notes (older copy 2026-12-13 09-20).txt" (".enc" stays last on an encrypted file).
QString olderCopyName(const QString &file)
{
    const QFileInfo info(file);
    QString name = info.fileName();
    QString tail;
    if (name.endsWith(EncSuffix)) {
        tail = EncSuffix;
        name.chop(EncSuffix.size());
    }
    const int dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    for (int n = 1;; ++n) {
        const QString candidate = info.dir().filePath(base + QStringLiteral(" (older copy ") + stamp
            + (n > 1 ? QStringLiteral(" ") + QString::number(n) : QString()) + u')' + ext + tail);
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(candidate + EncSuffix))
            return candidate;
    }
}

QString withoutEnc(const QString &path)
{
    return path.left(path.size() - EncSuffix.size());
}

} // namespace

// Marks the session busy and tells the host, from before the first question to after the last,
// so nothing from outside slips in between them.
class EncryptionSession::PassScope
{
public:
    explicit PassScope(EncryptionSession &session)
        : m_session(session)
        , m_outer(!std::exchange(session.m_busy, true))
    {
        m_session.m_host.passOpened();
    }
    ~PassScope()
    {
        m_session.m_host.passClosed();
        if (m_outer)
            m_session.m_busy = false;
    }
    PassScope(const PassScope &) = delete;
    PassScope &operator=(const PassScope &) = delete;

private:
    EncryptionSession &m_session;
    bool m_outer;
};

EncryptionSession::EncryptionSession(AppState &state, Host &host, QString programFolder)
    : m_state(state)
    , m_host(host)
    , m_programFolder(std::move(programFolder))
{ }

EncryptionSession::~EncryptionSession()
{
    // The password must not outlive its owner in freed memory.
    m_password.fill(u'\0');
}

QString EncryptionSession::resolvedPath(const QString &storedPath) const
{
    // A bare file name lives in the program's folder.
    if (storedPath.contains(u'/') || storedPath.contains(u'\\'))
        return storedPath;
    return QDir(m_programFolder).filePath(storedPath);
}

void EncryptionSession::forget()
{
    m_password.fill(u'\0');
    m_password.clear();
}

BlowfishResult EncryptionSession::encryptFile(
    const QString &plainFile, const QString &encFile, const QString &password)
{
    const bool archive = m_state.Settings.RarMode;
    return m_host.runWithProgress([&](const ProgressFunction &progress) {
        return archive ? ArchiveTabFile(plainFile, encFile, password, progress)
                       : EncryptTabFile(plainFile, encFile, password, progress);
    });
}

BlowfishResult EncryptionSession::decryptFile(
    const QString &encFile, const QString &plainFile, const QString &password)
{
    const bool archive = m_state.Settings.RarMode;
    return m_host.runWithProgress([&](const ProgressFunction &progress) {
        return archive ? ExtractTabFile(encFile, plainFile, password, progress)
                       : DecryptTabFile(encFile, plainFile, password, progress);
    });
}

void EncryptionSession::adoptDecryptedFiles()
{
    if (!known())
        return;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plain = withoutEnc(tab.FilePath);
        if (!QFileInfo::exists(resolvedPath(tab.FilePath)) && QFileInfo::exists(resolvedPath(plain))) {
            tab.FilePath = plain;
            tab.FileType = plain.right(3);
        }
    }
}

QString EncryptionSession::keepBothCopies(TabEntry &tab)
{
    const QString encFile = resolvedPath(tab.FilePath);
    const QString plainFile = withoutEnc(encFile);
    const bool plainNewer = QFileInfo(plainFile).lastModified() > QFileInfo(encFile).lastModified();
    QString older;
    if (plainNewer) {
        // The plain file holds the later words: it is the note. The older one stays encrypted.
        older = olderCopyName(encFile);
        if (!QFile::rename(encFile, older))
            return quoted(tab) + QStringLiteral(": could not keep ") + QDir::toNativeSeparators(encFile)
                + QStringLiteral(" aside; both files were left as they are.");
        tab.FilePath = withoutEnc(tab.FilePath);
        tab.FileType = tab.FilePath.right(3);
    } else {
        // The encrypted file is the note; the older plain copy is kept, but encrypted.
        older = olderCopyName(plainFile) + EncSuffix;
        const BlowfishResult result = encryptFile(plainFile, older, m_password);
        if (!result.ok())
            return quoted(tab) + QStringLiteral(": ") + result.message;
        if (QFileInfo::exists(plainFile))
            overwriteAndRemove(plainFile);
    }
    return quoted(tab) + QStringLiteral(": both ") + QDir::toNativeSeparators(plainFile)
        + QStringLiteral(" and ") + QDir::toNativeSeparators(encFile)
        + QStringLiteral(" were there. The newer, ")
        + QDir::toNativeSeparators(plainNewer ? plainFile : encFile)
        + QStringLiteral(", is the note; the older was kept, encrypted, as ")
        + QDir::toNativeSeparators(older) + u'.';
}

bool EncryptionSession::encryptLeftDecrypted()
{
    if (m_busy)
        return true;
    const PassScope pass(*this);
    return encryptLeftImpl();
}

bool EncryptionSession::encryptLeftImpl()
{
    // Only while the password is not known: while it is, plain files are the decrypted notes.
    if (known())
        return true;
    QList<qint16> left;
    QStringList names;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plainFile = resolvedPath(withoutEnc(tab.FilePath));
        // Either only the plain file is there, or both are (a run ended between writing one and
        // removing the other): in both cases the words lie in the clear.
        if (QFileInfo::exists(plainFile)) {
            left << qint16(i);
            names << quoted(tab) + QStringLiteral(" (") + QDir::toNativeSeparators(plainFile) + u')';
        }
    }
    if (left.isEmpty())
        return true;
    if (!std::exchange(m_toldLeftDecrypted, true)) {
        m_host.showMessage(names.join(QStringLiteral(",\r\n"))
            + (left.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
            + QStringLiteral(" left unencrypted when Quillet last ended; ")
            + (left.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"))
            + QStringLiteral(" will be encrypted again as soon as you give the password."));
    }
    if (!askImpl())
        return false; // asked again at the next decryption, F5 or quit
    QStringList both;
    for (const qint16 i : std::as_const(left)) {
        if (QFileInfo::exists(resolvedPath(m_state.TabEntry[i].FilePath)))
            both << keepBothCopies(m_state.TabEntry[i]);
    }
    // Known now: these are decrypted notes like any other, and the forgetting pass encrypts them.
    adoptDecryptedFiles();
    reEncryptImpl();
    if (!both.isEmpty())
        m_host.showMessage(both.join(QStringLiteral("\r\n")));
    return true;
}

bool EncryptionSession::ask4Pass()
{
    if (m_busy)
        return false;
    const PassScope pass(*this);
    return askImpl();
}

bool EncryptionSession::askImpl()
{
    m_host.putEditorAway();
    const bool firstPassword = m_state.Settings.PasswordVerifier.isEmpty();
    // The password counts as known only once it is confirmed or checked: until then nothing may
    // encrypt with it or store a check of it.
    forget();
    const QString entered = m_host.askPassword(firstPassword ? QStringLiteral("Enter new encryption password")
                                                             : QStringLiteral("Encryption password?"));
    if (entered.isEmpty())
        return false;

    if (firstPassword) {
        const QString again = m_host.askPassword(QStringLiteral("Re-enter password"));
        if (again != entered) {
            m_host.showMessage(QStringLiteral("You typed a different password."));
            return false;
        }
        m_password = entered;
        m_state.Settings.PasswordVerifier = makePasswordVerifier(entered);
        return true;
    }
    if (verifierMatches(m_state.Settings.PasswordVerifier, entered)) {
        m_password = entered;
        return true;
    }

    // The log says when somebody tried, never what was typed: a near miss of the real password
    // must not lie around in a text file.
    {
        // Closed before the message below, which waits for the user.
        QFile log(QDir(m_programFolder).filePath(QStringLiteral("Quillet.log")));
        if (log.open(QIODevice::Append))
            log.write(QStringLiteral("Wrong password entered %1\r\n")
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                          .toUtf8());
    }
    m_host.showMessage(QStringLiteral("Wrong Password!"));
    return false;
}

bool EncryptionSession::decryptAll()
{
    if (m_busy)
        return false;
    const PassScope pass(*this);
    return decryptImpl();
}

bool EncryptionSession::decryptImpl()
{
    if (!archiverReady())
        return false;
    if (!known() && !askImpl())
        return false;
    m_host.passwordKnownChanged(true);

    QStringList failures;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plain = withoutEnc(tab.FilePath);
        const QString encFile = resolvedPath(tab.FilePath);
        const QString plainFile = resolvedPath(plain);
        bool nowPlain = false;
        if (QFileInfo::exists(encFile) && QFileInfo::exists(plainFile)) {
            // Decrypting would write over the plain copy, which may hold the later words.
            failures << keepBothCopies(tab);
            nowPlain = !tab.FilePath.endsWith(EncSuffix);
        } else if (!QFileInfo::exists(encFile) && QFileInfo::exists(plainFile)) {
            // An earlier encryption left no encrypted file: the plain one is still the note.
            nowPlain = true;
        } else {
            const BlowfishResult result = decryptFile(encFile, plainFile, m_password);
            if (result.ok()) {
                QFile::remove(encFile);
                nowPlain = true;
            } else {
                // The encrypted file stays, and so does the entry: pointing it at a plain file that
                // does not exist would invite a new note there that the next encryption writes over
                // the old one with.
                failures << decryptFailure(tab, encFile, result);
            }
        }
        if (nowPlain) {
            tab.FilePath = plain;
            tab.FileType = plain.right(3);
        }
    }
    if (!failures.isEmpty())
        m_host.showMessage(failures.join(QStringLiteral("\r\n")));
    return true;
}

void EncryptionSession::reEncryptAll()
{
    if (m_busy)
        return;
    const PassScope pass(*this);
    reEncryptImpl();
}

void EncryptionSession::reEncryptImpl()
{
    // Notes a crashed run left in the clear cannot wait for a password that is never asked for.
    if (!known()) {
        encryptLeftImpl();
        return;
    }
    // Without its archiver, archive mode cannot encrypt: the notes stay as they are, and so does
    // the password, rather than a plain note being fed to the cipher under an archive's name.
    if (!archiverReady())
        return;
    m_host.putEditorAway();
    QStringList failures;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString enc = tab.FilePath + EncSuffix;
        const QString plainFile = resolvedPath(tab.FilePath);
        const QString encFile = resolvedPath(enc);
        const BlowfishResult result = encryptFile(plainFile, encFile, m_password);
        if (!result.ok() && QFileInfo::exists(plainFile)) {
            // Not encrypted: the note stays as it is, named as it is, and the user hears of it.
            failures << QDir::toNativeSeparators(plainFile) + QStringLiteral(": ") + result.message;
            continue;
        }
        if (result.ok()) {
            // The archiver moved the plain file into the archive; the cipher left it to be covered.
            if (QFileInfo::exists(plainFile))
                wipeFile(plainFile, encFile);
            // The start-up backup of a note that was plain until now holds its words in the clear;
            // the encrypted note gets its own backup at the next start.
            if (QFileInfo::exists(plainFile + QStringLiteral(".bak")))
                wipeFile(plainFile + QStringLiteral(".bak"), encFile);
        }
        tab.FileType = QStringLiteral("enc");
        tab.FilePath = enc;
    }
    // The editor must not keep showing the text of a note that is encrypted now.
    const qint16 current = m_state.CurrentTab;
    if (current >= 0 && current < MaxTabs && m_state.TabEntry[current].FileType == QLatin1String("enc")) {
        m_host.clearEditor();
        m_state.CurrentTab = -1;
        m_state.TextChanged = false;
    }
    m_host.passwordKnownChanged(false);
    m_host.saveConfig();
    forget();
    if (!failures.isEmpty())
        m_host.showMessage(QStringLiteral("Could not encrypt:\r\n") + failures.join(QStringLiteral("\r\n")));
}

void EncryptionSession::toggleCurrentEncrypted()
{
    if (m_busy)
        return;
    const PassScope pass(*this);
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs)
        return;
    if (!m_state.TabEntry[current].Encrypted) {
        if (!known() && !decryptImpl())
            return;
        m_state.TabEntry[current].Encrypted = true;
    } else {
        m_state.TabEntry[current].Encrypted = false;
    }
}

bool EncryptionSession::archiverReady()
{
    if (!m_state.Settings.RarMode || findArchiver())
        return true;
    if (!std::exchange(m_toldNoArchiver, true)) {
        m_host.showMessage(QStringLiteral("Encrypted notes are kept as ") + archiverName()
            + QStringLiteral(" archives (Quillet.cfg: \"Encrypt with Rar=True\"), but ") + archiverName()
            + QStringLiteral(
                " was not found on the executable search path. The encrypted notes were left as they are."));
    }
    return false;
}

void EncryptionSession::toggleArchiveMode()
{
    if (m_busy)
        return;
    const PassScope pass(*this);
    if (!findArchiver()) {
        m_host.showMessage(QStringLiteral("RAR.EXE not found"));
        return;
    }
    // Every encrypted note must be in its plain form, so the next forgetting stores it the new way.
    if (!known() && !decryptImpl())
        return;
    m_state.Settings.RarMode = !m_state.Settings.RarMode;
}

void EncryptionSession::changePassword()
{
    if (m_busy)
        return;
    const PassScope pass(*this);
    // Every visible note back in its encrypted file, then the current password, checked.
    reEncryptImpl();
    if (known() || !askImpl())
        return;
    QString oldPassword = std::exchange(m_password, QString());

    // Every encrypted note, hidden ones too, must open with it before anything changes: a note
    // left under the old password could never be opened again.
    struct Note
    {
        const TabEntry *tab;
        QString encFile;
        QString plainFile;
        QByteArray bytes; // the plain bytes, then the new cipher bytes (cipher mode)
    };
    const bool archive = m_state.Settings.RarMode;
    QList<Note> notes;
    QStringList failures;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &tab = m_state.TabEntry[i];
        const QString encFile = resolvedPath(tab.FilePath);
        if (!tab.Encrypted || !tab.FilePath.endsWith(EncSuffix) || !QFileInfo::exists(encFile))
            continue;
        Note note { &tab, encFile, withoutEnc(encFile), {} };
        BlowfishResult result;
        if (archive) {
            // The archiver can only extract to a file; it is covered and removed again below.
            result = m_host.runWithProgress([&](const ProgressFunction &progress) {
                return ExtractTabFile(note.encFile, note.plainFile, oldPassword, progress);
            });
        } else {
            QFile file(encFile);
            if (!file.open(QIODevice::ReadOnly)) {
                result = { BlowfishError::ReadFailed, encFile + QStringLiteral(": ") + file.errorString() };
            } else {
                // In memory only: the words never touch the disk in the clear on the way.
                note.bytes = file.readAll();
                clsBlowfish cipher;
                result = cipher.DecryptByte(note.bytes, oldPassword);
            }
        }
        if (!result.ok())
            failures << decryptFailure(tab, encFile, result);
        notes << note;
    }
    oldPassword.fill(u'\0');
    const auto dropPlain = [&] {
        for (Note &note : notes) {
            note.bytes.fill('\0');
            if (archive && QFileInfo::exists(note.plainFile))
                overwriteAndRemove(note.plainFile);
        }
    };
    if (!failures.isEmpty()) {
        dropPlain();
        m_host.showMessage(
            QStringLiteral("The password was not changed:\r\n") + failures.join(QStringLiteral("\r\n")));
        return;
    }

    QString newPassword = m_host.askPassword(QStringLiteral("Enter new encryption password"));
    if (newPassword.isEmpty()) {
        dropPlain();
        return;
    }
    if (m_host.askPassword(QStringLiteral("Re-enter password")) != newPassword) {
        dropPlain();
        m_host.showMessage(QStringLiteral("You typed a different password."));
        return;
    }

    // Written beside the old files first, and put in their place only once all are written, so
    // a failure on the way leaves every note under the old password.
    QStringList written;
    const auto dropWritten = [&] {
        for (const QString &file : std::as_const(written))
            QFile::remove(file);
    };
    for (Note &note : notes) {
        const QString fresh = note.encFile + QStringLiteral(".new");
        BlowfishResult result;
        if (archive) {
            result = m_host.runWithProgress([&](const ProgressFunction &progress) {
                return ArchiveTabFile(note.plainFile, fresh, newPassword, progress);
            });
        } else {
            clsBlowfish cipher;
            result = cipher.EncryptByte(note.bytes, newPassword);
            if (result.ok()) {
                const WriteResult saved = writeFileAtomic(fresh, note.bytes, FileAccess::OwnerOnly);
                if (!saved.ok)
                    result = { BlowfishError::WriteFailed, saved.error };
            }
        }
        if (!result.ok()) {
            dropWritten();
            dropPlain();
            newPassword.fill(u'\0');
            m_host.showMessage(QStringLiteral("The password was not changed: ") + result.message);
            return;
        }
        written << fresh;
    }
    dropPlain();

    // The renames are the only step that can leave notes under two passwords; one that fails is
    // named, with where its note under the new password lies, so the user can put it right.
    QStringList notMoved;
    for (const Note &note : std::as_const(notes)) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(note.encFile + QStringLiteral(".new")).constData(),
            QFile::encodeName(note.encFile).constData(), error);
        if (error) {
            notMoved << quoted(*note.tab) + QStringLiteral(": ")
                    + QDir::toNativeSeparators(note.encFile + QStringLiteral(".new"))
                    + QStringLiteral(" could not replace ") + QDir::toNativeSeparators(note.encFile)
                    + QStringLiteral(" (") + QString::fromStdString(error.message()) + u')';
        }
    }
    m_state.Settings.PasswordVerifier = makePasswordVerifier(newPassword);
    newPassword.fill(u'\0');
    m_host.saveConfig();
    if (!notMoved.isEmpty()) {
        m_host.showMessage(QStringLiteral("The new password is set, but these notes are still under the "
                                          "old one; their copies under the new password were kept:\r\n")
            + notMoved.join(QStringLiteral("\r\n")));
    }
}

bool EncryptionSession::idleForget(int idleMinutes, bool userActive)
{
    if (!known()) {
        m_host.passwordKnownChanged(false); // nothing to forget: no note to encrypt, nobody to ask
        return false;
    }
    if (m_busy || m_state.Settings.PassTimeout <= 0 || idleMinutes < m_state.Settings.PassTimeout)
        return false;
    // A question held this back: the user who answered it is not away after all.
    if (userActive)
        return true;
    reEncryptAll();
    return true;
}

} // namespace quillet
