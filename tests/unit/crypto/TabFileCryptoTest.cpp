// PBKDF2, the password check kept in Quillet.cfg in both its forms, and tab files through the cipher.
#include "crypto/TabFileCrypto.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Few iterations where only the form matters, so the tables stay quick.
constexpr int FewIterations = 50;

// Verifiers as earlier releases wrote them (the password encrypted under their fixed key).
const QString OldCorrectHorse = QStringLiteral("MiOGZz0BzVQrhkVX8ENjaOSccO0uiwKVtmnYcTcda4k=");
const QString OldCyrillic = QStringLiteral("Oo+eOj6ErQ9G560HhUu/OO2FirFxXNuqKg+ikrdAmhA=");

// What anybody holding an earlier release can do with a verifier: decrypt it under that
// release's key.
QString decryptUnderOldKey(const QString &value)
{
    clsBlowfish cipher;
    QString text = value;
    QString key = QStringLiteral("pelekani");
    const BlowfishText plain = cipher.DecryptString(text, key, true);
    return plain.result.ok() ? plain.text : QString();
}

} // namespace

TEST(Pbkdf2HmacSha256, KnownAnswers)
{
    struct Case
    {
        QByteArray password;
        QByteArray salt;
        int iterations;
        const char *hex;
    };
    const Case cases[] = {
        { "password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b" },
        { "password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43" },
        { "password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a" },
        // Longer than one SHA-256 block of output: the second block is cut to length.
        { "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
            "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9" },
        { QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, "89b69d0516f829893c696226650a8687" },
        // RFC 7914, section 11.
        { "passwd", "salt", 1,
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783" },
        // A password longer than the HMAC block, which HMAC hashes first.
        { QByteArray(100, 'k'), "salt", 1000,
            "d89a1db51dac010ecb9e641c6c0e01b06f4e3b9743f8c37c94636cf75aff2dfb" },
    };
    for (const Case &c : cases) {
        const QByteArray expected = QByteArray::fromHex(c.hex);
        EXPECT_EQ(pbkdf2HmacSha256(c.password, c.salt, c.iterations, int(expected.size())).toHex(), c.hex)
            << c.password.toStdString() << " " << c.iterations;
    }
}

TEST(PasswordVerifier, IsOneSaltedLineThatMatchesOnlyItsPassword)
{
    for (const QString &password : { QStringLiteral("short"), QString(100, u'x'),
             QStringLiteral("пароль-пароль-пароль-пароль"), QStringLiteral("a$b") }) {
        SCOPED_TRACE(password.toStdString());
        const QString verifier = makePasswordVerifierWithIterations(password, FewIterations);
        const QStringList parts = verifier.split(u'$');
        ASSERT_EQ(parts.size(), 4) << verifier.toStdString();
        EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
        EXPECT_EQ(parts[1], QString::number(FewIterations));
        EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
        EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
        EXPECT_FALSE(verifier.contains(u'\n') || verifier.contains(u'\r'));
        EXPECT_TRUE(isSaltedPasswordVerifier(verifier));

        EXPECT_TRUE(verifierMatches(verifier, password));
        EXPECT_FALSE(verifierMatches(verifier, password + u'!'));
        EXPECT_FALSE(verifierMatches(verifier, password.toUpper()));
        // A fresh salt every time, so two checks of one password share nothing.
        const QString again = makePasswordVerifierWithIterations(password, FewIterations);
        EXPECT_NE(again.split(u'$')[2], parts[2]);
        EXPECT_NE(again.split(u'$')[3], parts[3]);
    }
}

TEST(PasswordVerifier, TheIterationCountIsReadFromTheValue)
{
    const QString verifier = makePasswordVerifier(QStringLiteral("pw"));
    EXPECT_EQ(verifier.split(u'$').value(1), QString::number(PasswordVerifierIterations));
    EXPECT_TRUE(verifierMatches(verifier, QStringLiteral("pw")));

    // The same salt and password under another count is another hash: the count is not decoration.
    QStringList parts = makePasswordVerifierWithIterations(QStringLiteral("pw"), 1000).split(u'$');
    EXPECT_TRUE(verifierMatches(parts.join(u'$'), QStringLiteral("pw")));
    parts[1] = QStringLiteral("1001");
    EXPECT_FALSE(verifierMatches(parts.join(u'$'), QStringLiteral("pw")));
}

TEST(PasswordVerifier, DamagedValuesMatchNothing)
{
    const QStringList good
        = makePasswordVerifierWithIterations(QStringLiteral("pw"), FewIterations).split(u'$');
    const auto with = [&good](int index, const QString &part) {
        QStringList parts = good;
        parts[index] = part;
        return parts.join(u'$');
    };
    const QString damaged[] = {
        with(0, QStringLiteral("pbkdf2-sha1")),
        with(1, QStringLiteral("0")),
        with(1, QStringLiteral("-5")),
        with(1, QStringLiteral("many")),
        with(1, QStringLiteral("999999999")), // beyond what any release asks for: refused, not run
        with(2, QString()),
        with(2, QStringLiteral("not*base64")),
        with(3, QStringLiteral("c2hvcnQ=")), // decodes, but not to 32 bytes
        good.mid(0, 3).join(u'$'),
        good.join(u'$') + QStringLiteral("$extra"),
        QStringLiteral("pbkdf2-sha256$"),
        QStringLiteral("not base64 at all"),
        QString(),
    };
    for (const QString &verifier : damaged)
        EXPECT_FALSE(verifierMatches(verifier, QStringLiteral("pw"))) << verifier.toStdString();
    EXPECT_TRUE(verifierMatches(good.join(u'$'), QStringLiteral("pw"))); // the table's base is sound
    EXPECT_FALSE(verifierMatches(good.join(u'$'), QString()));
}

TEST(PasswordVerifier, TheOldFormIsStillRead)
{
    struct Case
    {
        QString verifier;
        QString password;
    };
    for (const Case &c : { Case { OldCorrectHorse, QStringLiteral("correct horse") },
             Case { OldCyrillic, QStringLiteral("пароль 42") } }) {
        SCOPED_TRACE(c.password.toStdString());
        EXPECT_FALSE(isSaltedPasswordVerifier(c.verifier));
        EXPECT_TRUE(verifierMatches(c.verifier, c.password));
        EXPECT_FALSE(verifierMatches(c.verifier, c.password + u' '));
        EXPECT_EQ(passwordFromOldVerifier(c.verifier), c.password);
    }
    EXPECT_TRUE(passwordFromOldVerifier(QStringLiteral("b2xk")).isEmpty()); // does not decrypt
    EXPECT_TRUE(passwordFromOldVerifier(QString()).isEmpty());
}

TEST(PasswordVerifier, NoWayBackToThePassword)
{
    const QString password = QStringLiteral("correct horse");
    const QString verifier = makePasswordVerifierWithIterations(password, FewIterations);
    EXPECT_TRUE(passwordFromOldVerifier(verifier).isEmpty());
    // Neither the whole value nor any part of it decrypts under the old key to anything at all,
    // let alone the password.
    EXPECT_TRUE(decryptUnderOldKey(verifier).isEmpty());
    for (const QString &part : verifier.split(u'$'))
        EXPECT_FALSE(decryptUnderOldKey(part).contains(password)) << part.toStdString();
    // Nor does the password stand in it in any of the usual spellings.
    const QByteArray bytes = password.toUtf8();
    for (const QByteArray &spelling : { bytes, bytes.toBase64(), bytes.toHex(), bytes.toHex().toUpper() })
        EXPECT_FALSE(verifier.toUtf8().contains(spelling)) << spelling.toStdString();
    // The control: the old form is exactly what this test looks for.
    EXPECT_EQ(decryptUnderOldKey(OldCorrectHorse), password);
}

TEST(TabFileCrypto, RoundTripAndAWrongPasswordLeavesTheTargetAlone)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("n.txt"));
    const QString enc = plain + QStringLiteral(".enc");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line one\r\nline two");
    }
    ASSERT_TRUE(EncryptTabFile(plain, enc, QStringLiteral("pw")).ok());
    ASSERT_TRUE(QFile::remove(plain));
    const BlowfishResult wrong = DecryptTabFile(enc, plain, QStringLiteral("pW"));
    EXPECT_FALSE(wrong.ok());
    EXPECT_FALSE(QFile::exists(plain));
    ASSERT_TRUE(DecryptTabFile(enc, plain, QStringLiteral("pw")).ok());
    QFile back(plain);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("line one\r\nline two"));
}
