#include "documents/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillet {

namespace {
QString describe(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

// Set on the temporary file before a byte is written, so the secret is never readable by others,
// not even for the moment before the rename.
bool applyAccess(QSaveFile &file, FileAccess access)
{
    return access == FileAccess::AsBefore
        || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

ReadResult readWholeFile(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = describe(path, file.errorString());
        return result;
    }
    result.data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = describe(path, file.errorString());
        result.data.clear();
        return result;
    }
    result.ok = true;
    return result;
}

WriteResult writeFileAtomic(const QString &path, const QByteArray &data, FileAccess access)
{
    WriteResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !applyAccess(file, access)) {
        result.error = describe(path, file.errorString());
        return result;
    }
    if (file.write(data) != data.size()) {
        result.error = describe(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    // commit() does not notice a buffered write that fails on flush (a full disk, a size limit)
    // and would rename a short file over the user's; flushing first surfaces that error.
    if (!file.flush()) {
        result.error = describe(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = describe(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

WriteResult copyFileAtomic(const QString &source, const QString &target, FileAccess access)
{
    WriteResult result;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = describe(source, in.errorString());
        return result;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !applyAccess(out, access)) {
        result.error = describe(target, out.errorString());
        return result;
    }
    constexpr qint64 Piece = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray piece = in.read(Piece);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError) {
            result.error = describe(source, in.errorString());
            out.cancelWriting();
            return result;
        }
        if (out.write(piece) != piece.size()) {
            result.error = describe(target, out.errorString());
            out.cancelWriting();
            return result;
        }
    }
    if (!out.flush()) {
        result.error = describe(target, out.errorString());
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) {
        result.error = describe(target, out.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

bool overwriteAndRemove(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) {
        constexpr qint64 Piece = 1 << 20;
        const QByteArray zeros(Piece, '\0');
        for (qint64 left = file.size(); left > 0; left -= Piece)
            file.write(zeros.constData(), std::min(left, Piece));
        file.flush();
        file.close();
    }
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace quillet
