#include "config/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillet {

QString autostartEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/quillet.desktop");
}

bool autostartEnabled()
{
    return QFileInfo::exists(autostartEntryPath());
}

QString desktopExecArgument(const QString &path)
{
    // Characters that make the launcher split or expand an unquoted argument.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped;
    bool quote = false;
    for (const QChar c : path) {
        if (reserved.contains(c))
            quote = true;
        // Inside quotes these four take a backslash; a field code's percent sign is doubled anywhere.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        if (c == u'%')
            escaped += u'%';
        escaped += c;
    }
    if (!quote)
        return escaped;
    // The whole value is read as a string first, which takes one level of backslashes itself.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}

QByteArray autostartEntry(const QString &executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Quillet\n");
    text += QStringLiteral("Comment=Notes on a strip at the screen edge\n");
    text += QStringLiteral("Exec=") + desktopExecArgument(QDir::cleanPath(executable)) + u'\n';
    text += QStringLiteral("Icon=quillet\n");
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

WriteResult setAutostart(bool on, const QString &executable)
{
    const QString path = autostartEntryPath();
    const bool exists = QFileInfo::exists(path);
    if (on == exists)
        return { true, QString() };
    if (!on) {
        QFile entry(path);
        if (entry.remove())
            return { true, QString() };
        return { false, QDir::toNativeSeparators(path) + QStringLiteral(": ") + entry.errorString() };
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return { false, QDir::toNativeSeparators(folder) + QStringLiteral(": the folder cannot be created") };
    return writeFileAtomic(path, autostartEntry(executable));
}

} // namespace quillet
