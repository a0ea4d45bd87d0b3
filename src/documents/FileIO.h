// Whole-file reads and atomic whole-file writes, with the reason when they fail.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillet {

struct ReadResult
{
    bool ok = false;
    QByteArray data;
    QString error; // "<path>: <reason>" when !ok
};

struct WriteResult
{
    bool ok = false;
    QString error; // "<path>: <reason>" when !ok
};

ReadResult readWholeFile(const QString &path);

// Who may read a written file. AsBefore: a file that exists keeps its mode, a new one gets the
// usual one. OwnerOnly: the user alone (0600), new or not: for files that hold secrets.
enum class FileAccess { AsBefore, OwnerOnly };

// Writes through a temporary file beside the target and renames it over the target, so a crash
// or a full disk leaves either the old file or the new one, never half of either.
WriteResult writeFileAtomic(
    const QString &path, const QByteArray &data, FileAccess access = FileAccess::AsBefore);

// Copies a file the same way, in pieces, so a large note needs no more memory than one piece.
WriteResult copyFileAtomic(
    const QString &source, const QString &target, FileAccess access = FileAccess::AsBefore);

// Writes zeros over a file before removing it, so the words it held do not stay behind in the
// freed disk blocks. True when the file is gone.
bool overwriteAndRemove(const QString &path);

} // namespace quillet
