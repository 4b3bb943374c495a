#pragma once
// Small stored RAR 4 archives written byte by byte, for the tests of the archive reader and
// of the restore that reads one itself: any entry name, flag or attribute the tests need,
// including ones no archiver would write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// One entry of a small archive; the defaults are a file as RAR 4 on Windows stores it.
struct ArchiveEntry {
    std::string name{}; // the name field's bytes
    std::string data{};
    bool directory = false;
    std::uint8_t method = 0x30;
    unsigned flags = 0; // beyond 0x8000 and the directory bits
    std::uint8_t host = 2;
    std::optional<std::uint32_t> attributes{}; // default 0x20, or 0x10 for a folder
    std::uint32_t highPackSize = 0;            // written with flag 0x100
    std::vector<std::uint8_t> afterName{};     // salt, extended time
};

// A small stored archive, written the way RAR 4 writes one.
class ArchiveWriter {
  public:
    explicit ArchiveWriter(unsigned archiveFlags = 0);

    ArchiveWriter& add(const ArchiveEntry& entry);
    ArchiveWriter& file(const std::string& name, const std::string& data) {
        return add({.name = name, .data = data});
    }
    // The archive so far with its end block.
    std::vector<std::uint8_t> finish() const;

  private:
    std::vector<std::uint8_t> bytes_ = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
};

} // namespace testing_support
