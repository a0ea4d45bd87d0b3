// Changing the password re-encrypts every encrypted note, hidden ones too, or nothing at all.
#include "NotesFixture.h"

#include "crypto/TabFileCrypto.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Fixture whose config stores the check for the password "old" and lists two encrypted tabs,
// "Shown" with 1 in its second field and "Hidden" with 0.
class ChangePassword : public test::NotesFixture
{
protected:
    // Goes through a scratch file that is removed afterwards, so only the encrypted form of the
    // words is left in the folder.
    void encrypt(const char *name, const QByteArray &words, const QString &password)
    {
        writeFile("words.tmp", words);
        ASSERT_TRUE(EncryptTabFile(path("words.tmp"), path(name), password).ok());
        QFile::remove(path("words.tmp"));
    }

    // check.out is removed first so a copy left from an earlier call can never be read back; a
    // failed decryption returns a marker that no expected text equals.
    QByteArray decrypted(const char *name, const QString &password)
    {
        QFile::remove(path("check.out"));
        if (!DecryptTabFile(path(name), path("check.out"), password).ok())
            return "<does not decrypt>";
        return readFile("check.out");
    }

    void start()
    {
        writeFile("Quillet.cfg",
            "Position=Top\r\nPassword=" + makePasswordVerifier(QStringLiteral("old")).toLatin1()
                + "\r\n"
                  "Tab:Shown\t1\ts.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n"
                  "Tab:Hidden\t0\th.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n");
        startQuilletHere();
        form->ensureEditor();
        // Effects from starting up are dropped so the checks see only what changing the password
        // does.
        fake.effects.clear();
    }
};

TEST_F(ChangePassword, EveryNoteHiddenOnesTooEndsUnderTheNewPassword)
{
    encrypt("s.txt.enc", "shown words", QStringLiteral("old"));
    encrypt("h.txt.enc", "hidden words", QStringLiteral("old"));
    start();
    // Answers are taken in prompt order: the current password, then the new one and its
    // confirmation.
    fake.desktop.inputBoxAnswers = { QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new") };
    form->session().changePassword();

    EXPECT_EQ(decrypted("s.txt.enc", QStringLiteral("new")), "shown words");
    EXPECT_EQ(decrypted("h.txt.enc", QStringLiteral("new")), "hidden words");
    // Neither a plain copy nor a leftover ".enc.new" file may remain once the change is done.
    EXPECT_FALSE(exists("s.txt") || exists("h.txt") || exists("s.txt.enc.new") || exists("h.txt.enc.new"));
    EXPECT_FALSE(form->session().known());
    // The stored check is the new password's, in memory and in the file.
    EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, QStringLiteral("new")));
    // A fresh state read from the same folder proves the new check reached Quillet.cfg, not just
    // memory.
    AppState reread;
    startQuillet(reread, fake.platform(), folder.path(), QString());
    EXPECT_TRUE(verifierMatches(reread.Settings.PasswordVerifier, QStringLiteral("new")));
    EXPECT_FALSE(verifierMatches(reread.Settings.PasswordVerifier, QStringLiteral("old")));
}

TEST_F(ChangePassword, ANoteTheOldPasswordDoesNotOpenChangesNothing)
{
    encrypt("s.txt.enc", "shown words", QStringLiteral("old"));
    // The hidden note is under a password other than "old", so it fails the check on every note
    // before anything is rewritten.
    encrypt("h.txt.enc", "hidden words", QStringLiteral("another"));
    // Bytes kept from before the change, to show both files come out untouched.
    const QByteArray shownBefore = readFile("s.txt.enc");
    const QByteArray hiddenBefore = readFile("h.txt.enc");
    start();
    const QString checkBefore = state.Settings.PasswordVerifier;
    fake.desktop.inputBoxAnswers = { QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new") };
    form->session().changePassword();

    const QStringList messages = fake.effects.filter(QStringLiteral("messageBox: "));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("messageBox: The password was not changed:")));
    EXPECT_TRUE(
        messages.first().contains(QStringLiteral("\"Hidden\" (") + QDir::toNativeSeparators(path("h.txt.enc"))
            + QStringLiteral(") is damaged or was encrypted with another password")));
    // The new password was never asked for, and nothing moved.
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox: ")).size(), 1);
    EXPECT_EQ(readFile("s.txt.enc"), shownBefore);
    EXPECT_EQ(readFile("h.txt.enc"), hiddenBefore);
    EXPECT_FALSE(exists("s.txt") || exists("h.txt"));
    EXPECT_EQ(state.Settings.PasswordVerifier, checkBefore);
    EXPECT_FALSE(form->session().known());
}

} // namespace
