// Quillet.cfg on disk: first start, take-over, encodings, line ends, the safety copy, failures.
#include "config/ConfigStore.h"

#include "QtPrinters.h"
#include "crypto/TabFileCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

QByteArray fixtureBytes(const char *name)
{
    QFile file(QStringLiteral(QUILLET_FIXTURES "/config/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << name;
    return file.readAll();
}

class ConfigStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    void writeFile(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const char *name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(ConfigStoreTest, FirstStartCreatesEmptyFileWithDefaults)
{
    ConfigStore store(m_dir.path());
    AppState state;

    const ConfigLoadReport report = store.load(state);

    ASSERT_FALSE(report.failed) << report.faultReason;
    EXPECT_TRUE(QFileInfo::exists(path("Quillet.cfg")));
    EXPECT_EQ(QFileInfo(path("Quillet.cfg")).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("Scriva.cfg")));
    EXPECT_TRUE(report.openConfigDialog);
    EXPECT_EQ(state.LastTabIndex, -1);
    EXPECT_EQ(state.VisibleTabCount, 1);
    EXPECT_EQ(state.Settings.Position, 2);
    EXPECT_EQ(state.Settings.ScreenCoverage, 50);
    EXPECT_EQ(state.Settings.MouseButton, 2);
    EXPECT_EQ(state.Settings.LineSize, 30);
}

TEST_F(ConfigStoreTest, FirstStartWritesWhatTheEditorHolds)
{
    ConfigStore store(m_dir.path());
    AppState state;

    ASSERT_FALSE(store.load(state, "Line Size=45\nPosition=Left").failed);

    EXPECT_EQ(readFile("Quillet.cfg"), "Line Size=45\r\nPosition=Left");
    EXPECT_EQ(state.Settings.LineSize, 45);
    EXPECT_EQ(state.Settings.Position, 1);
}

TEST_F(ConfigStoreTest, TakesOverTheOlderFileAndKeepsIt)
{
    const QByteArray legacy = fixtureBytes("worked-example.cfg");
    writeFile("Scriva.cfg", legacy);
    ConfigStore store(m_dir.path());
    AppState state;

    ASSERT_FALSE(store.load(state).failed);

    EXPECT_EQ(readFile("Scriva.cfg"), legacy);
    EXPECT_EQ(readFile("Quillet.cfg"), legacy);
    EXPECT_EQ(state.LastTabIndex, 1);
    EXPECT_EQ(state.Settings.Hotkey, "N");
}

TEST_F(ConfigStoreTest, PrefersItsOwnFileOverTheOlderOne)
{
    writeFile("Scriva.cfg", "Line Size=99\r\n");
    writeFile("Quillet.cfg", "Line Size=12\r\n");
    ConfigStore store(m_dir.path());
    AppState state;

    ASSERT_FALSE(store.load(state).failed);

    EXPECT_EQ(state.Settings.LineSize, 12);
    EXPECT_EQ(readFile("Scriva.cfg"), "Line Size=99\r\n");
}

// Loading then saving a file the writer made must not change a byte, in either encoding.
TEST_F(ConfigStoreTest, SavesLoadedFilesBackByteForByte)
{
    struct Case
    {
        const char *fixture;
        QString description;
    };
    const Case cases[] = {
        { "worked-example.cfg", "Shopping" },
        { "cp1252-description.cfg", QStringLiteral("Caf\u00e9") },
        { "utf8-description.cfg", QStringLiteral("\u03b1\u03b2\u03b3 \u20ac \u65e5\u8a18") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray original = fixtureBytes(c.fixture);
        writeFile("Quillet.cfg", original);
        ConfigStore store(m_dir.path());
        AppState state;

        const ConfigLoadReport report = store.load(state);
        ASSERT_FALSE(report.failed) << report.faultReason;
        EXPECT_EQ(state.TabEntry[0].Description, c.description);

        const WriteResult saved = store.save(state);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(readFile("Quillet.cfg"), original);
    }
}

TEST_F(ConfigStoreTest, DescriptionOutsideTheCodePageIsNotLost)
{
    writeFile("Quillet.cfg", fixtureBytes("cp1252-description.cfg"));
    ConfigStore store(m_dir.path());
    AppState state;
    ASSERT_FALSE(store.load(state).failed);

    state.TabEntry[0].Description = QStringLiteral("Caf\u00e9 \u65e5\u8a18");
    ASSERT_TRUE(store.save(state).ok);

    AppState reread;
    ConfigStore again(m_dir.path());
    ASSERT_FALSE(again.load(reread).failed);
    EXPECT_EQ(reread.TabEntry[0].Description, QStringLiteral("Caf\u00e9 \u65e5\u8a18"));
    EXPECT_EQ(reread.TabEntry[0].FilePath, QStringLiteral("C:\\Notes\\caf\u00e9.txt"));
}

TEST_F(ConfigStoreTest, AnyLineEndingParsesLikeCrLf)
{
    const QByteArray crlf = fixtureBytes("worked-example.cfg");
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    ASSERT_NE(lf, crlf);
    ASSERT_NE(cr, crlf);

    for (const QByteArray &bytes : { lf, cr }) {
        SCOPED_TRACE(bytes == lf ? "LF" : "CR");
        writeFile("Quillet.cfg", bytes);
        ConfigStore store(m_dir.path());
        AppState state;
        const ConfigLoadReport report = store.load(state);
        ASSERT_FALSE(report.failed) << report.faultReason;
        EXPECT_EQ(state.LastTabIndex, 1);
        EXPECT_EQ(state.TabEntry[1].Bookmarks, "0-120-877");
        EXPECT_EQ(state.TabEntry[1].CaretPos, 1534);

        // Saved, the file comes out as the CR LF original.
        ASSERT_TRUE(store.save(state).ok);
        EXPECT_EQ(readFile("Quillet.cfg"), crlf);
    }
}

// A file whose second of three entries does not convert.
const QByteArray BrokenFile = "Line Size=30\r\n"
                              "Tab:Kept\t1\tC:\\kept.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"
                              "Tab:Broken\tmaybe\tC:\\broken.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"
                              "Tab:Unread\t1\tC:\\unread.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n";

TEST_F(ConfigStoreTest, AFailedLoadNeitherLosesTheUnreadNotesNorItsSafetyCopies)
{
    writeFile("Quillet.cfg", BrokenFile);
    ConfigStore store(m_dir.path());
    AppState state;

    const ConfigLoadReport report = store.load(state);

    ASSERT_TRUE(report.failed);
    EXPECT_TRUE(report.faultReason.contains(QDir::toNativeSeparators(path("Quillet.cfg"))))
        << report.faultReason;
    EXPECT_TRUE(report.message.startsWith("Error in cfg file! #1\nline 3: ")) << report.message;
    EXPECT_TRUE(report.message.contains("\"Broken\", \"Unread\"")) << report.message;
    EXPECT_TRUE(report.message.contains(QDir::toNativeSeparators(path("Quillet.cfg.bad")))) << report.message;
    EXPECT_EQ(state.LastTabIndex, 0);
    EXPECT_TRUE(store.badCopyPending());
    EXPECT_FALSE(QFileInfo::exists(path("Quillet.cfg.bad")));

    // A save (a note was saved, the program quits) keeps the copy and writes the unread lines back.
    state.TabEntry[0].CaretPos = 99;
    ASSERT_TRUE(store.save(state).ok);
    EXPECT_EQ(readFile("Quillet.cfg.bad"), BrokenFile);
    const QByteArray saved = readFile("Quillet.cfg");
    EXPECT_TRUE(saved.contains("Tab:Kept\t1\tC:\\kept.txt\t0\ttxt\t1-2-3\t0-0-0\t99\t0\r\n"))
        << saved.constData();
    EXPECT_TRUE(saved.endsWith("Tab:Broken\tmaybe\tC:\\broken.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"
                               "Tab:Unread\t1\tC:\\unread.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"))
        << saved.constData();
    EXPECT_FALSE(store.badCopyPending());

    // Reloaded in the same run (the configuration dialog closed), the fault is found again in what
    // this run wrote itself: no second copy of that.
    const ConfigLoadReport reload = store.load(state);
    ASSERT_TRUE(reload.failed);
    EXPECT_TRUE(reload.message.endsWith(
        "A copy of the file as it was is in " + QDir::toNativeSeparators(path("Quillet.cfg.bad")) + "."))
        << reload.message;
    ASSERT_TRUE(store.save(state).ok);
    EXPECT_FALSE(QFileInfo::exists(path("Quillet.cfg.bad.2")));
    EXPECT_EQ(readFile("Quillet.cfg"), saved);

    // The next run finds the same fault in what was saved: the first copy stays as it was and the
    // new one gets the next number.
    ConfigStore nextRun(m_dir.path());
    ASSERT_TRUE(nextRun.load(state).failed);
    EXPECT_EQ(nextRun.badCopyPath(), path("Quillet.cfg.bad.2"));
    ASSERT_TRUE(nextRun.save(state).ok);
    EXPECT_EQ(readFile("Quillet.cfg.bad"), BrokenFile);
    EXPECT_EQ(readFile("Quillet.cfg.bad.2"), saved);

    // A file that a copy already holds is not copied again.
    ConfigStore thirdRun(m_dir.path());
    const ConfigLoadReport third = thirdRun.load(state);
    ASSERT_TRUE(third.failed);
    EXPECT_TRUE(third.message.contains(QDir::toNativeSeparators(path("Quillet.cfg.bad.2")))) << third.message;
    ASSERT_TRUE(thirdRun.save(state).ok);
    EXPECT_FALSE(QFileInfo::exists(path("Quillet.cfg.bad.3")));
    EXPECT_EQ(readFile("Quillet.cfg"), saved);
}

TEST_F(ConfigStoreTest, OnlyAChangeInTheConfigurationDialogDropsTheUnreadLines)
{
    writeFile("Quillet.cfg", BrokenFile);
    ConfigStore store(m_dir.path());
    AppState state;
    ASSERT_TRUE(store.load(state).failed);
    ASSERT_EQ(store.keptTabLines().size(), 2);

    // OK with nothing changed, and caret positions or bookmarks changed elsewhere, keep them.
    state.TabEntry[0].CaretPos = 5;
    state.TabEntry[0].Bookmarks = "0-3";
    ASSERT_TRUE(store.save(state, {}, ConfigSaveOrigin::ConfigDialog).ok);
    EXPECT_TRUE(readFile("Quillet.cfg").contains("Tab:Unread"));

    // A change the user made there is the list they want.
    state.TabEntry[0].Visible = false;
    ASSERT_TRUE(store.save(state, {}, ConfigSaveOrigin::ConfigDialog).ok);
    const QByteArray saved = readFile("Quillet.cfg");
    EXPECT_FALSE(saved.contains("Tab:Unread")) << saved.constData();
    EXPECT_FALSE(saved.contains("Tab:Broken")) << saved.constData();
    EXPECT_TRUE(saved.contains("Tab:Kept\t0\t")) << saved.constData();
    EXPECT_TRUE(store.keptTabLines().isEmpty());
    // The file as it was is in the copy.
    EXPECT_EQ(readFile("Quillet.cfg.bad"), BrokenFile);
}

TEST_F(ConfigStoreTest, NotesBeyondTheTwentyFirstAreNamedKeptAndCopied)
{
    QByteArray file = "Position=Left\r\n";
    for (int i = 0; i < MaxTabs + 2; ++i)
        file += QStringLiteral("Tab:Note %1\t1\tC:\\n%1.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n")
                    .arg(i)
                    .toLatin1();
    writeFile("Quillet.cfg", file);
    ConfigStore store(m_dir.path());
    AppState state;

    const ConfigLoadReport report = store.load(state);

    EXPECT_FALSE(report.failed);
    EXPECT_TRUE(report.message.contains("\"Note 21\", \"Note 22\"")) << report.message;
    EXPECT_TRUE(report.message.contains(QDir::toNativeSeparators(path("Quillet.cfg.bad")))) << report.message;
    EXPECT_EQ(state.LastTabIndex, MaxTabs - 1);

    ASSERT_TRUE(store.save(state).ok);
    EXPECT_EQ(readFile("Quillet.cfg.bad"), file);
    const QByteArray saved = readFile("Quillet.cfg");
    EXPECT_EQ(saved.count("Tab:"), MaxTabs + 2);
    EXPECT_TRUE(saved.endsWith("Tab:Note 21\t1\tC:\\n21.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"
                               "Tab:Note 22\t1\tC:\\n22.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n"))
        << saved.constData();
}

// Files as hand edits leave them: each loads completely and saves as the writer's own CR LF.
TEST_F(ConfigStoreTest, LineEndsAsHandEditsLeaveThem)
{
    const QByteArray crlf = fixtureBytes("worked-example.cfg");
    ASSERT_TRUE(crlf.endsWith("\r\n"));
    const QByteArray noFinal = crlf.chopped(2);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "crlf_without_final_line_break", noFinal },
        { "lf_only", QByteArray(crlf).replace("\r\n", "\n") },
        { "lf_only_without_final_line_break", QByteArray(noFinal).replace("\r\n", "\n") },
        { "cr_only_without_final_line_break", QByteArray(noFinal).replace("\r\n", "\r") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("Quillet.cfg", c.bytes);
        ConfigStore store(m_dir.path());
        AppState state;
        const ConfigLoadReport report = store.load(state);
        ASSERT_FALSE(report.failed) << report.faultReason;
        EXPECT_TRUE(report.message.isEmpty()) << report.message;
        EXPECT_EQ(state.LastTabIndex, 1);
        EXPECT_EQ(state.TabEntry[1].Bookmarks, "0-120-877");
        ASSERT_TRUE(store.save(state).ok);
        EXPECT_EQ(readFile("Quillet.cfg"), crlf);
        EXPECT_FALSE(QFileInfo::exists(path("Quillet.cfg.bad")));
    }
}

TEST_F(ConfigStoreTest, NoCopyWhenTheFileWasRepairedAndReloadedFirst)
{
    writeFile("Quillet.cfg", BrokenFile);
    ConfigStore store(m_dir.path());
    AppState state;
    ASSERT_TRUE(store.load(state).failed);

    writeFile("Quillet.cfg", QByteArray(BrokenFile).replace("maybe", "1"));
    ASSERT_FALSE(store.load(state).failed);
    EXPECT_EQ(state.LastTabIndex, 2);
    ASSERT_TRUE(store.save(state).ok);

    EXPECT_FALSE(QFileInfo::exists(path("Quillet.cfg.bad")));
}

TEST_F(ConfigStoreTest, RefusesToSaveWhenTheSafetyCopyCannotBeMade)
{
    writeFile("Quillet.cfg", BrokenFile);
    ConfigStore store(m_dir.path());
    AppState state;
    ASSERT_TRUE(store.load(state).failed);
    // The copy's name leads into a folder that does not exist (root may write anywhere else).
    ASSERT_TRUE(QFile::link(m_dir.filePath("missing/Quillet.cfg.bad"), path("Quillet.cfg.bad")));

    const WriteResult saved = store.save(state);

    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.contains("Quillet.cfg.bad")) << saved.error;
    EXPECT_EQ(readFile("Quillet.cfg"), BrokenFile);
    EXPECT_TRUE(store.badCopyPending());
}

TEST_F(ConfigStoreTest, SaveThatCannotWriteSaysWhy)
{
    const QString folder = m_dir.filePath("portable");
    ASSERT_TRUE(QDir().mkpath(folder));
    ConfigStore store(folder);
    AppState state;
    ASSERT_FALSE(store.load(state).failed);
    ASSERT_TRUE(QDir(folder).removeRecursively());

    const WriteResult saved = store.save(state);

    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.contains(store.configPath())) << saved.error;
    EXPECT_FALSE(saved.error.endsWith(": ")) << saved.error;
}

TEST_F(ConfigStoreTest, LoadThatCannotReadSaysWhich)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Quillet.cfg"));
    ConfigStore store(m_dir.path());
    AppState state;
    state.CurrentTab = 2;
    state.LastTabIndex = 4;

    const ConfigLoadReport report = store.load(state);

    EXPECT_TRUE(report.failed);
    EXPECT_TRUE(report.faultReason.contains("Quillet.cfg")) << report.faultReason;
    EXPECT_TRUE(report.message.startsWith("Error in cfg file! #1"));
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_EQ(state.LastTabIndex, 4);
}

// "correct horse" as earlier releases stored it: encrypted under a key built into the program.
const QString OldCorrectHorse = "MiOGZz0BzVQrhkVX8ENjaOSccO0uiwKVtmnYcTcda4k=";

// The value of the line that starts with `key`, or a null string when there is none.
QString lineValue(const QString &text, const QString &key)
{
    for (const QString &line : text.split("\r\n"))
        if (line.startsWith(key))
            return line.mid(key.size());
    return QString();
}

TEST_F(ConfigStoreTest, AnOldPasswordLineIsCheckedAsBeforeAndReplacedAtTheNextSave)
{
    writeFile("Quillet.cfg", "Position=Top\r\nPassword=" + OldCorrectHorse.toLatin1() + "\r\n");
    ConfigStore store(m_dir.path());
    AppState state;
    ASSERT_FALSE(store.load(state).failed);
    EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, "correct horse"));
    EXPECT_FALSE(verifierMatches(state.Settings.PasswordVerifier, "correct horsE"));

    // Nobody typed the password in this run: the old line goes all the same.
    ASSERT_TRUE(store.save(state, makePasswordVerifier).ok);
    const QString written = QString::fromLatin1(readFile("Quillet.cfg"));
    EXPECT_TRUE(lineValue(written, "Password=").isNull()) << written.toStdString();
    const QString check = lineValue(written, "Password check=");
    EXPECT_TRUE(isSaltedPasswordVerifier(check)) << written.toStdString();
    EXPECT_TRUE(verifierMatches(check, "correct horse"));
    EXPECT_FALSE(verifierMatches(check, "correct horsE"));
    EXPECT_FALSE(written.contains("correct horse"));
    EXPECT_FALSE(written.contains(OldCorrectHorse));

    // The state still holds the old value; later saves write the same replacement, not a new one.
    int asked = 0;
    const auto counting = [&asked](const QString &password) {
        ++asked;
        return makePasswordVerifier(password);
    };
    ASSERT_TRUE(store.save(state, counting).ok);
    EXPECT_EQ(QString::fromLatin1(readFile("Quillet.cfg")), written);
    EXPECT_EQ(asked, 0);

    // The next run reads the check and the right password still opens.
    ConfigStore nextRun(m_dir.path());
    AppState next;
    ASSERT_FALSE(nextRun.load(next).failed);
    EXPECT_EQ(next.Settings.PasswordVerifier, check);
    EXPECT_TRUE(verifierMatches(next.Settings.PasswordVerifier, "correct horse"));
}

TEST_F(ConfigStoreTest, ANewVerifierIsMadeOnlyForANewOrAnOldFormOne)
{
    const QString salted = "pbkdf2-sha256$60000$U2FsdA==$SGFzaA==";
    struct Case
    {
        const char *name;
        QString storedVerifier;
        bool verifierGiven;
        QStringList expectedAsked;
        QString expectedLine; // empty: no password line of either kind
    };
    const Case cases[] = {
        // What the password prompt leaves after a first password or a right one.
        { "salted", salted, true, {}, "Password check=" + salted },
        // From what the old value accepts, so the replacement accepts the very same password.
        { "old", OldCorrectHorse, true, { "correct horse" },
            "Password check=pbkdf2-sha256$v(correct horse)" },
        // Decrypts to nothing, so it accepts nothing: there is no password to make a check of.
        { "old_that_does_not_decrypt", "b2xk", true, {}, "Password=b2xk" },
        { "old_and_no_verifier_function", OldCorrectHorse, false, {}, "Password=" + OldCorrectHorse },
        { "none", "", true, {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore store(m_dir.path());
        AppState state;
        ASSERT_FALSE(store.load(state).failed);
        state.Settings.PasswordVerifier = c.storedVerifier;
        QStringList asked;
        const auto verifier = [&asked](const QString &password) {
            asked << password;
            return "pbkdf2-sha256$v(" + password + ")";
        };

        ASSERT_TRUE(
            store.save(state, c.verifierGiven ? ConfigStore::VerifierFunction(verifier) : nullptr).ok);

        const QString written = QString::fromLatin1(readFile("Quillet.cfg"));
        // Between the time-out (absent here) and the edge.
        const QString expectedStart = "Wrap lines=False\r\n"
            + (c.expectedLine.isEmpty() ? QString() : c.expectedLine + "\r\n") + "Position=Top\r\n";
        EXPECT_TRUE(written.startsWith(expectedStart)) << written.toStdString();
        EXPECT_EQ(written.count("Password", Qt::CaseInsensitive), c.expectedLine.isEmpty() ? 0 : 1);
        EXPECT_EQ(asked, c.expectedAsked);
    }
}

} // namespace
} // namespace quillet
