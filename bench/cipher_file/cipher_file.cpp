// One encryption or decryption of a tab's file, as the program does it, for bench/cipher.sh to time
// against another tool on the same file. A Progress receiver is attached, as the program always has
// one, so its cost is part of the figure.
//
// Usage: bench_cipher_file encrypt|decrypt IN OUT PASSWORD
#include "crypto/TabFileCrypto.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 5 || (std::strcmp(argv[1], "encrypt") != 0 && std::strcmp(argv[1], "decrypt") != 0)) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt IN OUT PASSWORD\n", argv[0]);
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    const QString password = QString::fromLocal8Bit(argv[4]);
    int reports = 0;
    const auto progress = [&reports](int) { ++reports; };
    const quillet::BlowfishResult result = std::strcmp(argv[1], "encrypt") == 0
        ? quillet::EncryptTabFile(in, out, password, progress)
        : quillet::DecryptTabFile(in, out, password, progress);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
    }
    return reports > 0 ? 0 : 1;
}
