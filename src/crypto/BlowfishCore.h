// The block cipher under clsBlowfish: initial values, key schedule, one 64-bit block each way, and
// cipher-block chaining over a run of blocks.
#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace quillet::blowfish {

// 18 P-array words followed by the 1024 S-box words, in the order of the published cipher.
inline constexpr std::size_t kPiWordCount = 18 + 4 * 256;
extern const std::array<quint32, kPiWordCount> kPiWords;

// Where the 1024 S-box words of pi go. Our files use Transposed: entry e of box b is word 4e + b,
// where the published cipher has word 256b + e. Everything else is the published cipher, which is
// why Standard exists at all: with it, the published test vectors check every other step.
enum class SBoxLayout {
    Transposed,
    Standard,
};

// The previous cipher block of a chain, as its two big-endian halves. All zero to start.
struct Chain
{
    quint32 left = 0;
    quint32 right = 0;
};

struct Tables;

// One key schedule. Blocks are two 32-bit halves; in buffers they are eight bytes, each half
// big-endian (first byte most significant). A schedule never leaves the thread that made it and
// wipes its subkeys when it goes.
class Schedule
{
public:
    explicit Schedule(SBoxLayout layout = SBoxLayout::Transposed);
    ~Schedule();
    Schedule(const Schedule &) = delete;
    Schedule &operator=(const Schedule &) = delete;

    // Back to the initial values of pi, as if no key had ever been set.
    void reset();

    // Resets, then expands `key`: it is cycled over the 72 bytes the P-array takes (so bytes past
    // the 72nd never count), and the schedule is then encrypted into itself. A key of no bytes
    // XORs nothing in and still runs the expansion.
    void setKey(const quint8 *key, std::size_t length);

    void encryptBlock(quint32 &left, quint32 &right) const;
    void decryptBlock(quint32 &left, quint32 &right) const;

    // CBC over the whole 8-byte blocks of `length` bytes (a multiple of 8), in place. `chain`
    // carries the last cipher block from one call to the next, so a buffer may be done in pieces.
    void encryptCbc(quint8 *data, std::size_t length, Chain &chain) const;
    // `in` and `out` may be the same buffer.
    void decryptCbc(const quint8 *in, quint8 *out, std::size_t length, Chain &chain) const;

private:
    Tables tables() const;

    SBoxLayout m_layout;
    std::array<quint32, 18> m_p {};
    std::array<std::array<quint32, 256>, 4> m_s {};
};

// Overwrites memory in a way the optimiser may not drop, for key material and plain text.
void secureZero(void *data, std::size_t length);

} // namespace quillet::blowfish
