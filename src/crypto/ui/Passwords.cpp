// The one password of the encrypted notes: asking for it, decrypting every visible encrypted note
// while it is known, encrypting them again when it is forgotten, and forgetting it when idle.
#include "crypto/ArchiveTabFile.h"
#include "crypto/TabFileCrypto.h"
#include "dialogs/ui/StatusForm.h"
#include "documents/FileIO.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>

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

// What the user reads when a note does not decrypt: its name once, and what it means.
QString decryptFailure(const TabEntry &tab, const QString &encFile, const BlowfishResult &result)
{
    const QString name = QStringLiteral("\"") + tab.Description + QStringLiteral("\" (")
        + QDir::toNativeSeparators(encFile) + u')';
    switch (result.error) {
    case BlowfishError::None:
        return QString();
    case BlowfishError::SourceMissing:
    case BlowfishError::DestinationExists:
    case BlowfishError::ReadFailed:
    case BlowfishError::WriteFailed:
        // The message names the file and the system's reason already.
        return QStringLiteral("\"") + tab.Description + QStringLiteral("\": ") + result.message;
    default:
        return name
            + QStringLiteral(" is damaged or was encrypted with another password; it was left as it is.");
    }
}

} // namespace

void Form1::adoptDecryptedFiles()
{
    if (m_state.CurrentPassword.isEmpty())
        return;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plain = tab.FilePath.left(tab.FilePath.size() - EncSuffix.size());
        if (!QFileInfo::exists(resolvedPath(tab.FilePath)) && QFileInfo::exists(resolvedPath(plain))) {
            tab.FilePath = plain;
            tab.FileType = plain.right(3);
        }
    }
}

namespace {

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

} // namespace

QString Form1::keepBothCopies(TabEntry &tab)
{
    const QString encFile = resolvedPath(tab.FilePath);
    const QString plainFile = encFile.left(encFile.size() - EncSuffix.size());
    const bool plainNewer = QFileInfo(plainFile).lastModified() > QFileInfo(encFile).lastModified();
    QString older;
    if (plainNewer) {
        // The plain file holds the later words: it is the note. The older one stays encrypted.
        older = olderCopyName(encFile);
        if (!QFile::rename(encFile, older))
            return QStringLiteral("\"") + tab.Description + QStringLiteral("\": could not keep ")
                + QDir::toNativeSeparators(encFile)
                + QStringLiteral(" aside; both files were left as they are.");
        tab.FilePath = tab.FilePath.left(tab.FilePath.size() - EncSuffix.size());
        tab.FileType = tab.FilePath.right(3);
    } else {
        // The encrypted file is the note; the older plain copy is kept, but encrypted.
        older = olderCopyName(plainFile) + EncSuffix;
        const bool archive = m_state.Settings.RarMode;
        const BlowfishResult result = runWithProgress([&](const ProgressFunction &progress) {
            return archive ? ArchiveTabFile(plainFile, older, m_state.CurrentPassword, progress)
                           : EncryptTabFile(plainFile, older, m_state.CurrentPassword, progress);
        });
        if (!result.ok())
            return QStringLiteral("\"") + tab.Description + QStringLiteral("\": ") + result.message;
        if (QFileInfo::exists(plainFile))
            overwriteAndRemove(plainFile);
    }
    return QStringLiteral("\"") + tab.Description + QStringLiteral("\": both ")
        + QDir::toNativeSeparators(plainFile) + QStringLiteral(" and ") + QDir::toNativeSeparators(encFile)
        + QStringLiteral(" were there. The newer, ")
        + QDir::toNativeSeparators(plainNewer ? plainFile : encFile)
        + QStringLiteral(", is the note; the older was kept, encrypted, as ")
        + QDir::toNativeSeparators(older) + u'.';
}

bool Form1::encryptLeftDecrypted()
{
    // Only while the password is not known: while it is, plain files are the decrypted notes.
    if (!m_state.CurrentPassword.isEmpty() || m_passesRunning)
        return true;
    const auto pass = m_gate.hold();
    QList<qint16> left;
    QStringList names;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plain = tab.FilePath.left(tab.FilePath.size() - EncSuffix.size());
        // Either only the plain file is there, or both are (a run ended between writing one and
        // removing the other): in both cases the words lie in the clear.
        if (QFileInfo::exists(resolvedPath(plain))) {
            left << qint16(i);
            names << QStringLiteral("\"") + tab.Description + QStringLiteral("\" (")
                    + QDir::toNativeSeparators(resolvedPath(plain)) + u')';
        }
    }
    if (left.isEmpty())
        return true;
    if (!std::exchange(m_toldLeftDecrypted, true)) {
        showMessage(names.join(QStringLiteral(",\r\n"))
            + (left.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
            + QStringLiteral(" left unencrypted when Quillet last ended; ")
            + (left.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"))
            + QStringLiteral(" will be encrypted again as soon as you give the password."));
    }
    if (!ask4Pass())
        return false; // asked again at the next decryption, F5 or quit
    QStringList both;
    for (const qint16 i : std::as_const(left)) {
        if (QFileInfo::exists(resolvedPath(m_state.TabEntry[i].FilePath)))
            both << keepBothCopies(m_state.TabEntry[i]);
    }
    // Known now: these are decrypted notes like any other, and the forgetting pass encrypts them.
    adoptDecryptedFiles();
    reEncryptAll();
    if (!both.isEmpty())
        showMessage(both.join(QStringLiteral("\r\n")));
    return true;
}

QString Form1::askPassword(const QString &label, bool hidden)
{
    m_platform.windows.setTopmost(this, false);
    const auto answer
        = m_platform.desktop.inputBox(label, QApplication::applicationName(), QString(), hidden);
    m_platform.windows.setTopmost(this, true);
    return answer.value_or(QString());
}

bool Form1::ask4Pass()
{
    // Busy from before the first question to after the last, so nothing from outside slips in
    // between them.
    const auto pass = m_gate.hold();
    EditorHide();
    const bool firstPassword = m_state.Settings.PasswordVerifier.isEmpty();
    // The password counts as known only once it is confirmed or checked: until then nothing may
    // encrypt with it or store a check of it.
    m_state.CurrentPassword.clear();
    const QString entered = askPassword(firstPassword ? QStringLiteral("Enter new encryption password")
                                                      : QStringLiteral("Encryption password?"));
    if (entered.isEmpty())
        return false;

    if (firstPassword) {
        const QString again = askPassword(QStringLiteral("Re-enter password"));
        if (again != entered) {
            showMessage(QStringLiteral("You typed a different password."));
            return false;
        }
        m_state.CurrentPassword = entered;
        m_state.Settings.PasswordVerifier = makePasswordVerifier(entered);
        return true;
    }
    if (verifierMatches(m_state.Settings.PasswordVerifier, entered)) {
        m_state.CurrentPassword = entered;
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
    showMessage(QStringLiteral("Wrong Password!"));
    return false;
}

BlowfishResult Form1::runWithProgress(const std::function<BlowfishResult(const ProgressFunction &)> &work)
{
    StatusForm status(m_platform.desktop);
    status.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BlowfishResult result = work([&status](int percent) { status.setPercent(percent); });
    QApplication::restoreOverrideCursor();
    return result;
}

bool Form1::decryptAll()
{
    if (m_passesRunning)
        return false;
    const auto pass = m_gate.hold();
    if (!archiverReady())
        return false;
    if (m_state.CurrentPassword.isEmpty() && !ask4Pass())
        return false;
    if (m_state.Settings.PassTimeout > 0)
        Timer2->start();

    m_passesRunning = true;
    QStringList failures;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || !tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString enc = tab.FilePath;
        const QString plain = enc.left(enc.size() - EncSuffix.size());
        const QString encFile = resolvedPath(enc);
        const QString plainFile = resolvedPath(plain);
        bool nowPlain = false;
        if (QFileInfo::exists(encFile) && QFileInfo::exists(plainFile)) {
            // Decrypting would write over the plain copy, which may hold the later words.
            failures << keepBothCopies(tab);
            nowPlain = !tab.FilePath.endsWith(EncSuffix);
        }
        if (nowPlain) {
        } else if (!QFileInfo::exists(encFile) && QFileInfo::exists(plainFile)) {
            // An earlier encryption left no encrypted file: the plain one is still the note.
            nowPlain = true;
        } else {
            const bool archive = m_state.Settings.RarMode;
            const BlowfishResult result = runWithProgress([&](const ProgressFunction &progress) {
                return archive ? ExtractTabFile(encFile, plainFile, m_state.CurrentPassword, progress)
                               : DecryptTabFile(encFile, plainFile, m_state.CurrentPassword, progress);
            });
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
    m_passesRunning = false;
    if (!failures.isEmpty())
        showMessage(failures.join(QStringLiteral("\r\n")));
    return true;
}

void Form1::reEncryptAll()
{
    if (m_collaborators.reEncryptAll) {
        m_collaborators.reEncryptAll();
        return;
    }
    if (m_passesRunning)
        return;
    // Notes a crashed run left in the clear cannot wait for a password that is never asked for.
    if (m_state.CurrentPassword.isEmpty()) {
        encryptLeftDecrypted();
        return;
    }
    const auto pass = m_gate.hold();
    // Without its archiver, archive mode cannot encrypt: the notes stay as they are, and so does
    // the password, rather than a plain note being fed to the cipher under an archive's name.
    if (!archiverReady())
        return;
    m_passesRunning = true;
    EditorHide();
    QStringList failures;
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (!tab.Encrypted || !tab.Visible || tab.FilePath.endsWith(EncSuffix))
            continue;
        const QString plain = tab.FilePath;
        const QString enc = plain + EncSuffix;
        const QString plainFile = resolvedPath(plain);
        const QString encFile = resolvedPath(enc);
        const bool archive = m_state.Settings.RarMode;
        const BlowfishResult result = runWithProgress([&](const ProgressFunction &progress) {
            return archive ? ArchiveTabFile(plainFile, encFile, m_state.CurrentPassword, progress)
                           : EncryptTabFile(plainFile, encFile, m_state.CurrentPassword, progress);
        });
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
        if (rtfData)
            rtfData->setText(QString());
        m_state.CurrentTab = -1;
        m_state.TextChanged = false;
    }
    Timer2->stop();
    SaveConfig();
    m_state.CurrentPassword.clear();
    m_passesRunning = false;
    if (!failures.isEmpty())
        showMessage(QStringLiteral("Could not encrypt:\r\n") + failures.join(QStringLiteral("\r\n")));
}

void Form1::mnuEncrypted_Click()
{
    const qint16 current = m_state.CurrentTab;
    if (current < 0 || current >= MaxTabs)
        return;
    if (!m_state.TabEntry[current].Encrypted) {
        if (m_state.CurrentPassword.isEmpty() && !decryptAll())
            return;
        m_state.TabEntry[current].Encrypted = true;
    } else {
        m_state.TabEntry[current].Encrypted = false;
    }
}

bool Form1::archiverReady()
{
    if (!m_state.Settings.RarMode || findArchiver())
        return true;
    if (!std::exchange(m_toldNoArchiver, true)) {
        showMessage(QStringLiteral("Encrypted notes are kept as ") + archiverName()
            + QStringLiteral(" archives (Quillet.cfg: \"Encrypt with Rar=True\"), but ") + archiverName()
            + QStringLiteral(
                " was not found on the executable search path. The encrypted notes were left as they are."));
    }
    return false;
}

void Form1::mnuRAR_Click()
{
    const auto pass = m_gate.hold();
    if (!findArchiver()) {
        showMessage(QStringLiteral("RAR.EXE not found"));
        return;
    }
    // Every encrypted note must be in its plain form, so the next forgetting stores it the new way.
    if (m_state.CurrentPassword.isEmpty() && !decryptAll())
        return;
    m_state.Settings.RarMode = !m_state.Settings.RarMode;
}

void Form1::mnuPassChange_Click()
{
    const auto pass = m_gate.hold();
    // Every visible note back in its encrypted file, then the current password, checked.
    reEncryptAll();
    if (!m_state.CurrentPassword.isEmpty() || !ask4Pass())
        return;
    const QString oldPassword = m_state.CurrentPassword;
    m_state.CurrentPassword.clear();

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
        Note note { &tab, encFile, encFile.left(encFile.size() - EncSuffix.size()), {} };
        BlowfishResult result;
        if (archive) {
            // The archiver can only extract to a file; it is covered and removed again below.
            result = runWithProgress([&](const ProgressFunction &progress) {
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
    const auto dropExtracted = [&] {
        for (const Note &note : std::as_const(notes)) {
            if (archive && QFileInfo::exists(note.plainFile))
                overwriteAndRemove(note.plainFile);
        }
    };
    if (!failures.isEmpty()) {
        dropExtracted();
        showMessage(
            QStringLiteral("The password was not changed:\r\n") + failures.join(QStringLiteral("\r\n")));
        return;
    }

    const QString newPassword = askPassword(QStringLiteral("Enter new encryption password"));
    if (newPassword.isEmpty()) {
        dropExtracted();
        return;
    }
    if (askPassword(QStringLiteral("Re-enter password")) != newPassword) {
        dropExtracted();
        showMessage(QStringLiteral("You typed a different password."));
        return;
    }

    // Written beside the old files first, and put in their place only once all are written, so
    // the notes never end up under two passwords.
    QStringList written;
    for (Note &note : notes) {
        const QString fresh = note.encFile + QStringLiteral(".new");
        BlowfishResult result;
        if (archive) {
            result = runWithProgress([&](const ProgressFunction &progress) {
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
            for (const QString &file : std::as_const(written))
                QFile::remove(file);
            dropExtracted();
            showMessage(QStringLiteral("The password was not changed: ") + result.message);
            return;
        }
        written << fresh;
    }
    for (const Note &note : std::as_const(notes)) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(note.encFile + QStringLiteral(".new")).constData(),
            QFile::encodeName(note.encFile).constData(), error);
    }
    m_state.Settings.PasswordVerifier = makePasswordVerifier(newPassword);
    SaveConfig();
}

void Form1::mnuPassAutoForget_Click()
{
    const QString answer = askPassword(
        QStringLiteral("Enter number of minutes to auto forget password when idle (minimum=2, 0 to disable)"),
        false);
    bool ok = false;
    const double value = answer.trimmed().toDouble(&ok);
    if (!ok || value < -32768 || value > 32767) {
        showMessage(QStringLiteral("Try again with a number."));
        return;
    }
    const auto minutes = qint16(qRound(value));
    // One minute would fire on the very next tick; two is the least that means anything.
    m_state.Settings.PassTimeout = minutes == 1 ? 2 : qint16(minutes - 1);
    if (minutes < 1)
        Timer2->stop();
    else
        Timer2->start();
    SaveConfig();
}

QString Form1::autoForgetCaption() const
{
    const QString start = QStringLiteral("Set \"auto forget\" in inactive minutes. now set to:");
    if (m_state.Settings.PassTimeout < 1)
        return start + QStringLiteral(" disabled");
    return start + QString::number(m_state.Settings.PassTimeout + 1);
}

namespace {

// Whether the user did something since the last look: moved the pointer or holds a key down.
bool userActive(const platform::Desktop &desktop, QPoint &lastCursor)
{
    const QPoint cursor = desktop.cursorPosition();
    if (cursor != lastCursor) {
        lastCursor = cursor;
        return true;
    }
    return desktop.characterKeyDown();
}

} // namespace

void Form1::Timer2_Timer()
{
    // The count goes on while a question is open; only the forgetting waits for it to close.
    IdleMinutes = userActive(m_platform.desktop, m_lastCursor) ? 0 : qint16(IdleMinutes + 1);
    if (m_state.Settings.PassTimeout > 0 && IdleMinutes >= m_state.Settings.PassTimeout)
        m_gate.post(
            EventGate::Busy::Defer, [this] { idleForget(); }, QStringLiteral("idle forget"));
}

void Form1::idleForget()
{
    if (m_state.CurrentPassword.isEmpty()) {
        Timer2->stop(); // nothing to forget: no note to encrypt, and nobody to ask
        return;
    }
    if (m_state.Settings.PassTimeout <= 0 || IdleMinutes < m_state.Settings.PassTimeout)
        return;
    // A question held this back: the user who answered it is not away after all.
    if (userActive(m_platform.desktop, m_lastCursor)) {
        IdleMinutes = 0;
        return;
    }
    reEncryptAll();
    IdleMinutes = 0;
    Timer2->stop();
}

} // namespace quillet
