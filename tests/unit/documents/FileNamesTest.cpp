// New names for a converted note, copying a file whole or not at all, and who may read what we write.
#include "documents/FileNames.h"
#include "crypto/TabFileCrypto.h"
#include "documents/FileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

TEST(FileNames, OnlyTheFileNamesLastExtensionIsReplaced)
{
    struct Case
    {
        const char *path;
        const char *extension;
        const char *expected; // nullptr: no extension to replace
    };
    const Case cases[] = {
        { "notes.txt", ".rtf", "notes.rtf" }, { "my.notes.rtf", ".txt", "my.notes.txt" },
        { "c:\\notes\\plan.TXT", ".rtf", "c:\\notes\\plan.rtf" },
        { "/home/ann/notes.d/todo.txt", ".rtf", "/home/ann/notes.d/todo.rtf" },
        { "/home/ann/notes.d/todo", ".rtf", nullptr }, // the dot belongs to the folder
        { "README", ".txt", nullptr }, { ".profile", ".txt", ".txt" }, // a leading dot is still the last one
    };
    for (const Case &c : cases) {
        const auto result = pathWithExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.extension));
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << c.path;
            EXPECT_EQ(*result, QString::fromLatin1(c.expected)) << c.path;
        } else {
            EXPECT_FALSE(result.has_value()) << c.path;
        }
    }
}

TEST(FileIO, CopyIsWholeAndAFailedOneLeavesTheOldCopy)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("note.txt"));
    const QString target = dir.filePath(QStringLiteral("note.txt.bak"));
    QByteArray big(3 * 1024 * 1024 + 17, 'x'); // more than one piece
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(big);
    }
    ASSERT_TRUE(copyFileAtomic(source, target).ok);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), big);
    copy.close();

    const WriteResult missing = copyFileAtomic(dir.filePath(QStringLiteral("gone.txt")), target);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("gone.txt")));
    EXPECT_EQ(QFileInfo(target).size(), big.size());

    // A target whose folder is a file cannot be written, for root too.
    const WriteResult unwritable = copyFileAtomic(source, source + QStringLiteral("/inside.bak"));
    EXPECT_FALSE(unwritable.ok);
    EXPECT_TRUE(unwritable.error.contains(QStringLiteral("inside.bak")));
}

TEST(FileIO, SecretsAreTheUsersAloneAndAPlainNoteKeepsItsMode)
{
    QTemporaryDir dir;
    const auto file = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    const auto mode = [](const QString &path) {
        return QFile::permissions(path)
            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    };
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

    // A plain note the user made readable to others stays so when Quillet saves it.
    ASSERT_TRUE(writeFileAtomic(file("note.txt"), "first").ok);
    ASSERT_TRUE(QFile::setPermissions(file("note.txt"), shared));
    ASSERT_TRUE(writeFileAtomic(file("note.txt"), "second").ok);
    EXPECT_EQ(mode(file("note.txt")), shared);

    // Secrets are owner-only whether they are new or replace a file that was not.
    ASSERT_TRUE(writeFileAtomic(file("new.cfg"), "x", FileAccess::OwnerOnly).ok);
    EXPECT_EQ(mode(file("new.cfg")), ownerOnly);
    ASSERT_TRUE(writeFileAtomic(file("note.txt"), "third", FileAccess::OwnerOnly).ok);
    EXPECT_EQ(mode(file("note.txt")), ownerOnly);
    ASSERT_TRUE(QFile::setPermissions(file("note.txt"), shared));
    ASSERT_TRUE(copyFileAtomic(file("note.txt"), file("note.txt.bak"), FileAccess::OwnerOnly).ok);
    EXPECT_EQ(mode(file("note.txt.bak")), ownerOnly);

    // An encrypted note and the plain file decrypted from it: the user's alone, whatever the
    // files had before.
    ASSERT_TRUE(EncryptTabFile(file("note.txt"), file("note.txt.enc"), QStringLiteral("pw")).ok());
    EXPECT_EQ(mode(file("note.txt.enc")), ownerOnly);
    ASSERT_TRUE(QFile::setPermissions(file("note.txt.enc"), shared));
    ASSERT_TRUE(writeFileAtomic(file("plain.txt"), "old").ok);
    ASSERT_TRUE(QFile::setPermissions(file("plain.txt"), shared));
    ASSERT_TRUE(DecryptTabFile(file("note.txt.enc"), file("plain.txt"), QStringLiteral("pw")).ok());
    EXPECT_EQ(mode(file("plain.txt")), ownerOnly);
    QFile plain(file("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), "third");
}
