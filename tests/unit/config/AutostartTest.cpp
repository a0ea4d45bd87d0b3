// The session's autostart entry: where it lives, how the binary's path is written into it, and
// writing and removing it.
#include "config/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace quillet;

namespace {

struct ExecCase
{
    const char *name;
    const char *path;
    const char *written; // as it stands after "Exec=" in the file
};

void PrintTo(const ExecCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.path;
}

class DesktopExecArgument : public ::testing::TestWithParam<ExecCase>
{ };

TEST_P(DesktopExecArgument, QuotesAndEscapesOnlyWhatTheLauncherWouldReadOtherwise)
{
    EXPECT_EQ(desktopExecArgument(QString::fromUtf8(GetParam().path)).toStdString(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Autostart, DesktopExecArgument,
    ::testing::Values(ExecCase { "plain", "/usr/local/bin/quillet", "/usr/local/bin/quillet" },
        ExecCase { "non_ascii", "/home/zoë/bin/quillet", "/home/zoë/bin/quillet" },
        ExecCase { "space", "/home/a b/quillet", "\"/home/a b/quillet\"" },
        ExecCase { "percent_unquoted", "/opt/100%/quillet", "/opt/100%%/quillet" },
        ExecCase { "percent_quoted", "/opt/100 %/quillet", "\"/opt/100 %%/quillet\"" },
        ExecCase { "dollar", "/opt/$x/quillet", "\"/opt/\\\\$x/quillet\"" },
        ExecCase { "double_quote", "/opt/a\"b/quillet", "\"/opt/a\\\\\"b/quillet\"" },
        ExecCase { "backslash", "/opt/a\\b/quillet", "\"/opt/a\\\\\\\\b/quillet\"" },
        ExecCase { "backtick", "/opt/a`b/quillet", "\"/opt/a\\\\`b/quillet\"" },
        ExecCase { "single_quote", "/opt/it's/quillet", "\"/opt/it's/quillet\"" }),
    [](const auto &info) { return std::string(info.param.name); });

class AutostartFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        previous = qgetenv("XDG_CONFIG_HOME");
        hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        if (hadPrevious)
            qputenv("XDG_CONFIG_HOME", previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir config;
    QByteArray previous;
    bool hadPrevious = false;
};

TEST_F(AutostartFile, LivesUnderTheConfigurationHomeOrElseUnderDotConfig)
{
    EXPECT_EQ(autostartEntryPath(), config.filePath(QStringLiteral("autostart/quillet.desktop")));
    // A relative value is not one the desktops accept: they use the default, and so do we.
    for (const char *ignored : { "", "relative/config" }) {
        qputenv("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(
            autostartEntryPath(), QDir::homePath() + QStringLiteral("/.config/autostart/quillet.desktop"))
            << ignored;
    }
}

TEST_F(AutostartFile, OnWritesTheEntryOffRemovesItAndAnExistingEntryIsLeftAsItIs)
{
    const QString path = autostartEntryPath();
    EXPECT_FALSE(autostartEnabled());
    // Switching off what is not there is no failure.
    EXPECT_TRUE(setAutostart(false, QStringLiteral("/opt/q/quillet")).ok);

    const WriteResult on = setAutostart(true, QStringLiteral("/opt/my notes/quillet"));
    ASSERT_TRUE(on.ok) << on.error.toStdString();
    EXPECT_TRUE(autostartEnabled());
    EXPECT_EQ(read(path),
        QByteArray("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Quillet\n"
                   "Comment=Notes on a strip at the screen edge\n"
                   "Exec=\"/opt/my notes/quillet\"\n"
                   "Icon=quillet\n"
                   "Terminal=false\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files),
        QStringList { QStringLiteral("quillet.desktop") });

    // The user's own edits to an entry that is already there survive another "on".
    QFile edited(path);
    ASSERT_TRUE(edited.open(QIODevice::Append));
    edited.write("X-Edited=true\n");
    edited.close();
    ASSERT_TRUE(setAutostart(true, QStringLiteral("/elsewhere/quillet")).ok);
    EXPECT_TRUE(read(path).contains("X-Edited=true\n"));
    EXPECT_TRUE(read(path).contains("Exec=\"/opt/my notes/quillet\"\n"));

    ASSERT_TRUE(setAutostart(false, QString()).ok);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(autostartEnabled());
}

TEST_F(AutostartFile, AFolderThatCannotBeMadeIsNamedInTheError)
{
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const WriteResult result = setAutostart(true, QStringLiteral("/opt/q/quillet"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(config.filePath(QStringLiteral("autostart")))))
        << result.error.toStdString();
}

} // namespace
