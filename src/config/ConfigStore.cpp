// Quillet.cfg on disk: finding or creating it, reading it into the state, writing it back.
#include "config/ConfigStore.h"

#include "crypto/TabFileCrypto.h"

#include <QDir>
#include <QFileInfo>

namespace quillet {

namespace {

QString inFolder(const QString &folder, const char *name)
{
    return QDir(folder).filePath(QLatin1String(name));
}

// Appended to the error message so the user knows where the unread part of the file will be.
QString keptAsMessage(const QString &badCopyPath)
{
    return QLatin1Char('\n')
        + QStringLiteral("The file as it was will be kept as %1 when the configuration is next saved.")
              .arg(QDir::toNativeSeparators(badCopyPath));
}

} // namespace

ConfigStore::ConfigStore(const QString &programFolder)
    : m_folder(programFolder)
{ }

QString ConfigStore::configPath() const
{
    return inFolder(m_folder, "Quillet.cfg");
}

QString ConfigStore::legacyPath() const
{
    return inFolder(m_folder, "Scriva.cfg");
}

QString ConfigStore::badCopyPath() const
{
    return inFolder(m_folder, "Quillet.cfg.bad");
}

ConfigLoadReport ConfigStore::load(AppState &state, const QString &editorText)
{
    const QString path = configPath();
    const auto fileFault = [&](const QString &reason) {
        state.CurrentTab = -1;
        state.TextChanged = false;
        ConfigLoadReport report;
        report.failed = true;
        report.faultReason = reason;
        report.message = configErrorMessage();
        return report;
    };

    QString text;
    if (!QFileInfo::exists(path) && !QFileInfo::exists(legacyPath())) {
        // First start: the file begins as whatever the editor holds, which is nothing then.
        text = toCrLf(editorText);
        TextEncoding used = TextEncoding::Windows1252;
        const QByteArray bytes = encodeText(text, TextEncoding::Windows1252, &used);
        const WriteResult created = writeFileAtomic(path, bytes, FileAccess::OwnerOnly);
        if (!created.ok)
            return fileFault(created.error);
        m_encoding = used;
    } else {
        if (!QFileInfo::exists(path)) {
            // An older release's file: take it over, leaving the original where it is.
            const ReadResult legacy = readWholeFile(legacyPath());
            if (!legacy.ok)
                return fileFault(legacy.error);
            const WriteResult copied = writeFileAtomic(path, legacy.data, FileAccess::OwnerOnly);
            if (!copied.ok)
                return fileFault(copied.error);
        }
        const ReadResult read = readWholeFile(path);
        if (!read.ok) {
            // Whatever is in there, a save must not overwrite it unseen.
            m_badCopyPending = true;
            ConfigLoadReport report = fileFault(read.error);
            report.message += keptAsMessage(badCopyPath());
            return report;
        }
        const DecodedText decoded = decodeText(read.data);
        // The file is in the ANSI code page unless its bytes say otherwise.
        m_encoding
            = decoded.encoding == TextEncoding::Undetermined ? TextEncoding::Windows1252 : decoded.encoding;
        text = toCrLf(decoded.text);
    }

    ConfigLoadReport report = loadConfigText(text, state);
    m_badCopyPending = report.failed;
    if (report.failed) {
        report.faultReason = QDir::toNativeSeparators(path) + QStringLiteral(": ") + report.faultReason;
        report.message += keptAsMessage(badCopyPath());
    }
    return report;
}

QString ConfigStore::verifierToStore(const AppState &state, const VerifierFunction &verifier)
{
    const QString stored = state.Settings.PasswordVerifier;
    // A salted verifier is written as it is: making another costs a tenth of a second at every
    // hide of the editor and protects nothing more.
    if (!verifier || isSaltedPasswordVerifier(stored))
        return stored;
    if (stored.isEmpty())
        return QString();

    // The old form holds the password itself, readable by anybody who has the program, so it is
    // replaced now rather than when the password is next typed. The password it decrypts to is
    // the one it accepts, so the new verifier accepts the same one. The state keeps the old
    // value until the password changes; the replacement is remembered so that later saves in
    // this run write it again instead of making yet another.
    if (stored == m_renewedFrom)
        return m_renewed;
    const QString password = passwordFromOldVerifier(stored);
    if (password.isEmpty())
        return stored; // accepts no password; kept as the user's file had it
    m_renewedFrom = stored;
    m_renewed = verifier(password);
    return m_renewed;
}

WriteResult ConfigStore::save(const AppState &state, const VerifierFunction &verifier)
{
    const QString path = configPath();

    // The state after a failed load lacks whatever came after the fault; keep the user's file
    // as it stands before overwriting it, and do not overwrite it if that copy cannot be made.
    if (m_badCopyPending && QFileInfo::exists(path)) {
        const ReadResult current = readWholeFile(path);
        if (!current.ok)
            return WriteResult { false,
                QStringLiteral("cannot keep a copy before saving: ") + current.error };
        const WriteResult copy = writeFileAtomic(badCopyPath(), current.data, FileAccess::OwnerOnly);
        if (!copy.ok)
            return WriteResult { false, QStringLiteral("cannot keep a copy before saving: ") + copy.error };
    }
    m_badCopyPending = false;

    TextEncoding used = m_encoding;
    const QByteArray bytes
        = encodeText(composeConfig(state, verifierToStore(state, verifier)), m_encoding, &used);
    const WriteResult written = writeFileAtomic(path, bytes, FileAccess::OwnerOnly);
    if (written.ok)
        m_encoding = used;
    return written;
}

} // namespace quillet
