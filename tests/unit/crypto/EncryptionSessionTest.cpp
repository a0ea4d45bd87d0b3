// The encryption session on its own, with a scripted host and a temporary folder: after every call,
// every encrypted tab is either decrypted with the password known, or on disk only as its ".enc".
#include "crypto/EncryptionSession.h"
#include "CryptoTestSupport.h"
#include "crypto/TabFileCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace quillet {
namespace {

class ScriptedHost : public EncryptionSession::Host
{
public:
    QString askPassword(const QString &label) override
    {
        log << QStringLiteral("ask: ") + label;
        if (onQuestion)
            onQuestion();
        if (typed.empty())
            return QString();
        const QString answer = typed.front();
        typed.pop_front();
        return answer;
    }
    void showMessage(const QString &text) override { log << QStringLiteral("message: ") + text; }
    BlowfishResult runWithProgress(
        const std::function<BlowfishResult(const ProgressFunction &)> &work) override
    {
        return work([](int) {});
    }
    void passOpened() override { ++openPasses; }
    void passClosed() override { --openPasses; }
    void putEditorAway() override { log << QStringLiteral("editor away"); }
    void clearEditor() override { log << QStringLiteral("editor cleared"); }
    bool saveConfig() override
    {
        log << QStringLiteral("config saved");
        return true;
    }
    void passwordKnownChanged(bool) override { }

    std::deque<QString> typed;
    QStringList log;
    int openPasses = 0;
    std::function<void()> onQuestion; // runs while a password prompt is open
};

class EncryptionSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        state.Settings.PasswordVerifier = makePasswordVerifierWithIterations(QStringLiteral("pw"), 1000);
    }

    QString path(const QString &name) const { return folder.filePath(name); }
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // An encrypted note as it lies between runs: only its ".enc", under `password`.
    void addEncryptedNote(const QString &name, const QByteArray &words, bool visible = true,
        const QString &password = QStringLiteral("pw"))
    {
        write(name, words);
        ASSERT_TRUE(EncryptTabFile(path(name), path(name + ".enc"), password, {}).ok());
        QFile::remove(path(name));
        addTab(name + ".enc", visible);
    }
    void addTab(const QString &file, bool visible)
    {
        TabEntry &tab = state.TabEntry[++state.LastTabIndex];
        tab.Description = QFileInfo(file).baseName();
        tab.Visible = visible;
        tab.FilePath = file;
        tab.FileType = file.right(3);
        tab.Encrypted = true;
    }

    // The session's promise, checked against the disk alone.
    void expectInvariant(const char *after) const
    {
        SCOPED_TRACE(after);
        EXPECT_EQ(host.openPasses, 0);
        for (int i = 0; i <= state.LastTabIndex; ++i) {
            const TabEntry &tab = state.TabEntry[i];
            QString plain = tab.FilePath;
            if (plain.endsWith(".enc"))
                plain.chop(4);
            const bool plainThere = exists(plain);
            const bool encThere = exists(plain + ".enc");
            if (!session.known()) {
                EXPECT_FALSE(plainThere) << plain.toStdString() << " in the clear, password forgotten";
                EXPECT_TRUE(tab.FilePath.endsWith(".enc")) << tab.FilePath.toStdString();
            } else {
                EXPECT_FALSE(plainThere && encThere) << plain.toStdString() << " in both forms";
                EXPECT_EQ(tab.FilePath.endsWith(".enc"), encThere) << tab.FilePath.toStdString();
            }
        }
    }

    QByteArray decrypted(const QString &encName, const QString &password = QStringLiteral("pw"))
    {
        const QString out = path("check.out");
        QFile::remove(out);
        if (!DecryptTabFile(path(encName), out, password, {}).ok())
            return QByteArray("<does not decrypt>");
        QFile file(out);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        file.close();
        QFile::remove(out);
        return bytes;
    }

    QTemporaryDir folder;
    AppState state;
    ScriptedHost host;
    EncryptionSession session { state, host, folder.path() };
};

TEST_F(EncryptionSessionTest, DecryptEditForgetKeepsTheWordsAndLeavesOnlyEncryptedFiles)
{
    addEncryptedNote("a.txt", "alpha");
    addEncryptedNote("b.rtf", "{\\rtf1 bravo}");
    addEncryptedNote("hidden.txt", "hotel", false);
    expectInvariant("start");

    host.typed = { "pw" };
    ASSERT_TRUE(session.decryptAll());
    EXPECT_TRUE(session.known());
    EXPECT_EQ(read("a.txt"), "alpha");
    EXPECT_EQ(state.TabEntry[0].FilePath, "a.txt");
    EXPECT_FALSE(exists("hidden.txt")); // a hidden note stays as it is
    expectInvariant("decryptAll");

    write("a.txt", "alpha, edited");
    session.reEncryptAll();
    EXPECT_FALSE(session.known());
    EXPECT_EQ(decrypted("a.txt.enc"), "alpha, edited");
    EXPECT_EQ(decrypted("b.rtf.enc"), "{\\rtf1 bravo}");
    EXPECT_EQ(state.TabEntry[0].FilePath, "a.txt.enc");
    EXPECT_EQ(state.TabEntry[0].FileType, "enc");
    expectInvariant("reEncryptAll");
}

TEST_F(EncryptionSessionTest, RefusedOrWrongPasswordsChangeNothing)
{
    addEncryptedNote("a.txt", "alpha");
    const QByteArray before = read("a.txt.enc");
    const struct
    {
        const char *name;
        std::deque<QString> typed;
        const char *message; // empty: none
    } cases[] = {
        { "cancelled", {}, "" },
        { "wrong", { "pw2" }, "message: Wrong Password!" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        host.typed = c.typed;
        EXPECT_FALSE(session.decryptAll());
        EXPECT_FALSE(session.known());
        EXPECT_EQ(read("a.txt.enc"), before);
        EXPECT_EQ(host.log.filter("message").join(""), QString::fromLatin1(c.message));
        expectInvariant(c.name);
    }
}

TEST_F(EncryptionSessionTest, ANoteUnderAnotherPasswordStaysEncryptedAndTheRestGoOn)
{
    addEncryptedNote("a.txt", "alpha");
    addEncryptedNote("foreign.txt", "other", true, QStringLiteral("not ours"));
    host.typed = { "pw" };
    ASSERT_TRUE(session.decryptAll());
    EXPECT_TRUE(exists("a.txt"));
    EXPECT_TRUE(exists("foreign.txt.enc"));
    EXPECT_FALSE(exists("foreign.txt"));
    EXPECT_TRUE(host.log.last().contains("damaged or was encrypted with another password"));
    expectInvariant("decryptAll");
    session.reEncryptAll();
    EXPECT_EQ(decrypted("foreign.txt.enc", "not ours"), "other");
    expectInvariant("reEncryptAll");
}

TEST_F(EncryptionSessionTest, WhatACrashLeftInTheClearIsEncryptedOnceThePasswordIsGiven)
{
    addEncryptedNote("a.txt", "alpha");
    // A run killed while the note was decrypted: the plain file, and the tab still says ".enc".
    write("left.txt", "typed before the crash");
    addTab("left.txt.enc", true);

    host.typed = {}; // the user cancels: told once, and the file stays until the password comes
    EXPECT_FALSE(session.encryptLeftDecrypted());
    EXPECT_EQ(host.log.filter("left unencrypted").size(), 1);
    EXPECT_TRUE(exists("left.txt"));

    host.typed = { "pw" };
    session.reEncryptAll(); // F5, quit or the idle timer: the same recovery
    EXPECT_EQ(host.log.filter("left unencrypted").size(), 1);
    EXPECT_EQ(decrypted("left.txt.enc"), "typed before the crash");
    EXPECT_EQ(decrypted("a.txt.enc"), "alpha");
    expectInvariant("recovery");
}

TEST_F(EncryptionSessionTest, ChangePasswordMovesEveryNoteHiddenOnesTooOrNone)
{
    addEncryptedNote("a.txt", "alpha");
    addEncryptedNote("hidden.txt", "hotel", false);
    addEncryptedNote("b.txt", "bravo");

    // A wrong old password: nothing changes.
    host.typed = { "nope" };
    session.changePassword();
    EXPECT_EQ(decrypted("a.txt.enc"), "alpha");
    expectInvariant("refused change");

    host.typed = { "pw", "new", "new" };
    session.changePassword();
    EXPECT_FALSE(session.known());
    EXPECT_EQ(decrypted("a.txt.enc", "new"), "alpha");
    EXPECT_EQ(decrypted("hidden.txt.enc", "new"), "hotel");
    EXPECT_EQ(decrypted("b.txt.enc", "new"), "bravo");
    EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, "new"));
    EXPECT_FALSE(verifierMatches(state.Settings.PasswordVerifier, "pw"));
    EXPECT_TRUE(QDir(folder.path()).entryList({ "*.new" }).isEmpty());
    expectInvariant("changed");
}

TEST_F(EncryptionSessionTest, NoPassRunsInsideAnotherOnesQuestion)
{
    addEncryptedNote("a.txt", "alpha");
    int nested = 0;
    host.onQuestion = [&] {
        // Whatever reaches the session while its prompt is open is refused, not stacked.
        EXPECT_EQ(host.openPasses, 1);
        EXPECT_TRUE(session.passRunning());
        ++nested;
        EXPECT_FALSE(session.decryptAll());
        EXPECT_FALSE(session.ask4Pass());
        session.reEncryptAll();
        session.changePassword();
    };
    host.typed = { "pw" };
    ASSERT_TRUE(session.decryptAll());
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(host.log.filter("ask:").size(), 1);
    EXPECT_TRUE(session.known());
    expectInvariant("decryptAll");
}

TEST_F(EncryptionSessionTest, AFirstPasswordCountsOnlyOnceConfirmed)
{
    state.Settings.PasswordVerifier.clear();
    write("a.txt", "alpha");
    addTab("a.txt", true);
    host.typed = { "one", "two" };
    EXPECT_FALSE(session.ask4Pass());
    EXPECT_FALSE(session.known());
    EXPECT_TRUE(state.Settings.PasswordVerifier.isEmpty());

    host.typed = { "one", "one" };
    EXPECT_TRUE(session.ask4Pass());
    EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, "one"));
    session.reEncryptAll();
    EXPECT_EQ(decrypted("a.txt.enc", "one"), "alpha");
    expectInvariant("first password");
}

} // namespace
} // namespace quillet
