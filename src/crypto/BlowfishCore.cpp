// Blowfish, 16 rounds, with the S-box placement chosen by SBoxLayout.
#include "crypto/BlowfishCore.h"

#include <QtEndian>

#include <cstring>
#if defined(__GLIBC__)
#include <string.h>
#endif

namespace quillet::blowfish {

namespace {

inline quint32 readBig(const quint8 *p)
{
    return qFromBigEndian<quint32>(p);
}

inline void writeBig(quint32 value, quint8 *p)
{
    qToBigEndian<quint32>(value, p);
}

} // namespace

Schedule::Schedule(SBoxLayout layout)
    : m_layout(layout)
{
    reset();
}

Schedule::~Schedule()
{
    secureZero(m_p.data(), sizeof(m_p));
    secureZero(m_s.data(), sizeof(m_s));
}

void Schedule::reset()
{
    for (std::size_t i = 0; i < m_p.size(); ++i)
        m_p[i] = kPiWords[i];
    const quint32 *sWords = kPiWords.data() + 18;
    for (std::size_t box = 0; box < 4; ++box) {
        for (std::size_t entry = 0; entry < 256; ++entry) {
            m_s[box][entry]
                = m_layout == SBoxLayout::Transposed ? sWords[4 * entry + box] : sWords[256 * box + entry];
        }
    }
}

void Schedule::setKey(const quint8 *key, std::size_t length)
{
    reset();
    if (length > 0) {
        std::size_t next = 0;
        for (quint32 &word : m_p) {
            quint32 k = 0;
            for (int i = 0; i < 4; ++i) {
                k = (k << 8) | key[next];
                next = (next + 1) % length;
            }
            word ^= k;
        }
    }
    quint32 left = 0;
    quint32 right = 0;
    for (std::size_t i = 0; i < m_p.size(); i += 2) {
        encryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto &box : m_s) {
        for (std::size_t entry = 0; entry < box.size(); entry += 2) {
            encryptBlock(left, right);
            box[entry] = left;
            box[entry + 1] = right;
        }
    }
}

// The schedule as bare pointers, so the rounds below inline into the CBC loops and keep the
// four S-box bases in registers; called once per 8 bytes, an out-of-line block function was most
// of the cipher's time.
struct Tables
{
    const quint32 *p;
    const quint32 *s0;
    const quint32 *s1;
    const quint32 *s2;
    const quint32 *s3;

    Q_ALWAYS_INLINE quint32 f(quint32 x) const
    {
        // Unsigned arithmetic wraps, which is the addition modulo 2^32 the cipher wants.
        return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
    }

    Q_ALWAYS_INLINE void encrypt(quint32 &left, quint32 &right) const
    {
        quint32 l = left;
        quint32 r = right;
#if defined(__GNUC__)
#pragma GCC unroll 8
#endif
        for (std::size_t k = 0; k < 16; k += 2) {
            l ^= p[k];
            r ^= f(l) ^ p[k + 1];
            l ^= f(r);
        }
        right = p[16] ^ l;
        left = p[17] ^ r;
    }

    // Decrypts `Lanes` independent blocks side by side: no block waits for another's table
    // lookups, so the processor overlaps their latencies. CBC decryption allows it because each
    // block's cipher step depends only on its own cipher text.
    template <std::size_t Lanes> Q_ALWAYS_INLINE void decrypt(quint32 *left, quint32 *right) const
    {
        quint32 l[Lanes];
        quint32 r[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i) {
            r[i] = p[17] ^ left[i];
            l[i] = p[16] ^ right[i];
        }
#if defined(__GNUC__)
#pragma GCC unroll 8
#endif
        for (std::size_t k = 16; k > 0; k -= 2) {
            for (std::size_t i = 0; i < Lanes; ++i)
                l[i] ^= f(r[i]);
            for (std::size_t i = 0; i < Lanes; ++i)
                r[i] ^= p[k - 1] ^ f(l[i]);
            for (std::size_t i = 0; i < Lanes; ++i)
                l[i] ^= p[k - 2];
        }
        for (std::size_t i = 0; i < Lanes; ++i) {
            left[i] = l[i];
            right[i] = r[i];
        }
    }
};

Tables Schedule::tables() const
{
    return Tables { m_p.data(), m_s[0].data(), m_s[1].data(), m_s[2].data(), m_s[3].data() };
}

void Schedule::encryptBlock(quint32 &left, quint32 &right) const
{
    tables().encrypt(left, right);
}

void Schedule::decryptBlock(quint32 &left, quint32 &right) const
{
    tables().decrypt<1>(&left, &right);
}

void Schedule::encryptCbc(quint8 *data, std::size_t length, Chain &chain) const
{
    // Each block needs the one before it, so encryption runs one block at a time.
    const Tables t = tables();
    quint32 previousLeft = chain.left;
    quint32 previousRight = chain.right;
    for (std::size_t o = 0; o + 8 <= length; o += 8) {
        quint32 l = readBig(data + o) ^ previousLeft;
        quint32 r = readBig(data + o + 4) ^ previousRight;
        t.encrypt(l, r);
        writeBig(l, data + o);
        writeBig(r, data + o + 4);
        previousLeft = l;
        previousRight = r;
    }
    chain = { previousLeft, previousRight };
}

void Schedule::decryptCbc(const quint8 *in, quint8 *out, std::size_t length, Chain &chain) const
{
    constexpr std::size_t Lanes = 4;
    const Tables t = tables();
    quint32 previousLeft = chain.left;
    quint32 previousRight = chain.right;
    std::size_t o = 0;
    for (; o + 8 * Lanes <= length; o += 8 * Lanes) {
        // Read all the cipher blocks before writing: `out` may be `in`.
        quint32 cipherLeft[Lanes];
        quint32 cipherRight[Lanes];
        quint32 l[Lanes];
        quint32 r[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i) {
            cipherLeft[i] = l[i] = readBig(in + o + 8 * i);
            cipherRight[i] = r[i] = readBig(in + o + 8 * i + 4);
        }
        t.decrypt<Lanes>(l, r);
        writeBig(l[0] ^ previousLeft, out + o);
        writeBig(r[0] ^ previousRight, out + o + 4);
        for (std::size_t i = 1; i < Lanes; ++i) {
            writeBig(l[i] ^ cipherLeft[i - 1], out + o + 8 * i);
            writeBig(r[i] ^ cipherRight[i - 1], out + o + 8 * i + 4);
        }
        previousLeft = cipherLeft[Lanes - 1];
        previousRight = cipherRight[Lanes - 1];
    }
    for (; o + 8 <= length; o += 8) {
        const quint32 cipherLeft = readBig(in + o);
        const quint32 cipherRight = readBig(in + o + 4);
        quint32 l = cipherLeft;
        quint32 r = cipherRight;
        t.decrypt<1>(&l, &r);
        writeBig(l ^ previousLeft, out + o);
        writeBig(r ^ previousRight, out + o + 4);
        previousLeft = cipherLeft;
        previousRight = cipherRight;
    }
    chain = { previousLeft, previousRight };
}

void secureZero(void *data, std::size_t length)
{
#if defined(__GLIBC__)
    explicit_bzero(data, length);
#elif defined(__GNUC__)
    // A full-width memset, then an empty statement the compiler must assume reads the memory, so
    // the stores cannot be dropped as dead. A byte-at-a-time volatile loop was a tenth of a pass.
    std::memset(data, 0, length);
    __asm__ __volatile__("" : : "r"(data) : "memory");
#else
    volatile unsigned char *p = static_cast<volatile unsigned char *>(data);
    for (std::size_t i = 0; i < length; ++i)
        p[i] = 0;
#endif
}

} // namespace quillet::blowfish
