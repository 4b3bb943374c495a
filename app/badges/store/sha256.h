#pragma once
// SHA-256 from the system's cryptography provider (BCrypt, bcrypt.dll; Windows 7 and
// later), for the backup store's records of what a file held.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yunti {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `bytes`; nothing when the system's provider cannot be used.
std::optional<Sha256Digest> sha256(std::span<const std::uint8_t> bytes);

// 64 lower-case hex digits.
std::string toHex(const Sha256Digest& digest);
// The digest written by toHex (either case); nothing for any other text.
std::optional<Sha256Digest> digestFromHex(std::string_view hex);

} // namespace yunti
