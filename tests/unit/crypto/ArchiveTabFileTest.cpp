// Tab files through the external archiver, against the stand-in in fixtures/fake-rar, and the
// process runner underneath.
#include "crypto/ArchiveTabFile.h"

#include "CryptoTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace quillet;

namespace {

const QByteArray NoteBytes = QByteArrayLiteral("first line\r\nsecond \0line\n\xE9t\xE9");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An application for the event loop, and a search path chosen per test and put back afterwards.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the stand-in archiver is a POSIX shell script";
#endif
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("my notes folder"));
        ASSERT_TRUE(QDir().mkpath(folder));
        plain = folder + QStringLiteral("/notes.txt");
        archive = plain + QStringLiteral(".enc");
        searchPath(QStringLiteral(QUILLET_FIXTURES "/fake-rar:") + QString::fromLocal8Bit(savedPath));
    }

    void TearDown() override
    {
        qputenv("PATH", savedPath);
        if (savedMode)
            qputenv("FAKE_RAR_MODE", *savedMode);
        else
            qunsetenv("FAKE_RAR_MODE");
    }

    static void searchPath(const QString &path)
    {
        qputenv("PATH", path.toLocal8Bit());
    }

    int argc = 1;
    char arg0[8] = "crypto";
    char *argv[2] = { arg0, nullptr };
    QCoreApplication app { argc, argv };
    const QByteArray savedPath = qgetenv("PATH");
    const std::optional<QByteArray> savedMode
        = qEnvironmentVariableIsSet("FAKE_RAR_MODE") ? std::optional(qgetenv("FAKE_RAR_MODE")) : std::nullopt;
    QTemporaryDir dir;
    QString folder;
    QString plain;
    QString archive;
};

TEST_F(ArchiveTest, FindsTheArchiverOnTheSearchPathOnly)
{
    const std::optional<QString> found = findArchiver();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(QDir::cleanPath(*found), QDir::cleanPath(QStringLiteral(QUILLET_FIXTURES "/fake-rar/rar")));
    searchPath(dir.path());
    EXPECT_FALSE(findArchiver().has_value());
}

TEST_F(ArchiveTest, RoundTripMovesTheNoteIntoTheArchiveAndBack)
{
    // A password with a space and a leading dash in it still reaches the archiver as one argument.
    for (const QString &password : { QStringLiteral("pw"), QStringLiteral("-two words-") }) {
        SCOPED_TRACE(password.toStdString());
        ASSERT_TRUE(writeFile(plain, NoteBytes));
        std::vector<int> percents;
        const BlowfishResult archived
            = ArchiveTabFile(plain, archive, password, [&](int percent) { percents.push_back(percent); });
        ASSERT_TRUE(archived.ok()) << archived.message.toStdString();
        EXPECT_TRUE(archived.message.isEmpty());
        EXPECT_EQ(percents, (std::vector<int> { 0, 100 }));
        EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt.enc") });

        const BlowfishResult extracted = ExtractTabFile(archive, plain, password);
        ASSERT_TRUE(extracted.ok()) << extracted.message.toStdString();
        EXPECT_EQ(readFile(plain), NoteBytes);
        EXPECT_EQ(
            filesIn(folder), (QStringList { QStringLiteral("notes.txt"), QStringLiteral("notes.txt.enc") }));
        ASSERT_TRUE(QFile::remove(archive)); // the caller's part after a success
    }
}

TEST_F(ArchiveTest, AnEarlierFileAtTheTargetIsReplacedWhole)
{
    // An archive left from before is not added to, and an existing plain file is overwritten; no
    // moved-aside copy is left behind.
    ASSERT_TRUE(writeFile(archive, "stale archive"));
    ASSERT_TRUE(writeFile(plain, NoteBytes));
    ASSERT_TRUE(ArchiveTabFile(plain, archive, QStringLiteral("pw")).ok());
    ASSERT_TRUE(writeFile(plain, "stale plain file"));
    ASSERT_TRUE(ExtractTabFile(archive, plain, QStringLiteral("pw")).ok());
    EXPECT_EQ(readFile(plain), NoteBytes);
    EXPECT_EQ(
        filesIn(folder), (QStringList { QStringLiteral("notes.txt"), QStringLiteral("notes.txt.enc") }));
}

TEST_F(ArchiveTest, AWrongPasswordKeepsTheArchiveAndWritesNothing)
{
    ASSERT_TRUE(writeFile(plain, NoteBytes));
    ASSERT_TRUE(ArchiveTabFile(plain, archive, QStringLiteral("right")).ok());
    const std::optional<QByteArray> archiveBytes = readFile(archive);
    ASSERT_TRUE(archiveBytes.has_value());

    for (const bool plainThereBefore : { false, true }) {
        SCOPED_TRACE(plainThereBefore ? "with a plain file there before" : "with no plain file");
        if (plainThereBefore) {
            ASSERT_TRUE(writeFile(plain, "an older plain file"));
        }
        const BlowfishResult result = ExtractTabFile(archive, plain, QStringLiteral("Right"));
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, BlowfishError::ReadFailed);
        EXPECT_TRUE(result.message.contains(QStringLiteral("notes.txt.enc"))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("exit code 3"))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("wrong password")))
            << result.message.toStdString();
        EXPECT_EQ(readFile(archive), archiveBytes);
        if (plainThereBefore) {
            EXPECT_EQ(readFile(plain), QByteArray("an older plain file"));
            EXPECT_EQ(filesIn(folder),
                (QStringList { QStringLiteral("notes.txt"), QStringLiteral("notes.txt.enc") }));
        } else {
            EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt.enc") });
        }
    }
}

TEST_F(ArchiveTest, WithoutTheArchiverNothingIsTouched)
{
    searchPath(dir.path());
    ASSERT_TRUE(writeFile(plain, NoteBytes));
    const BlowfishResult archived = ArchiveTabFile(plain, archive, QStringLiteral("pw"));
    EXPECT_FALSE(archived.ok());
    EXPECT_EQ(archived.message,
        QDir::toNativeSeparators(plain)
            + QStringLiteral(": rar was not found on the executable search path"));
    EXPECT_EQ(readFile(plain), NoteBytes);
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt") });

    ASSERT_TRUE(QFile::rename(plain, archive));
    const BlowfishResult extracted = ExtractTabFile(archive, plain, QStringLiteral("pw"));
    EXPECT_FALSE(extracted.ok());
    EXPECT_TRUE(extracted.message.contains(QStringLiteral("not found"))) << extracted.message.toStdString();
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt.enc") });
}

TEST_F(ArchiveTest, AMissingSourceOrAnEmptyPasswordNeverRunsTheArchiver)
{
    // "noop" would report success, so a run would show as a success here.
    qputenv("FAKE_RAR_MODE", "noop");
    const BlowfishResult noSource = ArchiveTabFile(plain, archive, QStringLiteral("pw"));
    EXPECT_EQ(noSource.error, BlowfishError::SourceMissing);
    EXPECT_EQ(ExtractTabFile(archive, plain, QStringLiteral("pw")).error, BlowfishError::SourceMissing);

    ASSERT_TRUE(writeFile(plain, NoteBytes));
    EXPECT_FALSE(ArchiveTabFile(plain, archive, QString()).ok());
    EXPECT_EQ(readFile(plain), NoteBytes);
    EXPECT_FALSE(ExtractTabFile(plain, dir.filePath(QStringLiteral("out.txt")), QString()).ok());
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt") });
}

// An archiver that does not do what it says: the plain file survives whenever the archiver left
// it, and an archive is only kept when it holds the only copy of the note.
TEST_F(ArchiveTest, AMisbehavingArchiverIsAFailureAndTheNoteSurvives)
{
    struct Row
    {
        const char *mode;
        const char *reason;
        bool plainKept;
    };
    const Row rows[] = {
        { "noop", "did not write", true },
        { "keep-input", "left the plain file in place", true },
        { "move-then-fail", "exit code 1", false },
    };
    for (const Row &row : rows) {
        for (const bool earlierArchive : { false, true }) {
            SCOPED_TRACE(std::string(row.mode) + (earlierArchive ? ", earlier archive" : ""));
            ASSERT_TRUE(writeFile(plain, NoteBytes));
            if (earlierArchive) {
                ASSERT_TRUE(writeFile(archive, "earlier archive"));
            } else {
                QFile::remove(archive);
            }
            qputenv("FAKE_RAR_MODE", row.mode);
            const BlowfishResult result = ArchiveTabFile(plain, archive, QStringLiteral("pw"));
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error, BlowfishError::WriteFailed);
            EXPECT_TRUE(result.message.startsWith(QDir::toNativeSeparators(plain) + QStringLiteral(": ")))
                << result.message.toStdString();
            EXPECT_TRUE(result.message.contains(QLatin1String(row.reason))) << result.message.toStdString();
            if (row.plainKept) {
                EXPECT_EQ(readFile(plain), NoteBytes);
                if (earlierArchive) {
                    EXPECT_EQ(readFile(archive), QByteArray("earlier archive"));
                } else {
                    EXPECT_FALSE(QFile::exists(archive));
                }
            } else {
                EXPECT_FALSE(QFile::exists(plain));
                qunsetenv("FAKE_RAR_MODE");
                ASSERT_TRUE(ExtractTabFile(archive, plain, QStringLiteral("pw")).ok());
                EXPECT_EQ(readFile(plain), NoteBytes);
                ASSERT_TRUE(QFile::remove(archive));
            }
            EXPECT_EQ(filesIn(folder).size(), row.plainKept ? 1 + int(earlierArchive) : 1)
                << filesIn(folder).join(u' ').toStdString();
        }
    }
}

TEST_F(ArchiveTest, ExtractingIsAFailureWhenTheArchiverWritesNothing)
{
    ASSERT_TRUE(writeFile(plain, NoteBytes));
    ASSERT_TRUE(ArchiveTabFile(plain, archive, QStringLiteral("pw")).ok());
    qputenv("FAKE_RAR_MODE", "noop");
    const BlowfishResult result = ExtractTabFile(archive, plain, QStringLiteral("pw"));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message.contains(QStringLiteral("did not write"))) << result.message.toStdString();
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("notes.txt.enc") });
}

class ShellAndWaitTest : public ArchiveTest
{ };

TEST_F(ShellAndWaitTest, AProgramThatCannotStartIsAFailure)
{
    const QString notExecutable = dir.filePath(QStringLiteral("plain text"));
    ASSERT_TRUE(writeFile(notExecutable, "echo hello\n"));
    for (const QString &program :
        { dir.filePath(QStringLiteral("no such program")), notExecutable, QString() }) {
        SCOPED_TRACE(program.toStdString());
        const ShellOutcome outcome = ShellAndWait(program, { QStringLiteral("x") });
        EXPECT_EQ(outcome.status, ShellOutcome::Status::FailedToStart);
        EXPECT_EQ(outcome.exitCode, -1);
        EXPECT_FALSE(outcome.errorText.isEmpty());
    }
}

TEST_F(ShellAndWaitTest, PassesTheExitCodeThroughAndEachArgumentWhole)
{
    struct Row
    {
        QStringList arguments;
        int exitCode;
    };
    // The script exits with its own argument count, or with its first argument when that is a number.
    const QString script = QStringLiteral("case $1 in *[!0-9]*|'') exit $# ;; *) exit $1 ;; esac");
    const Row rows[] = {
        { { QStringLiteral("0") }, 0 },
        { { QStringLiteral("7") }, 7 },
        { { QStringLiteral("255") }, 255 },
        { { QStringLiteral("a b c") }, 1 },
        { { QStringLiteral("two words"), QStringLiteral("-x y"), QStringLiteral("") }, 3 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(u'|').toStdString());
        const ShellOutcome outcome = ShellAndWait(QStringLiteral("/bin/sh"),
            QStringList { QStringLiteral("-c"), script, QStringLiteral("sh") } + row.arguments);
        EXPECT_EQ(outcome.status, ShellOutcome::Status::Exited);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_TRUE(outcome.exitedWith(row.exitCode));
    }
}

TEST_F(ShellAndWaitTest, ACrashIsAFailureAndTheErrorOutputIsKept)
{
    const ShellOutcome crashed = ShellAndWait(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("echo about to go >&2; kill -SEGV $$") });
    EXPECT_EQ(crashed.status, ShellOutcome::Status::Crashed);
    EXPECT_FALSE(crashed.exitedWith(0));
    EXPECT_EQ(crashed.lastErrorLine, QStringLiteral("about to go"));

    const ShellOutcome said = ShellAndWait(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("echo to stdout; printf 'one\\n  two  \\n\\n' >&2; exit 4") });
    EXPECT_TRUE(said.exitedWith(4));
    EXPECT_EQ(said.lastErrorLine, QStringLiteral("two"));
}

TEST_F(ShellAndWaitTest, TheEventQueueIsServedWhileWaiting)
{
    // The program waits for a file that only a queued timer creates; it gives up after about ten
    // seconds so that a queue left unserved fails the test rather than hanging it.
    const QString signal = dir.filePath(QStringLiteral("go ahead"));
    QTimer::singleShot(0, [&] { writeFile(signal, "go"); });
    const ShellOutcome outcome = ShellAndWait(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "n=0; while [ ! -e \"$1\" ]; do n=$((n+1)); [ $n -gt 200 ] && exit 9; sleep 0.05; done"),
            QStringLiteral("sh"), signal });
    EXPECT_TRUE(outcome.exitedWith(0)) << outcome.exitCode;
}

TEST_F(ShellAndWaitTest, AProgramAskingForInputReadsEndOfFile)
{
    const ShellOutcome outcome = ShellAndWait(
        QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("read answer; exit $?") });
    EXPECT_EQ(outcome.status, ShellOutcome::Status::Exited);
    EXPECT_NE(outcome.exitCode, 0); // read fails at end-of-file
}

} // namespace

#ifndef Q_OS_WIN
// Without an application object there is no queue to serve, and the wait still ends.
TEST(ShellAndWaitWithoutApplication, StillWaitsForTheExitCode)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(ShellAndWait(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("exit 5") })
                    .exitedWith(5));
}
#endif
