// clsBlowfish: the cipher of encrypted tab files and of the password verifier, and the Base64 text
// that carries encrypted bytes inside a text file.
#pragma once

#include "crypto/BlowfishCore.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillet {

enum class BlowfishError {
    None,
    // Not a buffer made by EncryptByte under this key: a wrong key, a buffer cut short or altered,
    // a length that is no multiple of 8, or text that cannot be cipher bytes.
    IncorrectSizeDescriptor,
    // More bytes than a 32-bit size descriptor can describe (over 2 GB).
    TooLarge,
    SourceMissing, // the file to read does not exist
    DestinationExists, // the file to write exists and may not be replaced
    ReadFailed,
    WriteFailed,
};

struct BlowfishResult
{
    BlowfishError error = BlowfishError::None;
    // For the user: "Incorrect size descriptor in Blowfish decryption", or "<path>: <reason>" when
    // a file is involved. Empty on success.
    QString message;

    bool ok() const { return error == BlowfishError::None; }
    explicit operator bool() const { return ok(); }
};

struct BlowfishText
{
    QString text; // empty unless result.ok()
    BlowfishResult result;
};

// Encrypts bytes, texts and whole files into one buffer format and back:
//
//   offset 0   two random 32-bit values (little-endian, 0..2^31-1): the seed block
//   offset 8   N, the number of plain bytes (32-bit little-endian): the size descriptor
//   offset 12  the N plain bytes, then zeros up to a multiple of 8 (the buffer is N + 12..19 bytes)
//
// all encrypted with Blowfish (S-boxes placed as blowfish::SBoxLayout::Transposed) in CBC mode
// from an all-zero vector. The random seed block makes every encryption of the same text differ.
// The format has no magic and no checksum; a wrong key is noticed only because the size
// descriptor then comes out wrong, so decrypted garbage is possible for a tampered buffer.
//
// Texts become bytes in Windows-1252. A text holding a character Windows-1252 cannot represent
// becomes a UTF-8 byte-order mark followed by UTF-8 instead, so no password or text loses a
// character (and two such passwords never turn into the same "?" key).
//
// One instance per operation, on one thread. It does not show anything: long operations report
// through Progress, and the caller decides what the user sees.
class clsBlowfish
{
public:
    // Where the seed block comes from. The default is the system's random source; tests pass a
    // fixed one to reproduce known buffers.
    using RandomSource = std::function<quint32()>;

    clsBlowfish();
    explicit clsBlowfish(RandomSource random);
    ~clsBlowfish();
    clsBlowfish(const clsBlowfish &) = delete;
    clsBlowfish &operator=(const clsBlowfish &) = delete;

    // Base64 (standard alphabet and padding) of the Windows-1252 bytes of a text, and back.
    // "" for "".
    static QString Decode64(const QString &sInput);
    // Never fails: CR LF pairs and "=" are dropped wherever they stand; any other character outside
    // the alphabet (a lone CR or LF included) counts as the value 0.
    static QByteArray DecodeArray64(const QString &sInput);
    static QString Encode64(const QString &sInput);
    // Broken into lines of 76 characters when longer than 76: every full line is followed by CR LF.
    static QString EncodeArray64(const QByteArray &bytInput);

    // Replaces the bytes by their encrypted buffer. A non-empty Key is set first (as by Key());
    // an empty one leaves the current schedule in force. Fails only with TooLarge.
    [[nodiscard]] BlowfishResult EncryptByte(QByteArray &byteArray, const QString &Key = QString());

    // The encrypted buffer of the text, as Base64 when OutputIn64, otherwise as one character per
    // byte (Windows-1252). Empties Text and Key, wiping them when this was their only copy.
    BlowfishText EncryptString(QString &Text, QString &Key, bool OutputIn64 = false);
    // The reverse of EncryptString. Empties Text and Key.
    BlowfishText DecryptString(QString &Text, QString &Key, bool IsTextIn64 = false);

    // Replaces an encrypted buffer by the plain bytes it holds. On failure the array is left as it
    // was.
    [[nodiscard]] BlowfishResult DecryptByte(QByteArray &byteArray, const QString &Key = QString());

    // Sets the key: the schedule is derived afresh from the initial values every time.
    void Key(const QString &New_Value);

    // Reads InFile whole and writes its encrypted buffer to OutFile (raw, or Base64 text when
    // OutputIn64) through a temporary file and a rename. Starts from the initial schedule, so an
    // empty Key encrypts under no key at all. A missing InFile, or an OutFile that exists while
    // Overwrite is false, fails without touching anything or emptying the arguments; otherwise
    // InFile, OutFile and Key are emptied, on success and on failure alike.
    BlowfishResult EncryptFile(
        QString &InFile, QString &OutFile, bool Overwrite, QString &Key, bool OutputIn64);
    // The reverse of EncryptFile. A buffer that does not decrypt leaves OutFile untouched.
    BlowfishResult DecryptFile(
        QString &InFile, QString &OutFile, bool Overwrite, QString &Key, bool IsFileIn64);

    // Raised during EncryptByte and DecryptByte (and so during every string and file member) with
    // the percentage done: 0 first, then at most once per percent, and 100 last. The receiver may
    // process the user interface's events; this instance must outlive the call.
    std::function<void(int Percent)> Progress;

private:
    void applyKey(const QString &key);
    quint32 nextRandom();
    // The seed block and the size descriptor, the first 12 bytes of a plain buffer.
    void writeHeader(quint8 *p, qsizetype plainLength);
    // EncryptFile and DecryptFile for raw files: read, cipher and write a piece at a time, so a
    // note of any size takes the same memory.
    BlowfishResult encryptFileRaw(const QString &inFile, const QString &outFile);
    BlowfishResult decryptFileRaw(const QString &inFile, const QString &outFile);
    // Runs `step(from, to)` over the buffer's blocks, in pieces between two Progress reports.
    template <typename Step> void runBlocks(qsizetype length, Step &&step);

    blowfish::Schedule m_schedule;
    RandomSource m_random;
};

} // namespace quillet
