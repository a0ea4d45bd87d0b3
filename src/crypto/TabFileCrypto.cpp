#include "crypto/TabFileCrypto.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace quillet {

namespace {

// The key of the old, reversible verifier form; kept only to read that form.
const QString OldVerifierKey = QStringLiteral("pelekani");

const QString VerifierScheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32; // one SHA-256 block: more would only cost the defender, not an attacker
// A count far beyond any default this program will use: a damaged or planted value must not
// freeze the password prompt for minutes.
constexpr int MaxIterations = 100 * PasswordVerifierIterations;

// Looks at every byte whatever the first difference, so the time taken says nothing about how
// much of a guess was right.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= unsigned(quint8(a[i]) ^ quint8(b[i]));
    return difference == 0;
}

} // namespace

BlowfishResult EncryptTabFile(
    const QString &inFile, const QString &outFile, const QString &password, const ProgressFunction &progress)
{
    clsBlowfish cipher;
    cipher.Progress = progress;
    QString in = inFile;
    QString out = outFile;
    QString key = password;
    return cipher.EncryptFile(in, out, true, key, false);
}

BlowfishResult DecryptTabFile(
    const QString &inFile, const QString &outFile, const QString &password, const ProgressFunction &progress)
{
    clsBlowfish cipher;
    cipher.Progress = progress;
    QString in = inFile;
    QString out = outFile;
    QString key = password;
    return cipher.DecryptFile(in, out, true, key, false);
}

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    if (iterations < 1 || length < 1)
        return {};
    // One keyed HMAC for the whole run: reset() drops the message and keeps the key.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    for (quint32 block = 1; key.size() < length; ++block) {
        const char blockIndex[4] = { char(block >> 24), char(block >> 16), char(block >> 8), char(block) };
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key += t;
    }
    key.truncate(length);
    return key;
}

QString makePasswordVerifierWithIterations(const QString &password, int iterations)
{
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char *>(words), SaltBytes);
    const QByteArray hash = pbkdf2HmacSha256(password.toUtf8(), salt, iterations, HashBytes);
    return VerifierScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

QString makePasswordVerifier(const QString &password)
{
    return makePasswordVerifierWithIterations(password, PasswordVerifierIterations);
}

bool isSaltedPasswordVerifier(const QString &verifier)
{
    return verifier.startsWith(VerifierScheme + QLatin1Char('$'));
}

QString passwordFromOldVerifier(const QString &verifier)
{
    if (verifier.isEmpty() || isSaltedPasswordVerifier(verifier))
        return {};
    clsBlowfish cipher;
    QString text = verifier;
    QString key = OldVerifierKey;
    const BlowfishText candidate = cipher.DecryptString(text, key, true);
    return candidate.result.ok() ? candidate.text : QString();
}

bool verifierMatches(const QString &verifier, const QString &password)
{
    if (verifier.isEmpty() || password.isEmpty())
        return false;
    if (!isSaltedPasswordVerifier(verifier))
        return passwordFromOldVerifier(verifier) == password;

    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < 1 || iterations > MaxIterations)
        return false;
    const auto salt
        = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash
        = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashBytes)
        return false;
    return sameBytes(pbkdf2HmacSha256(password.toUtf8(), salt.decoded, iterations, HashBytes), hash.decoded);
}

} // namespace quillet
