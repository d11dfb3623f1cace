/*
 * Checks that keyedDigest with a 16-byte key gives the expected 128-bit digests for messages of 0,
 * 1 and 63 bytes, and a different one once a key bit flips.
 */
#include "store/keyed_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reference vectors of SipHash-2-4 with a 128-bit output: key 00..0f, message 00..(n-1).
TEST(KeyedDigestTest, GivesTheReferenceVectors) {
    store::DigestKey key{};
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<unsigned char>(i);
    std::string message;
    // Byte i holds value i, so substr(0, 1) is the single byte 0 and the full message is 63 bytes.
    for (int i = 0; i < 63; ++i)
        message += char(i);
    auto hex = [](const store::Digest& d) {
        std::string out;
        for (std::uint64_t half : d)
            for (int b = 0; b < 8; ++b) {
                static const char digits[] = "0123456789abcdef";
                // Each 64-bit half is written low byte first, so a half ending in 0xa3 starts its
                // text with "a3".
                const unsigned byte = unsigned(half >> (8 * b)) & 0xff;
                out += digits[byte >> 4];
                out += digits[byte & 15];
            }
        return out;
    };
    EXPECT_EQ(hex(store::keyedDigest(key, "")), "a3817f04ba25a8e66df67214c7550293");
    EXPECT_EQ(hex(store::keyedDigest(key, message.substr(0, 1))), "da87c1d86b99af44347659119b22fc45");
    EXPECT_EQ(hex(store::keyedDigest(key, message)), "5150d1772f50834a503e069a973fbd7c");
    // Another key, another digest.
    key[0] ^= 1;
    EXPECT_NE(hex(store::keyedDigest(key, message)), "5150d1772f50834a503e069a973fbd7c");
}

} // namespace
