// Encrypted tab files kept as password-protected archives of the external archiver (rar) instead
// of buffers of our own cipher. ArchiveTabFile and ExtractTabFile have the shape of EncryptTabFile
// and DecryptTabFile, so the caller picks a pair by Settings.RarMode and handles both alike.
#pragma once

#include "crypto/TabFileCrypto.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

struct ShellOutcome
{
    enum class Status {
        Exited, // ran and ended by itself: exitCode is what it returned
        FailedToStart, // missing, not executable, or no program given
        Crashed, // ended by a signal or an exception
    };
    Status status = Status::FailedToStart;
    int exitCode = -1; // only when Exited
    QString errorText; // why it did not start or did not end by itself; empty when Exited
    QString lastErrorLine; // the last non-empty line the program wrote to its error output

    bool exitedWith(int code) const { return status == Status::Exited && exitCode == code; }
};

// Runs the program with these arguments, each passed as one argument whatever it holds (no shell
// sees them), and waits for it to end while the event queue goes on being served, user input
// excluded. There is no time limit. The program reads end-of-file if it asks for anything, and
// what it writes to its standard output is dropped.
ShellOutcome ShellAndWait(const QString &program, const QStringList &arguments);

// "rar", or "rar.exe" on Windows: the program looked for, as the user knows it.
QString archiverName();
// The archiver's full path when it is on the executable search path.
std::optional<QString> findArchiver();

// Moves inFile into a new archive outFile (by convention inFile + ".enc") under the password:
// runs `rar m -p<password> <outFile> <inFile>`. Succeeds only when the archiver returned 0, the
// archive is there and inFile is gone. While inFile is still there after a failure, it is the
// note: the archive made by this call is removed again and an earlier outFile restored. When the
// archiver took inFile away and failed anyway, its archive is kept, as it holds the note.
// progress receives 0 before and 100 after a success; the archiver tells nothing in between.
BlowfishResult ArchiveTabFile(const QString &inFile, const QString &outFile, const QString &password,
    const ProgressFunction &progress = {});
// Extracts the file stored in the archive inFile into the folder of outFile:
// runs `rar e -o+ -p<password> <inFile> <folder of outFile>/`. The archive stores the file under
// the name it had when archived, which is outFile's own name. Succeeds only when the archiver
// returned 0 and outFile is there. inFile is never removed; on a failure (a wrong password
// included) outFile is left as it was before the call.
BlowfishResult ExtractTabFile(const QString &inFile, const QString &outFile, const QString &password,
    const ProgressFunction &progress = {});

} // namespace quillet
