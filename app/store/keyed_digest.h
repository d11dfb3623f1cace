#pragma once
// A keyed 128-bit digest (SipHash-2-4): what the integrity check keeps of each line and item it
// compares by sums. Keyed with a secret nobody else holds, nobody can choose items whose digests
// cancel; far cheaper than SHA-256 on items of a hundred bytes.
#include <array>
#include <cstdint>
#include <string_view>

namespace store {

using Digest = std::array<std::uint64_t, 2>;
using DigestKey = std::array<unsigned char, 16>;

Digest keyedDigest(const DigestKey& key, std::string_view bytes);

// A key drawn once per process from the system's random source, never written anywhere.
const DigestKey& processDigestKey();

} // namespace store
