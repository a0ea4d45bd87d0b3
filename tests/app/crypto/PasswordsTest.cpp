// The password of the encrypted notes on a real Form1 offscreen: first password, wrong and right
// passwords, forgetting, a note that does not decrypt, and the idle timer.
#include "NotesFixture.h"

#include "crypto/TabFileCrypto.h"
#include "documents/ui/RichTextBox.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

class Passwords : public test::NotesFixture
{
protected:
    void start(const QByteArray &config)
    {
        writeFile("Quillet.cfg", config);
        startQuilletHere();
        form->ensureEditor();
        fake.effects.clear();
    }

    void answers(std::initializer_list<std::optional<QString>> typed)
    {
        fake.desktop.inputBoxAnswers.assign(typed.begin(), typed.end());
    }

    QStringList messages() const { return fake.effects.filter(QStringLiteral("messageBox: ")); }
};

const QByteArray PlainTab = "Position=Top\r\n"
                            "Tab:Secret\t1\ts.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"
                            "Tab:Hidden\t0\th.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n";

} // namespace

TEST_F(Passwords, FirstPasswordThenForgetThenWrongThenRight)
{
    writeFile("s.txt", "my secret words");
    writeFile("h.txt.enc", "not touched");
    start(PlainTab);
    form->LoadData(0);

    // Turning encryption on asks for a new password twice and keeps a check of it.
    answers({ QStringLiteral("pass word"), QStringLiteral("pass word") });
    form->session().toggleCurrentEncrypted();
    EXPECT_EQ(fake.effects.filter(QStringLiteral("inputBox")),
        (QStringList { QStringLiteral("inputBox: Enter new encryption password"),
            QStringLiteral("inputBox: Re-enter password") }));
    EXPECT_TRUE(state.TabEntry[0].Encrypted);
    EXPECT_TRUE(knows(QStringLiteral("pass word")));
    EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, QStringLiteral("pass word")));

    // Forgetting leaves only the encrypted file, and the configuration says so.
    form->session().reEncryptAll();
    EXPECT_FALSE(form->session().known());
    EXPECT_FALSE(exists("s.txt"));
    EXPECT_TRUE(exists("s.txt.enc"));
    EXPECT_FALSE(readFile("s.txt.enc").contains("secret"));
    EXPECT_FALSE(exists("s.txt.bak")); // the start-up backup of the plain note goes with it
    EXPECT_EQ(state.TabEntry[0].FilePath, QStringLiteral("s.txt.enc"));
    EXPECT_EQ(state.TabEntry[0].FileType, QStringLiteral("enc"));
    const QByteArray cfg = readFile("Quillet.cfg");
    EXPECT_TRUE(cfg.contains("\ts.txt.enc\t0\tenc\t"));
    // A one-way check of the password, never the password in a form that can be read back.
    EXPECT_TRUE(cfg.contains("\r\nPassword check=pbkdf2-sha256$"));
    EXPECT_FALSE(cfg.contains("Password="));
    EXPECT_FALSE(cfg.contains("pass word"));
    EXPECT_EQ(state.CurrentTab, -1); // the editor no longer shows the note
    EXPECT_TRUE(form->rtfData->Text().isEmpty());
    EXPECT_EQ(readFile("h.txt.enc"), QByteArray("not touched")); // hidden notes stay as they are

    // A wrong password: said, logged without the text, nothing opened.
    answers({ QStringLiteral("pass werd") });
    form->LoadData(0);
    EXPECT_EQ(messages(), QStringList { QStringLiteral("messageBox: Wrong Password!") });
    EXPECT_EQ(state.CurrentTab, -1);
    EXPECT_TRUE(exists("s.txt.enc"));
    const QByteArray log = readFile("Quillet.log");
    EXPECT_EQ(log.count('\n'), 1);
    EXPECT_FALSE(log.contains("werd"));

    // The right one decrypts the note and opens it.
    answers({ QStringLiteral("pass word") });
    form->LoadData(0);
    EXPECT_EQ(readFile("s.txt"), QByteArray("my secret words"));
    EXPECT_FALSE(exists("s.txt.enc"));
    EXPECT_EQ(state.TabEntry[0].FilePath, QStringLiteral("s.txt"));
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("my secret words"));
    EXPECT_EQ(readFile("h.txt.enc"), QByteArray("not touched"));
}

TEST_F(Passwords, TwoDifferentNewPasswordsMakeNoVerifier)
{
    writeFile("s.txt", "words");
    start(PlainTab);
    form->LoadData(0);
    answers({ QStringLiteral("one"), QStringLiteral("two") });
    form->session().toggleCurrentEncrypted();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("messageBox: You typed a different password.") });
    EXPECT_TRUE(state.Settings.PasswordVerifier.isEmpty());
    EXPECT_FALSE(state.TabEntry[0].Encrypted);
}

TEST_F(Passwords, ANoteThatDoesNotDecryptStaysEncrypted)
{
    writeFile("s.txt", "written under another password");
    ASSERT_TRUE(EncryptTabFile(path("s.txt"), path("s.txt.enc"), QStringLiteral("other")).ok());
    QFile::remove(path("s.txt"));
    const QByteArray encrypted = readFile("s.txt.enc");
    start("Position=Top\r\nPassword=" + makePasswordVerifier(QStringLiteral("mine")).toLatin1()
        + "\r\nTab:Secret\t1\ts.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n");
    answers({ QStringLiteral("mine") });
    form->LoadData(0);
    ASSERT_EQ(messages().size(), 1);
    // The note is named once, with what it means.
    EXPECT_EQ(messages().first(),
        QStringLiteral("messageBox: \"Secret\" (") + QDir::toNativeSeparators(path("s.txt.enc"))
            + QStringLiteral(") is damaged or was encrypted with another password; it was left as it is."));
    EXPECT_EQ(state.TabEntry[0].FilePath, QStringLiteral("s.txt.enc"));
    EXPECT_EQ(readFile("s.txt.enc"), encrypted);
    EXPECT_FALSE(exists("s.txt"));
    // Forgetting the password does not encrypt the encrypted file a second time.
    form->session().reEncryptAll();
    EXPECT_EQ(readFile("s.txt.enc"), encrypted);
    EXPECT_FALSE(exists("s.txt.enc.enc"));
}

TEST_F(Passwords, AutoForgetMinutesAndTheIdleTimer)
{
    writeFile("s.txt", "words");
    start(PlainTab);
    struct Case
    {
        const char *typed;
        qint16 stored;
        const char *captionEnd;
    };
    for (const Case &c : { Case { "1", 2, ":3" }, Case { "0", -1, ": disabled" }, Case { "5", 4, ":5" } }) {
        answers({ QString::fromLatin1(c.typed) });
        form->mnuPassAutoForget_Click();
        EXPECT_EQ(state.Settings.PassTimeout, c.stored) << c.typed;
        EXPECT_TRUE(form->autoForgetCaption().endsWith(QLatin1String(c.captionEnd)))
            << form->autoForgetCaption().toStdString();
    }
    EXPECT_TRUE(form->Timer2->isActive());
    answers({ QStringLiteral("soon") });
    form->mnuPassAutoForget_Click();
    EXPECT_EQ(messages(), QStringList { QStringLiteral("messageBox: Try again with a number.") });
    EXPECT_EQ(state.Settings.PassTimeout, 4);

    // With the password known, four idle ticks in a row forget it; activity starts the count again.
    state.TabEntry[0].Encrypted = true;
    state.Settings.PasswordVerifier = makePasswordVerifier(QStringLiteral("pw"));
    answers({ QStringLiteral("pw") });
    ASSERT_TRUE(form->session().ask4Pass());
    form->Timer2_Timer();
    form->Timer2_Timer();
    fake.desktop.cursor = QPoint(10, 10); // the mouse moved
    form->Timer2_Timer();
    EXPECT_EQ(form->IdleMinutes, 0);
    fake.desktop.keyDown = true;
    form->Timer2_Timer();
    EXPECT_EQ(form->IdleMinutes, 0);
    fake.desktop.keyDown = false;
    for (int tick = 1; tick <= 3; ++tick)
        form->Timer2_Timer();
    EXPECT_TRUE(knows(QStringLiteral("pw")));
    form->Timer2_Timer();
    // The tick only records; forgetting runs from the event queue.
    EXPECT_TRUE(knows(QStringLiteral("pw")));
    test::runQueuedEvents();
    EXPECT_FALSE(form->session().known());
    EXPECT_TRUE(exists("s.txt.enc"));
    EXPECT_FALSE(exists("s.txt"));
    EXPECT_FALSE(form->Timer2->isActive());
}
