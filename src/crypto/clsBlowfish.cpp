// The encrypted buffer format, Base64 with 76-character lines, and the text and file members.
#include "crypto/clsBlowfish.h"

#include "documents/CodePages.h"
#include "documents/FileIO.h"
#include "documents/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace quillet {

namespace {

constexpr qsizetype kHeaderSize = 12; // seed block and size descriptor
constexpr qsizetype kSmallestBuffer = 16; // an empty plain text
// Keep the size descriptor and the whole buffer within a signed 32-bit value: readers of these files
// may take the descriptor as signed, and a plain length the descriptor cannot hold would never come
// back whole.
constexpr qsizetype kLargestBuffer = 0x7FFFFFF8;
constexpr qsizetype kLargestPlain = kLargestBuffer - 19;
constexpr qsizetype kLineLength = 76;

const QString &sizeDescriptorMessage()
{
    static const QString text = QStringLiteral("Incorrect size descriptor in Blowfish decryption");
    return text;
}

BlowfishResult failure(BlowfishError error, const QString &message)
{
    return BlowfishResult { error, message };
}

BlowfishResult notABuffer()
{
    return failure(BlowfishError::IncorrectSizeDescriptor, sizeDescriptorMessage());
}

BlowfishResult tooLarge(const QString &what)
{
    return failure(BlowfishError::TooLarge, what);
}

// N plain bytes, the header, and zeros up to the next multiple of 8.
qsizetype bufferLength(qsizetype plainLength)
{
    return (plainLength + kHeaderSize + 7) / 8 * 8;
}

// Only the holder of the last reference may wipe: writing through a shared copy would detach it
// and wipe a fresh copy, leaving the original where it was.
void wipe(QByteArray &bytes)
{
    if (bytes.isDetached())
        blowfish::secureZero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

void wipe(QString &text)
{
    if (text.isDetached())
        blowfish::secureZero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

// --- Texts and bytes

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool fitsWindows1252(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() < 0x80 || codepages::toWindows1252(c.unicode()) >= 0; });
}

// A text's bytes: Windows-1252 when every character has a byte there (so every key and verifier
// made from such a text stays what it always was), otherwise a UTF-8 byte-order mark and UTF-8.
QByteArray textToAnsi(const QString &text)
{
    return encodeText(text, TextEncoding::Windows1252);
}

// Each byte as its Windows-1252 character. The table gives the five unassigned bytes characters
// of their own, so this is one-to-one and every byte comes back through charsToBytes.
QString bytesToChars(QByteArrayView bytes)
{
    const char16_t *high = codepages::windows1252();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 c = quint8(bytes[i]);
        out[i] = c < 0x80 ? char16_t(c) : high[c - 0x80];
    }
    return text;
}

// The inverse of bytesToChars; nothing when a character has no Windows-1252 byte, since such
// text cannot have come from cipher bytes.
std::optional<QByteArray> charsToBytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const int byte = c < 0x80 ? int(c) : codepages::toWindows1252(c);
        if (byte < 0) {
            wipe(bytes);
            return std::nullopt;
        }
        bytes[i] = char(byte);
    }
    return bytes;
}

// The inverse of textToAnsi. Bytes are UTF-8 only in the one shape textToAnsi gives them: the
// mark, valid UTF-8, and a character Windows-1252 lacks. Anything else is Windows-1252.
QString ansiToText(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes.sliced(3));
        if (!decoder.hasError() && !fitsWindows1252(text))
            return text;
        wipe(text);
    }
    return bytesToChars(bytes);
}

// --- Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<quint8, 256> kReverse = [] {
    std::array<quint8, 256> table {};
    for (int i = 0; i < 64; ++i)
        table[quint8(kAlphabet[i])] = quint8(i);
    return table;
}();

QByteArray encodeBase64(QByteArrayView in)
{
    const qsizetype encoded = (in.size() + 2) / 3 * 4;
    const bool breakLines = encoded > kLineLength;
    const qsizetype breaks = breakLines ? encoded / kLineLength : 0;
    QByteArray out(encoded + 2 * breaks, Qt::Uninitialized);
    char *o = out.data();
    qsizetype column = 0;
    auto put = [&](char c) {
        *o++ = c;
        if (breakLines && ++column == kLineLength) {
            *o++ = '\r';
            *o++ = '\n';
            column = 0;
        }
    };
    const auto *p = reinterpret_cast<const quint8 *>(in.data());
    qsizetype i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const quint32 group = quint32(p[i]) << 16 | quint32(p[i + 1]) << 8 | p[i + 2];
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        put(kAlphabet[(group >> 6) & 63]);
        put(kAlphabet[group & 63]);
    }
    if (in.size() - i == 1) {
        put(kAlphabet[p[i] >> 2]);
        put(kAlphabet[(p[i] & 3) << 4]);
        put('=');
        put('=');
    } else if (in.size() - i == 2) {
        put(kAlphabet[p[i] >> 2]);
        put(kAlphabet[((p[i] & 3) << 4) | (p[i + 1] >> 4)]);
        put(kAlphabet[(p[i + 1] & 15) << 2]);
        put('=');
    }
    return out;
}

// Characters are taken as they stand, whether from a QString or straight from a file's bytes:
// a byte from 0x80 up is outside the alphabet either way.
template <typename Char> QByteArray decodeBase64(const Char *s, qsizetype n)
{
    QByteArray out(n / 4 * 3 + 2, Qt::Uninitialized);
    char *o = out.data();
    quint32 group = 0;
    int count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = std::make_unsigned_t<Char>(s[i]);
        if (c == '\r' && i + 1 < n && s[i + 1] == Char('\n')) {
            ++i;
            continue;
        }
        if (c == '=')
            continue;
        group = (group << 6) | (c < 256 ? kReverse[c] : 0);
        if (++count == 4) {
            *o++ = char(group >> 16);
            *o++ = char(group >> 8);
            *o++ = char(group);
            group = 0;
            count = 0;
        }
    }
    // Two leftover values make one byte, three make two; a single one carries too few bits for any.
    if (count == 2) {
        *o++ = char(group >> 4);
    } else if (count == 3) {
        *o++ = char(group >> 10);
        *o++ = char(group >> 2);
    }
    out.truncate(o - out.constData());
    return out;
}

// --- Files

// Anything at all at the path, a folder included: writing there must not silently replace it.
bool pathTaken(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool isReadableFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

BlowfishResult sourceMissing(const QString &path)
{
    return failure(BlowfishError::SourceMissing, path + QStringLiteral(": no such file"));
}

BlowfishResult destinationExists(const QString &path)
{
    return failure(BlowfishError::DestinationExists, path + QStringLiteral(": the file exists already"));
}

QString describe(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

// Files are ciphered a piece at a time through one buffer of this size: large enough that reading,
// writing and progress cost little per byte, small enough to stay in the processor's cache. A
// multiple of the block size.
constexpr qint64 kPieceSize = 256 * 1024;

// The buffer a file passes through; it holds plain text between reading and ciphering, so it is
// wiped however the pass ends.
class Piece
{
public:
    Piece()
        : m_bytes(new quint8[kPieceSize])
    { }
    ~Piece() { blowfish::secureZero(m_bytes.get(), std::size_t(kPieceSize)); }
    Piece(const Piece &) = delete;
    Piece &operator=(const Piece &) = delete;
    quint8 *data() { return m_bytes.get(); }

private:
    std::unique_ptr<quint8[]> m_bytes;
};

// Progress for a file pass: 0 first, then at most once per percent as pieces finish, and 100
// last, as for the buffers. A piece takes a few milliseconds, so the receiver (which repaints
// the progress window) runs that often and no more.
class PieceProgress
{
public:
    PieceProgress(const std::function<void(int)> &receiver, qint64 total)
        : m_receiver(receiver)
        , m_total(total)
    {
        if (m_receiver)
            m_receiver(0);
    }
    void reached(qint64 done)
    {
        if (!m_receiver)
            return;
        const int percent = int(done * 100 / m_total);
        if (percent > m_reported) {
            m_reported = percent;
            m_receiver(percent);
        }
    }

private:
    const std::function<void(int)> &m_receiver;
    qint64 m_total;
    int m_reported = 0;
};

qint64 readFully(QFile &file, quint8 *into, qint64 wanted)
{
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = file.read(reinterpret_cast<char *>(into) + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

// Whether the whole file has been read: one that grew while it was read would otherwise be cut.
bool atEnd(QFile &file)
{
    char extra;
    return file.read(&extra, 1) == 0;
}

BlowfishResult readFailure(QFile &file)
{
    const QString reason = file.error() != QFileDevice::NoError
        ? file.errorString()
        : QStringLiteral("the file changed while it was read");
    return failure(BlowfishError::ReadFailed, describe(file.fileName(), reason));
}

// Set on the temporary file before a byte is written, so the secret is never readable by others.
bool ownerOnly(QSaveFile &file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

BlowfishResult commit(QSaveFile &file, const QString &path)
{
    // commit() does not notice a buffered write that fails on flush (a full disk, a size limit)
    // and would rename a short file over the user's; flushing first surfaces that error.
    if (!file.flush()) {
        const BlowfishResult failed = failure(BlowfishError::WriteFailed, describe(path, file.errorString()));
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return failure(BlowfishError::WriteFailed, describe(path, file.errorString()));
    return {};
}

} // namespace

clsBlowfish::clsBlowfish()
    : clsBlowfish(RandomSource())
{ }

clsBlowfish::clsBlowfish(RandomSource random)
    : m_random(std::move(random))
{ }

clsBlowfish::~clsBlowfish() = default;

QString clsBlowfish::Decode64(const QString &sInput)
{
    if (sInput.isEmpty())
        return QString();
    QByteArray bytes = DecodeArray64(sInput);
    QString text = ansiToText(bytes);
    wipe(bytes);
    return text;
}

QByteArray clsBlowfish::DecodeArray64(const QString &sInput)
{
    return decodeBase64(reinterpret_cast<const char16_t *>(sInput.constData()), sInput.size());
}

QString clsBlowfish::Encode64(const QString &sInput)
{
    if (sInput.isEmpty())
        return QString();
    QByteArray bytes = textToAnsi(sInput);
    QString text = EncodeArray64(bytes);
    wipe(bytes);
    return text;
}

QString clsBlowfish::EncodeArray64(const QByteArray &bytInput)
{
    return QString::fromLatin1(encodeBase64(bytInput));
}

void clsBlowfish::Key(const QString &New_Value)
{
    applyKey(New_Value);
}

void clsBlowfish::applyKey(const QString &key)
{
    QByteArray bytes = textToAnsi(key);
    m_schedule.setKey(reinterpret_cast<const quint8 *>(bytes.constData()), std::size_t(bytes.size()));
    wipe(bytes);
}

void clsBlowfish::writeHeader(quint8 *p, qsizetype plainLength)
{
    qToLittleEndian<quint32>(nextRandom(), p);
    qToLittleEndian<quint32>(nextRandom(), p + 4);
    qToLittleEndian<quint32>(quint32(plainLength), p + 8);
}

quint32 clsBlowfish::nextRandom()
{
    const quint32 value = m_random ? m_random() : QRandomGenerator::system()->generate();
    return value & 0x7FFFFFFF;
}

template <typename Step> void clsBlowfish::runBlocks(qsizetype length, Step &&step)
{
    if (!Progress) {
        step(0, length);
        return;
    }
    // After the block at offset o, when o has reached the threshold, report o / length in whole
    // percent and move the threshold just past the next percent. All blocks between two reports
    // run in one piece.
    qint64 threshold = 0;
    int reported = -1;
    qsizetype done = 0;
    while (done < length) {
        const qsizetype reportAt = std::max<qsizetype>(done, (threshold + 7) / 8 * 8);
        if (reportAt >= length) {
            step(done, length);
            break;
        }
        step(done, reportAt + 8);
        done = reportAt + 8;
        const int percent = int(qint64(reportAt) * 100 / length);
        // round((percent + 1) / 100 * length + 1)
        threshold = ((qint64(percent) + 1) * length + 150) / 100;
        reported = percent;
        Progress(percent);
    }
    if (reported != 100)
        Progress(100);
}

BlowfishResult clsBlowfish::EncryptByte(QByteArray &byteArray, const QString &Key)
{
    if (!Key.isEmpty())
        applyKey(Key);
    const qsizetype plainLength = byteArray.size();
    if (plainLength > kLargestPlain)
        return tooLarge(QStringLiteral("Too much data to encrypt"));

    const qsizetype length = bufferLength(plainLength);
    // Every byte is written below, so no zero-filled buffer first: filling and faulting in a
    // buffer the size of the note cost as much as a sixth of a pass.
    QByteArray buffer(length, Qt::Uninitialized);
    auto *p = reinterpret_cast<quint8 *>(buffer.data());
    writeHeader(p, plainLength);
    if (plainLength > 0)
        std::memcpy(p + kHeaderSize, byteArray.constData(), std::size_t(plainLength));
    std::memset(p + kHeaderSize + plainLength, 0, std::size_t(length - kHeaderSize - plainLength));

    blowfish::Chain chain;
    runBlocks(length, [&](qsizetype from, qsizetype to) {
        m_schedule.encryptCbc(p + from, std::size_t(to - from), chain);
    });
    wipe(byteArray);
    byteArray = std::move(buffer);
    return {};
}

BlowfishResult clsBlowfish::DecryptByte(QByteArray &byteArray, const QString &Key)
{
    if (!Key.isEmpty())
        applyKey(Key);
    const qsizetype length = byteArray.size();
    // Too short to hold a size descriptor, or not whole blocks: nothing EncryptByte made.
    if (length < kSmallestBuffer || length % 8 != 0 || length > kLargestBuffer)
        return notABuffer();

    QByteArray plain(length, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const quint8 *>(byteArray.constData());
    auto *out = reinterpret_cast<quint8 *>(plain.data());
    blowfish::Chain chain;
    runBlocks(length, [&](qsizetype from, qsizetype to) {
        m_schedule.decryptCbc(in + from, out + from, std::size_t(to - from), chain);
    });

    // The descriptor comes from the buffer; it is trusted only when it agrees with the length.
    const qint64 plainLength = qFromLittleEndian<quint32>(out + 8);
    const qint64 slack = qint64(length) - plainLength;
    if (slack < 12 || slack > 19) {
        wipe(plain);
        return notABuffer();
    }
    std::memmove(out, out + kHeaderSize, std::size_t(plainLength));
    blowfish::secureZero(out + plainLength, std::size_t(length - plainLength));
    plain.truncate(plainLength);
    byteArray = std::move(plain);
    return {};
}

BlowfishText clsBlowfish::EncryptString(QString &Text, QString &Key, bool OutputIn64)
{
    QByteArray bytes = textToAnsi(Text);
    BlowfishText out;
    out.result = EncryptByte(bytes, Key);
    if (out.result)
        out.text = OutputIn64 ? EncodeArray64(bytes) : bytesToChars(bytes);
    wipe(bytes);
    wipe(Text);
    wipe(Key);
    return out;
}

BlowfishText clsBlowfish::DecryptString(QString &Text, QString &Key, bool IsTextIn64)
{
    if (!Key.isEmpty())
        applyKey(Key);
    BlowfishText out;
    std::optional<QByteArray> bytes = IsTextIn64 ? DecodeArray64(Text) : charsToBytes(Text);
    if (!bytes) {
        out.result = notABuffer();
    } else {
        out.result = DecryptByte(*bytes, QString());
        if (out.result)
            out.text = ansiToText(*bytes);
        wipe(*bytes);
    }
    wipe(Text);
    wipe(Key);
    return out;
}

BlowfishResult clsBlowfish::EncryptFile(
    QString &InFile, QString &OutFile, bool Overwrite, QString &Key, bool OutputIn64)
{
    m_schedule.reset();
    if (!isReadableFile(InFile))
        return sourceMissing(InFile);
    if (!Overwrite && pathTaken(OutFile))
        return destinationExists(OutFile);

    BlowfishResult result;
    QByteArray bytes;
    if (QFileInfo(InFile).size() > kLargestPlain) {
        result = tooLarge(InFile + QStringLiteral(": too large to encrypt"));
    } else if (!OutputIn64) {
        if (!Key.isEmpty())
            applyKey(Key);
        result = encryptFileRaw(InFile, OutFile);
    } else if (ReadResult read = readWholeFile(InFile); !read.ok) {
        result = failure(BlowfishError::ReadFailed, read.error);
    } else {
        bytes = std::move(read.data);
        result = EncryptByte(bytes, Key);
        if (result.error == BlowfishError::TooLarge)
            result.message = InFile + QStringLiteral(": too large to encrypt");
        if (result) {
            // The previous OutFile is replaced by a rename, never deleted first: a failed write
            // leaves it as it was.
            // Encrypted or decrypted, these are the user's secrets: theirs alone to read.
            const WriteResult written = writeFileAtomic(OutFile, encodeBase64(bytes), FileAccess::OwnerOnly);
            if (!written.ok)
                result = failure(BlowfishError::WriteFailed, written.error);
        }
    }
    wipe(bytes);
    wipe(Key);
    InFile.clear();
    OutFile.clear();
    return result;
}

BlowfishResult clsBlowfish::DecryptFile(
    QString &InFile, QString &OutFile, bool Overwrite, QString &Key, bool IsFileIn64)
{
    if (!isReadableFile(InFile))
        return sourceMissing(InFile);
    if (!Overwrite && pathTaken(OutFile))
        return destinationExists(OutFile);

    BlowfishResult result;
    QByteArray bytes;
    // Base64 text is at most about 4/3 of its bytes plus the line breaks.
    const qint64 largestFile
        = IsFileIn64 ? kLargestBuffer / 3 * 4 / kLineLength * (kLineLength + 2) + 8 : kLargestBuffer;
    if (QFileInfo(InFile).size() > largestFile) {
        result = tooLarge(InFile + QStringLiteral(": too large to be an encrypted file"));
    } else if (!IsFileIn64) {
        if (!Key.isEmpty())
            applyKey(Key);
        result = decryptFileRaw(InFile, OutFile);
    } else if (ReadResult read = readWholeFile(InFile); !read.ok) {
        result = failure(BlowfishError::ReadFailed, read.error);
    } else {
        bytes = decodeBase64(read.data.constData(), read.data.size());
        result = DecryptByte(bytes, Key);
        if (!result)
            result.message = InFile + QStringLiteral(": ") + result.message;
        if (result) {
            const WriteResult written = writeFileAtomic(OutFile, bytes, FileAccess::OwnerOnly);
            if (!written.ok)
                result = failure(BlowfishError::WriteFailed, written.error);
        }
    }
    wipe(bytes);
    wipe(Key);
    InFile.clear();
    OutFile.clear();
    return result;
}

BlowfishResult clsBlowfish::encryptFileRaw(const QString &inFile, const QString &outFile)
{
    QFile in(inFile);
    // Unbuffered: the plain bytes go straight into our piece, which is wiped, and into no buffer
    // of Qt's.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(BlowfishError::ReadFailed, describe(inFile, in.errorString()));
    const qint64 plainLength = in.size();
    if (plainLength > kLargestPlain)
        return tooLarge(inFile + QStringLiteral(": too large to encrypt"));
    // The previous outFile is replaced by a rename, never deleted first: a failed write leaves it
    // as it was. Encrypted or decrypted, these are the user's secrets: theirs alone to read.
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !ownerOnly(out))
        return failure(BlowfishError::WriteFailed, describe(outFile, out.errorString()));

    const qint64 length = bufferLength(plainLength);
    Piece piece;
    PieceProgress progress(Progress, length); // reaches 100 with the last piece
    blowfish::Chain chain;
    qint64 plainRead = 0;
    for (qint64 done = 0; done < length;) {
        const qint64 pieceLength = std::min(kPieceSize, length - done);
        qint64 filled = 0;
        if (done == 0) {
            writeHeader(piece.data(), plainLength);
            filled = kHeaderSize;
        }
        const qint64 wanted = std::min(pieceLength - filled, plainLength - plainRead);
        if (wanted > 0) {
            if (readFully(in, piece.data() + filled, wanted) != wanted) {
                out.cancelWriting();
                return readFailure(in);
            }
            plainRead += wanted;
            filled += wanted;
        }
        std::memset(piece.data() + filled, 0, std::size_t(pieceLength - filled));
        m_schedule.encryptCbc(piece.data(), std::size_t(pieceLength), chain);
        if (out.write(reinterpret_cast<const char *>(piece.data()), pieceLength) != pieceLength) {
            const BlowfishResult failed
                = failure(BlowfishError::WriteFailed, describe(outFile, out.errorString()));
            out.cancelWriting();
            return failed;
        }
        done += pieceLength;
        progress.reached(done);
    }
    if (!atEnd(in)) {
        out.cancelWriting();
        return readFailure(in);
    }
    return commit(out, outFile);
}

BlowfishResult clsBlowfish::decryptFileRaw(const QString &inFile, const QString &outFile)
{
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(BlowfishError::ReadFailed, describe(inFile, in.errorString()));
    const qint64 length = in.size();
    if (length > kLargestBuffer)
        return tooLarge(inFile + QStringLiteral(": too large to be an encrypted file"));
    // Too short to hold a size descriptor, or not whole blocks: nothing EncryptByte made.
    if (length < kSmallestBuffer || length % 8 != 0)
        return failure(BlowfishError::IncorrectSizeDescriptor, describe(inFile, sizeDescriptorMessage()));

    // Opened only once the first piece shows the key is right, so a wrong key leaves outFile as
    // it was and writes not even a temporary file.
    QSaveFile out(outFile);
    Piece piece;
    PieceProgress progress(Progress, length);
    blowfish::Chain chain;
    qint64 plainEnd = 0; // where the plain bytes end in the buffer
    for (qint64 done = 0; done < length;) {
        const qint64 pieceLength = std::min(kPieceSize, length - done);
        if (readFully(in, piece.data(), pieceLength) != pieceLength) {
            out.cancelWriting();
            return readFailure(in);
        }
        m_schedule.decryptCbc(piece.data(), piece.data(), std::size_t(pieceLength), chain);
        qint64 from = 0;
        if (done == 0) {
            // The descriptor comes from the buffer; it is trusted only when it agrees with the length.
            const qint64 plainLength = qFromLittleEndian<quint32>(piece.data() + 8);
            const qint64 slack = length - plainLength;
            if (slack < 12 || slack > 19)
                return failure(
                    BlowfishError::IncorrectSizeDescriptor, describe(inFile, sizeDescriptorMessage()));
            plainEnd = kHeaderSize + plainLength;
            if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !ownerOnly(out))
                return failure(BlowfishError::WriteFailed, describe(outFile, out.errorString()));
            from = kHeaderSize;
        }
        const qint64 to = std::min(done + pieceLength, plainEnd) - done;
        if (to > from
            && out.write(reinterpret_cast<const char *>(piece.data()) + from, to - from) != to - from) {
            const BlowfishResult failed
                = failure(BlowfishError::WriteFailed, describe(outFile, out.errorString()));
            out.cancelWriting();
            return failed;
        }
        done += pieceLength;
        progress.reached(done);
    }
    if (!atEnd(in)) {
        out.cancelWriting();
        return readFailure(in);
    }
    return commit(out, outFile);
}

} // namespace quillet
