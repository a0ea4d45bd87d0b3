// Archive mode on a real Form1: encrypted notes kept as password-protected archives made by the
// archiver on the search path (here a stand-in that knows the two commands we use).
#include "NotesFixture.h"

#include "crypto/ArchiveTabFile.h"
#include "documents/ui/RichTextBox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

class ArchiveMode : public test::NotesFixture
{
protected:
    void SetUp() override
    {
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray(QUILLET_FIXTURES "/fake-rar:") + m_oldPath);
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    void start(const QByteArray &extra = {})
    {
        writeFile("Quillet.cfg",
            "Position=Top\r\nEncrypt with Rar=True\r\n" + extra
                + "Tab:Notes\t1\tnotes.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n");
        startQuilletHere();
        form->ensureEditor();
        fake.effects.clear();
    }

    QStringList messages() const { return fake.effects.filter(QStringLiteral("messageBox: ")); }

    QByteArray m_oldPath;
};

TEST_F(ArchiveMode, ForgettingArchivesTheNoteAndThePasswordExtractsIt)
{
    writeFile("notes.txt", "archived words");
    start();
    form->LoadData(0);
    fake.desktop.inputBoxAnswers = { QStringLiteral("pw"), QStringLiteral("pw") };
    form->session().toggleCurrentEncrypted();
    ASSERT_TRUE(knows(QStringLiteral("pw")));

    form->session().reEncryptAll();
    EXPECT_TRUE(exists("notes.txt.enc"));
    EXPECT_FALSE(exists("notes.txt"));
    EXPECT_TRUE(readFile("notes.txt.enc").startsWith("QUILLET-FAKE-RAR")); // an archive, not the cipher's
    EXPECT_TRUE(readFile("Quillet.cfg").contains("Encrypt with Rar=True"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    // A wrong password keeps the archive; the right one extracts the note and removes it.
    fake.desktop.inputBoxAnswers = { QStringLiteral("wrong") };
    form->LoadData(0);
    EXPECT_TRUE(exists("notes.txt.enc"));
    EXPECT_FALSE(exists("notes.txt"));
    fake.desktop.inputBoxAnswers = { QStringLiteral("pw") };
    form->LoadData(0);
    EXPECT_FALSE(exists("notes.txt.enc"));
    EXPECT_EQ(readFile("notes.txt"), "archived words");
    EXPECT_EQ(form->rtfData->Text(), QStringLiteral("archived words"));
}

TEST_F(ArchiveMode, WithoutTheArchiverTheUserIsToldOnceAndTheNotesStayAsTheyAre)
{
    writeFile("notes.txt.enc", "an archive the cipher must never see");
    qputenv("PATH", "/nonexistent");
    writeFile("Quillet.cfg",
        "Position=Top\r\nEncrypt with Rar=True\r\n"
        "Tab:Notes\t1\tnotes.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n");
    startQuilletHere();
    form->ensureEditor();
    fake.effects.clear();
    form->LoadData(0);
    form->LoadData(0);
    form->session().reEncryptAll();
    ASSERT_EQ(messages().size(), 1) << messages().join(u'\n').toStdString();
    EXPECT_TRUE(messages().first().contains(QStringLiteral("was not found on the executable search path")));
    EXPECT_TRUE(fake.effects.filter(QStringLiteral("inputBox")).isEmpty()); // no password asked for nothing
    EXPECT_EQ(readFile("notes.txt.enc"), "an archive the cipher must never see");
    EXPECT_FALSE(exists("notes.txt"));

    // The menu command says the archiver's missing and changes nothing.
    form->session().toggleArchiveMode();
    EXPECT_TRUE(fake.effects.contains(QStringLiteral("messageBox: RAR.EXE not found")));
    EXPECT_TRUE(state.Settings.RarMode);
}

TEST_F(ArchiveMode, SwitchingTheModeFirstDecryptsWithThePassword)
{
    writeFile("notes.txt", "words");
    start();
    state.Settings.RarMode = false;
    form->LoadData(0);
    fake.desktop.inputBoxAnswers = { QStringLiteral("pw"), QStringLiteral("pw") };
    form->session().toggleCurrentEncrypted();
    form->session().reEncryptAll(); // encrypted by the cipher
    ASSERT_TRUE(exists("notes.txt.enc"));

    fake.desktop.inputBoxAnswers = { QStringLiteral("pw") };
    form->session().toggleArchiveMode();
    EXPECT_TRUE(state.Settings.RarMode);
    EXPECT_EQ(readFile("notes.txt"), "words"); // decrypted, to be stored the new way
    form->session().reEncryptAll();
    EXPECT_FALSE(exists("notes.txt"));
    // Now an archive: the stand-in's own header, which the cipher would never write.
    EXPECT_TRUE(readFile("notes.txt.enc").startsWith("QUILLET-FAKE-RAR"));
}

} // namespace
