#include "crypto/ArchiveTabFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quillet {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

BlowfishResult failure(BlowfishError error, const QString &file, const QString &reason)
{
    return BlowfishResult { error, native(file) + QStringLiteral(": ") + reason };
}

QString lastNonEmptyLine(const QByteArray &output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

// Why the archiver run did not count, for the user; the archiver's own last word when it had one.
QString archiverFailure(const ShellOutcome &outcome)
{
    QString reason;
    switch (outcome.status) {
    case ShellOutcome::Status::FailedToStart:
        return archiverName() + QStringLiteral(" could not be started: ") + outcome.errorText;
    case ShellOutcome::Status::Crashed:
        reason = archiverName() + QStringLiteral(" crashed");
        break;
    case ShellOutcome::Status::Exited:
        reason
            = archiverName() + QStringLiteral(" ended with exit code ") + QString::number(outcome.exitCode);
        break;
    }
    if (!outcome.lastErrorLine.isEmpty())
        reason += QStringLiteral(" (") + outcome.lastErrorLine + u')';
    return reason;
}

QString notFound()
{
    return archiverName() + QStringLiteral(" was not found on the executable search path");
}

// A file already where the archiver is going to write moves out of its way for the run, so that
// whether the archiver wrote anything can be told afterwards, and so that a failed run can give the
// earlier file back. (Given an existing archive, the archiver would add to it rather than replace
// it.)
class SetAside
{
public:
    explicit SetAside(const QString &path)
        : m_path(path)
    {
        if (!QFile::exists(path))
            return;
        for (int n = 1; n < 1000; ++n) {
            const QString candidate = path + QStringLiteral(".aside") + QString::number(n);
            if (!QFile::exists(candidate)) {
                if (QFile::rename(path, candidate))
                    m_aside = candidate;
                break;
            }
        }
        m_failed = m_aside.isEmpty();
    }
    SetAside(const SetAside &) = delete;
    SetAside &operator=(const SetAside &) = delete;

    // The file was there and could not be moved.
    bool failed() const { return m_failed; }

    // The run's result stands: the earlier file is no longer wanted.
    void drop()
    {
        if (!m_aside.isEmpty())
            QFile::remove(m_aside);
        m_aside.clear();
    }

    // The run's result is discarded: whatever it left at the path goes, and the earlier file comes
    // back. Empty, or a sentence for the user when the earlier file could not come back.
    QString restore()
    {
        QFile::remove(m_path);
        if (m_aside.isEmpty())
            return {};
        const QString aside = m_aside;
        m_aside.clear();
        if (QFile::rename(aside, m_path))
            return {};
        return QStringLiteral("; the earlier file is kept as ") + native(aside);
    }

private:
    QString m_path;
    QString m_aside;
    bool m_failed = false;
};

} // namespace

ShellOutcome ShellAndWait(const QString &program, const QStringList &arguments)
{
    ShellOutcome outcome;
    QProcess process;
    // Nothing here limits the wait, so a program that asks for input must read end-of-file and give
    // up rather than wait for an answer no one can type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // A program that cannot start is known by now on most systems; the loop is not entered then,
    // since nothing would come to end it.
    if (process.state() != QProcess::NotRunning && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, [&loop] { loop.quit(); });
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Without an application there is no queue to serve. With one that is quitting, the loop
    // returns early while the archiver may be halfway through moving a note: it is let finish.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    if (process.error() == QProcess::FailedToStart) {
        outcome.status = ShellOutcome::Status::FailedToStart;
        outcome.errorText = process.errorString();
        return outcome;
    }
    outcome.lastErrorLine = lastNonEmptyLine(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        outcome.status = ShellOutcome::Status::Crashed;
        outcome.errorText = process.errorString();
    } else {
        outcome.status = ShellOutcome::Status::Exited;
        outcome.exitCode = process.exitCode();
    }
    return outcome;
}

QString archiverName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("rar.exe");
#else
    return QStringLiteral("rar");
#endif
}

std::optional<QString> findArchiver()
{
    // On Windows the search adds the executable suffixes itself, so "rar" finds rar.exe.
    const QString path = QStandardPaths::findExecutable(QStringLiteral("rar"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

BlowfishResult ArchiveTabFile(
    const QString &inFile, const QString &outFile, const QString &password, const ProgressFunction &progress)
{
    if (progress)
        progress(0);
    if (!QFile::exists(inFile))
        return failure(BlowfishError::SourceMissing, inFile, QStringLiteral("the file does not exist"));
    const std::optional<QString> archiver = findArchiver();
    if (!archiver)
        return failure(BlowfishError::WriteFailed, inFile, notFound());
    // "-p" alone would make the archiver ask for a password instead.
    if (password.isEmpty())
        return failure(BlowfishError::WriteFailed, inFile, QStringLiteral("no password to encrypt with"));

    SetAside earlier(outFile);
    if (earlier.failed())
        return failure(BlowfishError::WriteFailed, outFile,
            QStringLiteral("the existing file could not be moved out of the way"));

    // Full paths: a relative name starting with "-" would read as a switch.
    const ShellOutcome outcome = ShellAndWait(*archiver,
        { QStringLiteral("m"), QStringLiteral("-p") + password, native(QFileInfo(outFile).absoluteFilePath()),
            native(QFileInfo(inFile).absoluteFilePath()) });
    const bool inGone = !QFile::exists(inFile);
    const bool outThere = QFile::exists(outFile);
    if (outcome.exitedWith(0) && inGone && outThere) {
        earlier.drop();
        if (progress)
            progress(100);
        return {};
    }

    QString reason;
    if (!outcome.exitedWith(0))
        reason = archiverFailure(outcome);
    else if (!outThere)
        reason = archiverName() + QStringLiteral(" reported success but did not write ") + native(outFile);
    else
        reason = archiverName() + QStringLiteral(" wrote ") + native(outFile)
            + QStringLiteral(" but left the plain file in place");

    if (!inGone) {
        // The plain file is the note, and this run's archive is not to be trusted.
        reason += earlier.restore();
    } else if (outThere) {
        // The archiver took the plain file away: its archive is all there is of the note now.
        earlier.drop();
        reason += QStringLiteral("; the note is in ") + native(outFile);
    } else {
        reason += QStringLiteral("; the plain file is gone as well");
        reason += earlier.restore();
    }
    return failure(BlowfishError::WriteFailed, inFile, reason);
}

BlowfishResult ExtractTabFile(
    const QString &inFile, const QString &outFile, const QString &password, const ProgressFunction &progress)
{
    if (progress)
        progress(0);
    if (!QFile::exists(inFile))
        return failure(BlowfishError::SourceMissing, inFile, QStringLiteral("the file does not exist"));
    const std::optional<QString> archiver = findArchiver();
    if (!archiver)
        return failure(BlowfishError::ReadFailed, inFile, notFound());
    if (password.isEmpty())
        return failure(BlowfishError::ReadFailed, inFile, QStringLiteral("no password to decrypt with"));

    SetAside earlier(outFile);
    if (earlier.failed())
        return failure(BlowfishError::WriteFailed, outFile,
            QStringLiteral("the existing file could not be moved out of the way"));

    // The archiver takes a destination ending in a separator as a folder.
    QString folder = native(QFileInfo(outFile).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const ShellOutcome outcome = ShellAndWait(*archiver,
        { QStringLiteral("e"), QStringLiteral("-o+"), QStringLiteral("-p") + password,
            native(QFileInfo(inFile).absoluteFilePath()), folder });
    const bool outThere = QFile::exists(outFile);
    if (outcome.exitedWith(0) && outThere) {
        earlier.drop();
        if (progress)
            progress(100);
        return {};
    }

    QString reason;
    if (!outcome.exitedWith(0))
        reason = archiverFailure(outcome);
    else
        reason = archiverName() + QStringLiteral(" reported success but did not write ") + native(outFile);
    // Whatever a failed run left at outFile (a file cut short, one under a wrong password) is not
    // the note.
    reason += earlier.restore();
    return failure(BlowfishError::ReadFailed, inFile, reason);
}

} // namespace quillet
