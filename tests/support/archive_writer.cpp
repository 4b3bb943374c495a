/*
 * Builds a small RAR 4 archive in memory. The constructor appends the archive's header block after
 * the signature that bytes_ starts with. Each add appends a file block followed by the entry's
 * bytes unchanged. finish returns a copy with the end block added. Every block goes through block,
 * which puts the checksum and base fields in front of the fields it is given.
 */
#include "support/archive_writer.h"

#include "app/badges/rar_archive.h"

namespace testing_support {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: 0x1234 goes out as 0x34, then 0x12.
void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A block with its header checksum: type, flags, the fields after the base header.
Bytes block(std::uint8_t type, unsigned flags, const Bytes& fields) {
    // The checksum covers everything after it: type, flags, size and fields.
    Bytes rest = {type};
    put16(rest, flags);
    // The size counts the 7 base bytes (2 checksum, 1 type, 2 flags, 2 size) plus the fields: the
    // 6 fields of the archive header give 13.
    put16(rest, static_cast<unsigned>(7 + fields.size()));
    rest.insert(rest.end(), fields.begin(), fields.end());
    Bytes out;
    // Only the low 16 bits of yunti::crc32 are kept.
    put16(out, yunti::crc32(rest) & 0xFFFF);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

} // namespace

ArchiveWriter::ArchiveWriter(unsigned archiveFlags) {
    const Bytes header = block(0x73, archiveFlags, {0, 0, 0, 0, 0, 0});
    bytes_.insert(bytes_.end(), header.begin(), header.end());
}

ArchiveWriter& ArchiveWriter::add(const ArchiveEntry& e) {
    const Bytes content(e.data.begin(), e.data.end());
    Bytes fields;
    // Packed and unpacked sizes are the same, because the bytes follow unpacked.
    put32(fields, static_cast<std::uint32_t>(content.size()));
    put32(fields, static_cast<std::uint32_t>(content.size()));
    fields.push_back(e.host);
    put32(fields, e.directory ? 0 : yunti::crc32(content));
    put32(fields, 0x5C216000);
    fields.push_back(20);
    fields.push_back(e.method);
    put16(fields, static_cast<unsigned>(e.name.size()));
    put32(fields, e.attributes.value_or(e.directory ? 0x10 : 0x20));
    // Flag 0x100 adds two high size fields, both highPackSize.
    if (e.flags & 0x100) {
        put32(fields, e.highPackSize);
        put32(fields, e.highPackSize);
    }
    fields.insert(fields.end(), e.name.begin(), e.name.end());
    fields.insert(fields.end(), e.afterName.begin(), e.afterName.end());
    const Bytes b = block(0x74, 0x8000 | (e.directory ? 0xE0 : 0) | e.flags, fields);
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    bytes_.insert(bytes_.end(), content.begin(), content.end());
    return *this;
}

Bytes ArchiveWriter::finish() const {
    // Works on a copy, so finish can be called more than once and add still works afterwards.
    Bytes out = bytes_;
    const Bytes end = block(0x7B, 0x4000, {});
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

} // namespace testing_support
