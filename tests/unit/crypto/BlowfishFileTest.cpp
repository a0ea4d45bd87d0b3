// clsBlowfish on files: round trips, what is left alone when a call fails, and the arguments it empties.
#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace quillet {
namespace {

using testing::fromHex;

class BlowfishFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<unreadable>");
        return file.readAll();
    }

    BlowfishResult encrypt(
        const QString &in, const QString &out, bool overwrite, const QString &key, bool in64)
    {
        QString inFile = in;
        QString outFile = out;
        QString k = key;
        clsBlowfish bf;
        return bf.EncryptFile(inFile, outFile, overwrite, k, in64);
    }

    BlowfishResult decrypt(
        const QString &in, const QString &out, bool overwrite, const QString &key, bool in64)
    {
        QString inFile = in;
        QString outFile = out;
        QString k = key;
        clsBlowfish bf;
        return bf.DecryptFile(inFile, outFile, overwrite, k, in64);
    }

    QTemporaryDir m_dir;
};

QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, '\0');
    QRandomGenerator random { quint32(n) };
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

TEST_F(BlowfishFile, RawAndBase64FilesComeBackByteForByte)
{
    for (qsizetype size : { 0, 1, 57, 10000 }) {
        for (bool in64 : { false, true }) {
            SCOPED_TRACE(::testing::Message() << size << " bytes, base64 " << in64);
            const QByteArray original = randomBytes(size);
            write(path("note.txt"), original);
            ASSERT_TRUE(encrypt(path("note.txt"), path("note.txt.enc"), true, "pass", in64));
            const QByteArray stored = read(path("note.txt.enc"));
            const qsizetype bufferLength = (size + 12 + 7) / 8 * 8;
            if (in64) {
                EXPECT_EQ(clsBlowfish::DecodeArray64(QString::fromLatin1(stored)).size(), bufferLength);
                EXPECT_EQ(stored,
                    clsBlowfish::EncodeArray64(clsBlowfish::DecodeArray64(QString::fromLatin1(stored)))
                        .toLatin1());
            } else {
                EXPECT_EQ(stored.size(), bufferLength);
            }
            ASSERT_TRUE(decrypt(path("note.txt.enc"), path("plain.txt"), false, "pass", in64));
            EXPECT_EQ(read(path("plain.txt")), original);
            QFile::remove(path("plain.txt"));
        }
    }
}

// Files pass through a fixed-size piece (256 KiB) in both directions; the header, the padding and
// the cipher chain must come out the same wherever a piece boundary falls, so a file's buffer is
// exactly the one EncryptByte makes of the same bytes, and DecryptFile reads EncryptByte's buffer.
TEST_F(BlowfishFile, FilesLargerThanOnePieceMatchTheInMemoryBuffer)
{
    constexpr qsizetype piece = 256 * 1024;
    for (qsizetype size :
        { piece - 12, piece - 11, piece - 5, piece + 3, 2 * piece + 1000, 3 * piece - 12 }) {
        SCOPED_TRACE(::testing::Message() << size << " bytes");
        const QByteArray original = randomBytes(size);
        write(path("note.txt"), original);
        QString in = path("note.txt");
        QString out = path("note.enc");
        QString key = QStringLiteral("pass");
        clsBlowfish fileCipher(testing::constantRandom(0x12345678));
        std::vector<int> reports;
        fileCipher.Progress = [&](int Percent) { reports.push_back(Percent); };
        ASSERT_TRUE(fileCipher.EncryptFile(in, out, true, key, false));
        EXPECT_EQ(reports.front(), 0);
        EXPECT_EQ(reports.back(), 100);
        EXPECT_TRUE(
            std::adjacent_find(reports.begin(), reports.end(), std::greater_equal<int>()) == reports.end());

        QByteArray inMemory = original;
        clsBlowfish byteCipher(testing::constantRandom(0x12345678));
        ASSERT_TRUE(byteCipher.EncryptByte(inMemory, QStringLiteral("pass")));
        ASSERT_EQ(read(path("note.enc")), inMemory);

        // A wrong key is refused before anything is written, however long the file.
        EXPECT_EQ(decrypt(path("note.enc"), path("plain.txt"), true, "wrong", false).error,
            BlowfishError::IncorrectSizeDescriptor);
        EXPECT_FALSE(QFileInfo::exists(path("plain.txt")));

        ASSERT_TRUE(decrypt(path("note.enc"), path("plain.txt"), true, "pass", false));
        EXPECT_EQ(read(path("plain.txt")), original);
        QFile::remove(path("plain.txt"));
    }
}

TEST_F(BlowfishFile, TheKnownBufferDecryptsFromAFile)
{
    write(path("abc.enc"), fromHex("4E7B75FEE2CAFBD8BCF6A01C2792C358"));
    ASSERT_TRUE(decrypt(path("abc.enc"), path("abc.txt"), false, QString(8, QChar(0)), false));
    EXPECT_EQ(read(path("abc.txt")), QByteArray("abc"));
}

TEST_F(BlowfishFile, SuccessEmptiesPathsAndKey)
{
    write(path("a.txt"), "text");
    QString in = path("a.txt");
    QString out = path("a.enc");
    QString key = QStringLiteral("k");
    clsBlowfish bf;
    ASSERT_TRUE(bf.EncryptFile(in, out, false, key, false));
    EXPECT_TRUE(in.isEmpty());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(key.isEmpty());

    in = path("a.enc");
    out = path("b.txt");
    key = QStringLiteral("k");
    ASSERT_TRUE(bf.DecryptFile(in, out, false, key, false));
    EXPECT_TRUE(in.isEmpty());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(key.isEmpty());
}

TEST_F(BlowfishFile, AnExistingDestinationWithoutOverwriteLeavesBothFilesAlone)
{
    write(path("a.txt"), "plain");
    write(path("a.enc"), "already there");
    QString in = path("a.txt");
    QString out = path("a.enc");
    QString key = QStringLiteral("k");
    clsBlowfish bf;
    const BlowfishResult result = bf.EncryptFile(in, out, false, key, false);
    EXPECT_EQ(result.error, BlowfishError::DestinationExists);
    EXPECT_TRUE(result.message.startsWith(path("a.enc"))) << result.message.toStdString();
    EXPECT_EQ(read(path("a.txt")), QByteArray("plain"));
    EXPECT_EQ(read(path("a.enc")), QByteArray("already there"));
    // Nothing was done, so the caller's values stay.
    EXPECT_EQ(in, path("a.txt"));
    EXPECT_EQ(key, QStringLiteral("k"));

    EXPECT_EQ(
        decrypt(path("a.enc"), path("a.txt"), false, "k", false).error, BlowfishError::DestinationExists);
    EXPECT_EQ(read(path("a.txt")), QByteArray("plain"));
}

TEST_F(BlowfishFile, OverwriteReplacesTheDestination)
{
    write(path("a.txt"), "new content");
    write(path("a.enc"), "old");
    ASSERT_TRUE(encrypt(path("a.txt"), path("a.enc"), true, "k", false));
    write(path("b.txt"), "stale plain text");
    ASSERT_TRUE(decrypt(path("a.enc"), path("b.txt"), true, "k", false));
    EXPECT_EQ(read(path("b.txt")), QByteArray("new content"));
}

TEST_F(BlowfishFile, AFileCanBeEncryptedOntoItself)
{
    write(path("a.txt"), "in place");
    ASSERT_TRUE(encrypt(path("a.txt"), path("a.txt"), true, "k", false));
    EXPECT_EQ(read(path("a.txt")).size(), 24);
    ASSERT_TRUE(decrypt(path("a.txt"), path("a.txt"), true, "k", false));
    EXPECT_EQ(read(path("a.txt")), QByteArray("in place"));
}

TEST_F(BlowfishFile, AMissingSourceFailsAndCreatesNothing)
{
    for (const QString &source : { path("missing.txt"), m_dir.path(), QString() }) {
        EXPECT_EQ(encrypt(source, path("out.enc"), true, "k", false).error, BlowfishError::SourceMissing);
        EXPECT_EQ(decrypt(source, path("out.txt"), true, "k", false).error, BlowfishError::SourceMissing);
    }
    EXPECT_FALSE(QFileInfo::exists(path("out.enc")));
    EXPECT_FALSE(QFileInfo::exists(path("out.txt")));
}

TEST_F(BlowfishFile, AWrongKeyWritesNothingAndNamesTheFile)
{
    write(path("a.txt"), "secret");
    ASSERT_TRUE(encrypt(path("a.txt"), path("a.enc"), false, "right", false));
    const QByteArray encrypted = read(path("a.enc"));
    write(path("existing.txt"), "keep me");

    QString in = path("a.enc");
    QString out = path("existing.txt");
    QString key = QStringLiteral("wrong");
    clsBlowfish bf;
    const BlowfishResult result = bf.DecryptFile(in, out, true, key, false);
    EXPECT_EQ(result.error, BlowfishError::IncorrectSizeDescriptor);
    EXPECT_EQ(
        result.message, path("a.enc") + QStringLiteral(": Incorrect size descriptor in Blowfish decryption"));
    EXPECT_EQ(read(path("existing.txt")), QByteArray("keep me"));
    EXPECT_EQ(read(path("a.enc")), encrypted);
    // A failure in the middle of the work empties the arguments like a success.
    EXPECT_TRUE(in.isEmpty());
    EXPECT_TRUE(key.isEmpty());

    EXPECT_FALSE(decrypt(path("a.enc"), path("new.txt"), false, "wrong", false));
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
}

TEST_F(BlowfishFile, DamagedFilesAreRejected)
{
    write(path("a.txt"), QByteArray(100, 'a'));
    ASSERT_TRUE(encrypt(path("a.txt"), path("a.enc"), false, "k", false));
    const QByteArray encrypted = read(path("a.enc"));
    const QByteArray damaged[] = {
        QByteArray(),
        encrypted.left(8),
        encrypted.left(encrypted.size() - 8),
        encrypted.left(encrypted.size() - 1),
        encrypted + "\r\n",
    };
    for (const QByteArray &bytes : damaged) {
        write(path("d.enc"), bytes);
        EXPECT_EQ(decrypt(path("d.enc"), path("d.txt"), true, "k", false).error,
            BlowfishError::IncorrectSizeDescriptor)
            << bytes.size() << " bytes";
        EXPECT_FALSE(QFileInfo::exists(path("d.txt")));
    }
    // A raw file read as Base64 decodes to something else entirely.
    EXPECT_FALSE(decrypt(path("a.enc"), path("d.txt"), true, "k", true));
}

TEST_F(BlowfishFile, AnUnwritableDestinationFailsWithItsName)
{
    write(path("a.txt"), "text");
    const QString target = path("no such folder/a.enc");
    const BlowfishResult result = encrypt(path("a.txt"), target, true, "k", false);
    EXPECT_EQ(result.error, BlowfishError::WriteFailed);
    EXPECT_TRUE(result.message.startsWith(target)) << result.message.toStdString();

    ASSERT_TRUE(encrypt(path("a.txt"), path("a.enc"), false, "k", false));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    const BlowfishResult ontoFolder = decrypt(path("a.enc"), path("folder"), true, "k", false);
    EXPECT_EQ(ontoFolder.error, BlowfishError::WriteFailed);
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

TEST_F(BlowfishFile, EncryptingStartsFromTheInitialSchedule)
{
    // With no key, EncryptFile uses the initial values of pi, whatever key the instance had.
    write(path("a.txt"), "no key");
    QString in = path("a.txt");
    QString out = path("a.enc");
    QString noKey;
    clsBlowfish bf;
    bf.Key(QStringLiteral("earlier key"));
    ASSERT_TRUE(bf.EncryptFile(in, out, false, noKey, false));
    QByteArray bytes = read(path("a.enc"));
    clsBlowfish fresh;
    ASSERT_TRUE(fresh.DecryptByte(bytes));
    EXPECT_EQ(bytes, QByteArray("no key"));
}

TEST_F(BlowfishFile, FilesBeyondTwoGigabytesAreRefusedUnread)
{
    // Sparse files: the size is there without the bytes, so this costs no disk space.
    QFile big(path("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    if (!big.resize(qint64(3) << 30))
        GTEST_SKIP() << "the temporary folder cannot hold a sparse 3 GB file";
    big.close();
    const BlowfishResult encrypted = encrypt(path("big.bin"), path("big.enc"), true, "k", false);
    EXPECT_EQ(encrypted.error, BlowfishError::TooLarge);
    EXPECT_TRUE(encrypted.message.startsWith(path("big.bin")));
    EXPECT_EQ(decrypt(path("big.bin"), path("big.txt"), true, "k", false).error, BlowfishError::TooLarge);
    EXPECT_FALSE(QFileInfo::exists(path("big.enc")));
    EXPECT_FALSE(QFileInfo::exists(path("big.txt")));
}

TEST_F(BlowfishFile, ProgressRunsWhileAFileIsEncrypted)
{
    write(path("a.txt"), randomBytes(50000));
    QString in = path("a.txt");
    QString out = path("a.enc");
    QString key = QStringLiteral("k");
    clsBlowfish bf;
    std::vector<int> reports;
    bf.Progress = [&](int Percent) { reports.push_back(Percent); };
    ASSERT_TRUE(bf.EncryptFile(in, out, false, key, false));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
}

} // namespace
} // namespace quillet
