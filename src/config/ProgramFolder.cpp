// Where Quillet.cfg and the program's other files live.
#include "config/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillet {

QString programFolder(const QString &executableDir, const QString &perUserFolder)
{
    const QDir executable(executableDir);
    const QFileInfo folder(executableDir);
    // An existing configuration beside the executable wins even when the folder is read-only,
    // so a user who put it there keeps seeing their tabs.
    if (QFileInfo::exists(executable.filePath(QStringLiteral("Quillet.cfg")))
        || QFileInfo::exists(executable.filePath(QStringLiteral("Scriva.cfg")))
        || (folder.isDir() && folder.isWritable()))
        return executable.absolutePath();

    const QString perUser = perUserFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        : perUserFolder;
    QDir().mkpath(perUser);
    return QDir(perUser).absolutePath();
}

} // namespace quillet
