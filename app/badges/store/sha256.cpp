/*
 * Computes SHA-256 digests through BCrypt and converts them to and from hex text. provider() opens
 * the SHA-256 algorithm once, and every sha256 call uses that handle. Each call makes its own hash
 * object in memory it allocates, feeds in the bytes and finishes into a 32-byte digest. toHex and
 * digestFromHex are inverses over 64-digit text, and the reader also takes upper case.
 */
#include "app/badges/store/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

namespace yunti {
namespace {

bool succeeded(NTSTATUS status) {
    // NTSTATUS values below zero are errors; zero and positive values, informational codes
    // included, count as success.
    return status >= 0;
}

// The algorithm provider, opened once for the process (closing it at exit is the system's).
BCRYPT_ALG_HANDLE provider() {
    // A function-local static is initialised once, even when first calls run concurrently; a
    // failed open stays nullptr for the process, so every later sha256 call returns nothing.
    static const BCRYPT_ALG_HANDLE handle = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return succeeded(
                   ::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))
                   ? opened
                   : nullptr;
    }();
    return handle;
}

} // namespace

std::optional<Sha256Digest> sha256(std::span<const std::uint8_t> bytes) {
    BCRYPT_ALG_HANDLE algorithm = provider();
    if (!algorithm)
        return std::nullopt;
    // Windows 7 wants the caller to provide the hash object's memory.
    DWORD objectSize = 0, got = 0;
    if (!succeeded(::BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH,
                                       reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize,
                                       &got, 0)))
        return std::nullopt;
    std::vector<UCHAR> object(objectSize);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!succeeded(::BCryptCreateHash(algorithm, &hash, object.data(), objectSize, nullptr, 0, 0)))
        return std::nullopt;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        // BCryptHashData takes a ULONG length, so the bytes go in pieces of at most 1 GiB (1 <<
        // 30); empty input skips the loop and hashes no data.
        const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
        ok = succeeded(::BCryptHashData(hash, const_cast<PUCHAR>(bytes.data() + done), chunk, 0));
        done += chunk;
    }
    Sha256Digest digest{};
    // Finishing runs only if every piece went in; the hash handle is destroyed on both paths
    // before the result is judged.
    ok = ok && succeeded(::BCryptFinishHash(hash, digest.data(), digest.size(), 0));
    ::BCryptDestroyHash(hash);
    if (!ok)
        return std::nullopt;
    return digest;
}

std::string toHex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

std::optional<Sha256Digest> digestFromHex(std::string_view hex) {
    if (hex.size() != 64)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    Sha256Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = value(hex[2 * i]), low = value(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // High digit first: "a5" gives 10 << 4 | 5 = 0xa5.
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

} // namespace yunti
