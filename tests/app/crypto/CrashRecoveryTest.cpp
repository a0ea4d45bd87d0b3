// A run that ends at any moment while the password is known: the next start encrypts what was left
// in the clear, and after the password and a quit every encrypted note is encrypted, complete and
// marked encrypted, with nothing of it in the clear.
#include "NotesFixture.h"

#include "crypto/TabFileCrypto.h"
#include "documents/ui/RichTextBox.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

enum class Moment {
    AfterDecryption,
    AfterASave,
    MidwayThroughEncrypting,
    AfterChangingThePassword,
    AfterCtrlF12
};

struct CrashCase
{
    const char *name;
    Moment moment;
};

void PrintTo(const CrashCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray AlphaWords = "alpha secret words";
const QByteArray BetaWords = "beta secret words";

class CrashRecovery : public test::NotesFixture, public ::testing::WithParamInterface<CrashCase>
{
protected:
    void SetUp() override
    {
        for (const auto &[name, words] :
            { std::pair { "a.txt", AlphaWords }, std::pair { "b.txt", BetaWords } }) {
            writeFile(name, words);
            const QString plain = path(name);
            ASSERT_TRUE(EncryptTabFile(plain, plain + QStringLiteral(".enc"), QStringLiteral("old")).ok());
            QFile::remove(plain);
        }
        writeFile("p.txt", "plain words");
        writeFile("Quillet.cfg",
            "Position=Top\r\nPassword=" + makePasswordVerifier(QStringLiteral("old")).toLatin1()
                + "\r\n"
                  "Tab:Alpha\t1\ta.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n"
                  "Tab:Beta\t1\tb.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n"
                  "Tab:Plain\t1\tp.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n");
        startQuilletHere();
        form->ensureEditor();
    }

    // The process is gone: nothing of the unload runs, the files stay as they are.
    void crash()
    {
        form.reset();
        state = AppState();
        fake.effects.clear();
    }

    QByteArray decrypted(const QString &file, const QString &password)
    {
        QFile::remove(path("check.out"));
        if (!DecryptTabFile(path(qPrintable(file)), path("check.out"), password).ok())
            return "<does not decrypt under " + password.toUtf8() + '>';
        const QByteArray words = readFile("check.out");
        QFile::remove(path("check.out"));
        return words;
    }

    // Every file in the folder that holds any of the secret words as they read.
    QStringList filesInTheClear()
    {
        QStringList found;
        QDirIterator it(folder.path(), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (bytes.contains("secret words"))
                found << QFileInfo(file).fileName();
        }
        return found;
    }
};

TEST_P(CrashRecovery, TheNextStartEncryptsWhatWasLeftAndLosesNothing)
{
    QString password = QStringLiteral("old");
    QByteArray alpha = AlphaWords;
    QString alphaFile = QStringLiteral("a.txt");
    fake.desktop.inputBoxAnswers = { QStringLiteral("old") };
    form->LoadData(0);
    ASSERT_TRUE(knows(QStringLiteral("old")));
    ASSERT_TRUE(exists("a.txt") && exists("b.txt"));

    switch (GetParam().moment) {
    case Moment::AfterDecryption:
        break;
    case Moment::AfterASave:
        form->rtfData->setSelStart(0);
        form->rtfData->setSelText(QStringLiteral("typed "));
        form->EditorHide();
        alpha = "typed " + AlphaWords;
        break;
    case Moment::MidwayThroughEncrypting:
        // The first note is encrypted and its plain file gone; the run ends before the second.
        form->EditorHide();
        ASSERT_TRUE(EncryptTabFile(path("a.txt"), path("a.txt.enc"), QStringLiteral("old")).ok());
        QFile::remove(path("a.txt"));
        break;
    case Moment::AfterChangingThePassword:
        fake.desktop.inputBoxAnswers
            = { QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new") };
        form->session().changePassword();
        // Changing it encrypts every note under the new password and leaves none in the clear.
        ASSERT_FALSE(form->session().known());
        password = QStringLiteral("new");
        break;
    case Moment::AfterCtrlF12:
        fake.desktop.messageBoxAnswers = { platform::Desktop::Answer::Yes };
        form->RTFtoggle();
        ASSERT_EQ(state.TabEntry[0].FilePath, QStringLiteral("a.rtf"));
        EXPECT_FALSE(exists("a.txt")); // the old plain file does not stay behind
        alphaFile = QStringLiteral("a.rtf");
        break;
    }
    crash();

    // The next start says so, asks for the password, and encrypts again at once.
    fake.desktop.inputBoxAnswers = { password };
    startQuilletHere();
    test::runQueuedEvents();
    const QStringList told = fake.effects.filter(QStringLiteral("left unencrypted when Quillet last ended"));
    if (GetParam().moment == Moment::AfterChangingThePassword) {
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString(); // nothing was left
    } else {
        EXPECT_EQ(told.size(), 1) << fake.effects.join(u'\n').toStdString();
        if (GetParam().moment != Moment::MidwayThroughEncrypting) {
            EXPECT_TRUE(told.value(0).contains(QStringLiteral("\"Alpha\""))) << told.value(0).toStdString();
        }
        EXPECT_TRUE(told.value(0).contains(QStringLiteral("\"Beta\""))) << told.value(0).toStdString();
    }
    EXPECT_TRUE(filesInTheClear().isEmpty()) << filesInTheClear().join(u' ').toStdString();
    EXPECT_FALSE(form->session().known());

    // Open and quit once more: nothing is lost, nothing in the clear, every tab still encrypted.
    fake.desktop.inputBoxAnswers = { password };
    form->LoadData(1);
    EXPECT_EQ(form->rtfData->Text().toUtf8(), BetaWords);
    form->close();
    // The text as typed; after Ctrl+F12 it is inside the RTF markup.
    const QByteArray alphaNow = decrypted(alphaFile + QStringLiteral(".enc"), password);
    EXPECT_TRUE(alphaFile.endsWith(QLatin1String(".rtf")) ? alphaNow.contains(alpha) : alphaNow == alpha)
        << alphaNow.toStdString();
    EXPECT_EQ(decrypted(QStringLiteral("b.txt.enc"), password), BetaWords);
    EXPECT_TRUE(filesInTheClear().isEmpty()) << filesInTheClear().join(u' ').toStdString();
    const QByteArray cfg = readFile("Quillet.cfg");
    EXPECT_TRUE(cfg.contains("\t" + alphaFile.toLatin1() + ".enc\t0\tenc\t")) << cfg.toStdString();
    EXPECT_TRUE(cfg.contains("\tb.txt.enc\t0\tenc\t")) << cfg.toStdString();
    EXPECT_TRUE(cfg.contains("\tp.txt\t0\ttxt\t")) << cfg.toStdString();
}

// A run ended between writing one form of a note and removing the other: both are on disk. The
// newer is the note, the older is kept beside it, encrypted, and the user is told.
TEST(BothCopies, TheNewerIsTheNoteAndTheOlderIsKeptEncrypted)
{
    for (const bool plainNewer : { true, false }) {
        test::FakePlatform fake;
        AppState state;
        QTemporaryDir folder;
        const auto file = [&](const char *name) { return folder.filePath(QLatin1String(name)); };
        const auto write = [&](const char *name, const QByteArray &bytes) {
            QFile f(file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("tmp", "encrypted words");
        ASSERT_TRUE(EncryptTabFile(file("tmp"), file("a.txt.enc"), QStringLiteral("pw")).ok());
        QFile::remove(file("tmp"));
        write("a.txt", "plain words");
        const QDateTime now = QDateTime::currentDateTime();
        QFile plain(file("a.txt"));
        QFile enc(file("a.txt.enc"));
        ASSERT_TRUE(plain.open(QIODevice::ReadWrite) && enc.open(QIODevice::ReadWrite));
        ASSERT_TRUE(plain.setFileTime(now.addSecs(plainNewer ? 0 : -600), QFileDevice::FileModificationTime));
        ASSERT_TRUE(enc.setFileTime(now.addSecs(plainNewer ? -600 : 0), QFileDevice::FileModificationTime));
        plain.close();
        enc.close();
        write("Quillet.cfg",
            "Position=Top\r\nPassword check=" + makePasswordVerifier(QStringLiteral("pw")).toLatin1()
                + "\r\nTab:Alpha\t1\ta.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n");

        fake.desktop.inputBoxAnswers = { QStringLiteral("pw"), QStringLiteral("pw") };
        auto form = startQuillet(state, fake.platform(), folder.path(), QString());
        ASSERT_TRUE(form);
        test::runQueuedEvents();
        const QStringList told = fake.effects.filter(QStringLiteral("were there. The newer, "));
        ASSERT_EQ(told.size(), 1) << plainNewer << fake.effects.join(u'\n').toStdString();

        // Nothing in the clear, and both texts still there under the password.
        QStringList encrypted;
        for (const QFileInfo &info : QDir(folder.path()).entryInfoList(QDir::Files)) {
            QFile f(info.filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(" words")) << info.fileName().toStdString();
            if (info.fileName().endsWith(QLatin1String(".enc")))
                encrypted << info.fileName();
        }
        ASSERT_EQ(encrypted.size(), 2) << encrypted.join(u' ').toStdString();
        QStringList texts;
        for (const QString &name : std::as_const(encrypted)) {
            ASSERT_TRUE(DecryptTabFile(folder.filePath(name), file("out"), QStringLiteral("pw")).ok());
            QFile out(file("out"));
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            texts << QString::fromUtf8(out.readAll()) + u'@' + name;
            QFile::remove(file("out"));
        }
        texts.sort();
        // The note keeps its name; the older copy is dated beside it.
        const QString note = plainNewer ? QStringLiteral("plain words@a.txt.enc")
                                        : QStringLiteral("encrypted words@a.txt.enc");
        EXPECT_TRUE(texts.contains(note)) << texts.join(u' ').toStdString();
        EXPECT_EQ(texts.filter(QStringLiteral("(older copy ")).size(), 1) << texts.join(u' ').toStdString();
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, CrashRecovery,
    ::testing::Values(CrashCase { "AfterDecryption", Moment::AfterDecryption },
        CrashCase { "AfterASave", Moment::AfterASave },
        CrashCase { "MidwayThroughEncrypting", Moment::MidwayThroughEncrypting },
        CrashCase { "AfterChangingThePassword", Moment::AfterChangingThePassword },
        CrashCase { "AfterCtrlF12", Moment::AfterCtrlF12 }),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.name); });

} // namespace
