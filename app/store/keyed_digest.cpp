/*
 * Computes a 128-bit keyed digest of a byte string with SipHash-2-4 rounds: the key seeds four
 * state words, each 8-byte little-endian word is absorbed with two rounds, and four rounds squeeze
 * each 64-bit half. processDigestKey draws one random key per process, so digests match only
 * within one run.
 */
#include "store/keyed_digest.h"

#include <cstring>
#include <random>

#include <openssl/rand.h>

namespace store {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
    // b must lie in 1..63, since b = 0 would shift by 64; callers pass 13, 16, 17, 21 and 32.
    return (x << b) | (x >> (64 - b));
}

struct State {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void absorb(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    std::uint64_t squeeze(std::uint64_t x) {
        v2 ^= x;
        for (int i = 0; i < 4; ++i)
            round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// Takes up to 8 bytes, first byte lowest: bytes 01 02 give 0x0201, and n = 0 gives 0.
std::uint64_t littleEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
        w |= std::uint64_t(p[i]) << (8 * i);
    return w;
}

} // namespace

Digest keyedDigest(const DigestKey& key, std::string_view bytes) {
    const std::uint64_t k0 = littleEndian(key.data(), 8), k1 = littleEndian(key.data() + 8, 8);
    // The 128-bit variant: v1 starts xored with 0xee, the second half is squeezed with 0xdd.
    State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee, k0 ^ 0x6c7967656e657261ULL,
            k1 ^ 0x7465646279746573ULL};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Size 13 gives whole = 8, leaving 5 tail bytes for the last word.
    const std::size_t size = bytes.size(), whole = size - size % 8;
    for (std::size_t i = 0; i < whole; i += 8)
        s.absorb(littleEndian(p + i, 8));
    // The length's low byte fills the top byte, so inputs differing only by trailing zero bytes
    // differ; empty input absorbs just this word.
    s.absorb(littleEndian(p + whole, size - whole) | (std::uint64_t(size) << 56));
    const std::uint64_t low = s.squeeze(0xee);
    // The second half continues from the state the first squeeze left.
    s.v1 ^= 0xdd;
    for (int i = 0; i < 4; ++i)
        s.round();
    return {low, s.v0 ^ s.v1 ^ s.v2 ^ s.v3};
}

const DigestKey& processDigestKey() {
    // A static local is initialised once, thread-safely, so every call shares one key.
    static const DigestKey key = [] {
        DigestKey k{};
        // If OpenSSL fails, random_device fills the key, keeping each draw's low byte.
        if (RAND_bytes(k.data(), int(k.size())) != 1) {
            std::random_device device;
            for (unsigned char& b : k)
                b = static_cast<unsigned char>(device());
        }
        return k;
    }();
    return key;
}

} // namespace store
