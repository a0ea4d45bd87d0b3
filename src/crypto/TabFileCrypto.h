// Encrypting a tab's file and back, and the stored check of the password.
#pragma once

#include "crypto/clsBlowfish.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillet {

using ProgressFunction = std::function<void(int percent)>;

// The plain file's bytes as one raw encrypted buffer in outFile (replaced as a whole).
BlowfishResult EncryptTabFile(const QString &inFile, const QString &outFile, const QString &password,
    const ProgressFunction &progress = {});
// The reverse; a file that does not decrypt under the password leaves outFile as it was.
BlowfishResult DecryptTabFile(const QString &inFile, const QString &outFile, const QString &password,
    const ProgressFunction &progress = {});

// The text Quillet.cfg keeps to recognise the password, on one line:
//
//     pbkdf2-sha256$<iterations>$<salt, Base64>$<PBKDF2-HMAC-SHA256 of the password, Base64>
//
// A one-way check: the password itself cannot be read back from it, and every guess costs a
// full PBKDF2 run (about a tenth of a second), so trying a list of passwords against a copied
// Quillet.cfg is slow. The salt is random, so two verifiers of one password differ and no table
// made in advance fits them. The iteration count travels with the value, so the default can be
// raised without making earlier verifiers unreadable.
//
// Releases before this one kept the password encrypted under a key built into the program, as
// Base64 (no '$' in it), which anybody holding the program can decrypt. That form is still
// accepted by verifierMatches and is replaced as soon as the configuration is saved.
QString makePasswordVerifier(const QString &password);
// The same with a chosen iteration count; makePasswordVerifier uses PasswordVerifierIterations.
QString makePasswordVerifierWithIterations(const QString &password, int iterations);
// About 100 ms on a 2-core x86-64 build machine (Qt's SHA-256, RelWithDebInfo) when it was chosen.
inline constexpr int PasswordVerifierIterations = 60000;

// Whether the password is the one the verifier was made from, in either form. A verifier that is
// malformed, or cannot be decrypted in the old form, matches nothing; nor does an empty password.
bool verifierMatches(const QString &verifier, const QString &password);

// Whether the verifier is written in the salted one-way form (as opposed to empty or the old form).
bool isSaltedPasswordVerifier(const QString &verifier);
// The password an old-form verifier holds, so that it can be replaced by a salted one without
// asking the user; empty when the verifier is not in the old form or does not decrypt.
QString passwordFromOldVerifier(const QString &verifier);

// PBKDF2 (RFC 8018) with HMAC-SHA256 as its pseudo-random function: `length` bytes of key.
QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

} // namespace quillet
