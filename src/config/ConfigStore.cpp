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

// How many safety copies are looked at, at most; far more than anybody keeps.
constexpr int MaxSafetyCopies = 999;

// The parts of the state the configuration dialog shows and changes, as text: caret positions,
// bookmarks, the password and the menu's options change elsewhere.
QString dialogView(const AppState &state)
{
    AppState view = state;
    for (TabEntry &entry : view.TabEntry) {
        entry.CaretPos = 0;
        entry.Bookmarks.clear();
    }
    view.Settings.WrapLines = false;
    view.Settings.RarMode = false;
    view.Settings.PassTimeout = 0;
    return composeConfig(view, QString());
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

QString ConfigStore::copyPath(int number) const
{
    const QString first = inFolder(m_folder, "Quillet.cfg.bad");
    return number <= 1 ? first : first + QLatin1Char('.') + QString::number(number);
}

QString ConfigStore::badCopyPath() const
{
    for (int number = 1; number < MaxSafetyCopies; ++number) {
        if (!QFileInfo::exists(copyPath(number)))
            return copyPath(number);
    }
    return copyPath(MaxSafetyCopies);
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

    m_keptTabLines.clear();
    QString text;
    QByteArray loadedBytes;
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
        loadedBytes = read.data;
        const DecodedText decoded = decodeText(read.data);
        // The file is in the ANSI code page unless its bytes say otherwise.
        m_encoding
            = decoded.encoding == TextEncoding::Undetermined ? TextEncoding::Windows1252 : decoded.encoding;
        text = toCrLf(decoded.text);
    }

    ConfigLoadReport report = loadConfigText(text, state);
    m_keptTabLines = report.unreadTabLines;
    m_loadedDialogView = dialogView(state);
    // An incomplete load owes a copy of the file, unless one is there already.
    m_badCopyPending = false;
    QString existingCopy;
    if (report.failed || !m_keptTabLines.isEmpty()) {
        existingCopy = copyHolding(loadedBytes);
        m_badCopyPending = existingCopy.isEmpty();
    }
    if (report.failed)
        report.faultReason = QDir::toNativeSeparators(path) + QStringLiteral(": ") + report.faultReason;
    if (!m_keptTabLines.isEmpty())
        report.message += QLatin1Char('\n')
            + QStringLiteral(
                "Those notes stay in %1 until the list is changed in the configuration dialog (F4).")
                  .arg(QDir::toNativeSeparators(path));
    if (m_badCopyPending)
        report.message += keptAsMessage(badCopyPath());
    else if (!existingCopy.isEmpty())
        report.message += QLatin1Char('\n')
            + QStringLiteral("A copy of the file as it was is in %1.")
                  .arg(QDir::toNativeSeparators(existingCopy));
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

QString ConfigStore::copyHolding(const QByteArray &bytes)
{
    // What this run wrote itself holds nothing the copy it made before does not (a reload that
    // finds the same fault again owes none), and the same faulty file at every start would
    // otherwise leave a new copy each time.
    if (!m_lastCopy.isEmpty() && bytes == m_lastWritten)
        return m_lastCopy;
    for (int number = 1; number < MaxSafetyCopies && QFileInfo::exists(copyPath(number)); ++number) {
        const ReadResult copy = readWholeFile(copyPath(number));
        if (copy.ok && copy.data == bytes)
            return copyPath(number);
    }
    return QString();
}

WriteResult ConfigStore::keepSafetyCopy()
{
    const QString path = configPath();
    if (!QFileInfo::exists(path))
        return WriteResult { true, QString() };
    const ReadResult current = readWholeFile(path);
    if (!current.ok)
        return WriteResult { false, QStringLiteral("cannot keep a copy before saving: ") + current.error };
    if (const QString existing = copyHolding(current.data); !existing.isEmpty()) {
        m_lastCopy = existing;
        return WriteResult { true, QString() };
    }
    const QString target = badCopyPath();
    const WriteResult copy = writeFileAtomic(target, current.data, FileAccess::OwnerOnly);
    if (!copy.ok)
        return WriteResult { false, QStringLiteral("cannot keep a copy before saving: ") + copy.error };
    m_lastCopy = target;
    return copy;
}

WriteResult ConfigStore::save(
    const AppState &state, const VerifierFunction &verifier, ConfigSaveOrigin origin)
{
    // The state after an incomplete load lacks what could not be read; keep the user's file as
    // it stands before overwriting it, and do not overwrite it if that copy cannot be made.
    if (m_badCopyPending) {
        const WriteResult copy = keepSafetyCopy();
        if (!copy.ok)
            return copy;
    }
    m_badCopyPending = false;

    // A list the user changed in the dialog is the list they want, without the lines it never showed.
    if (origin == ConfigSaveOrigin::ConfigDialog && !m_keptTabLines.isEmpty()
        && dialogView(state) != m_loadedDialogView)
        m_keptTabLines.clear();

    QString text = composeConfig(state, verifierToStore(state, verifier));
    for (const QString &line : std::as_const(m_keptTabLines))
        text += line + QLatin1String("\r\n");

    TextEncoding used = m_encoding;
    const QByteArray bytes = encodeText(text, m_encoding, &used);
    const WriteResult written = writeFileAtomic(configPath(), bytes, FileAccess::OwnerOnly);
    if (written.ok) {
        m_encoding = used;
        m_lastWritten = bytes;
    }
    return written;
}

} // namespace quillet
