#pragma once
// The backup store: the client's own files that a switch overwrote, kept so that "还原"
// can put them back.
//
// One store per client folder, in <root>\<key>\, where the root is normally
// <ProgramData>\Yunti\backups (never inside the game folder) and the key is a hash of the
// client folder's full path, case-folded. The store folder holds:
//   manifest.txt   UTF-8 text for people and for the program: the client folder in full,
//                  then one line per file: its path relative to the client folder, the
//                  backup file's name, size and SHA-256 of the original, size and SHA-256
//                  of the bytes the tool last wrote there;
//   <name>.orig    one backup per file, the original's bytes;
//   journal        (written by the all-or-nothing replacement, see journalPath());
//   store.lock     while a copy of the program works on the store (store_lock.h).
// Anything else in the folder is ours and left over; removeStrays() deletes it.
//
// Writing: a new backup is written to a temporary file in the store folder, flushed and
// moved into place write-through before anything in the client changes; the manifest is
// handed to replaceFilesTogether as one more file beside the client's, so the manifest and
// the client's files change in one step. The first original wins: a file that already has
// an entry never has its original replaced.
//
// Error policy: nothing throws. A store whose manifest cannot be read is Unreadable and
// must not be used to change anything; a backup whose bytes do not match its record is
// never handed out (readOriginal gives nothing).

#include "app/badges/replacement/file_replacement.h"
#include "app/badges/store/sha256.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace yunti {

// What a file held: its size and SHA-256.
struct FileDigest {
    std::uint64_t size = 0;
    Sha256Digest hash{};

    // Nothing when the system's hash provider fails.
    static std::optional<FileDigest> of(std::span<const std::uint8_t> bytes);
    bool operator==(const FileDigest&) const = default;
};

struct BackupEntry {
    std::wstring relativePath; // below the client folder: rez\UI\class\BigClass_12.tga
    std::wstring backupName;   // the file in the store folder holding the original
    FileDigest original;       // what the client's file held before the tool first changed it
    FileDigest lastWritten;    // what the tool last wrote there
};

class BackupStore {
  public:
    // <ProgramData>\Yunti\backups (SHGetKnownFolderPath FOLDERID_ProgramData); empty when
    // the system does not say where that is.
    static std::wstring defaultRoot();
    // The client folder as the store knows it: GetFullPathNameW (then the long form of
    // each name, when the folder exists), without a trailing backslash except at a root.
    static std::wstring fullClientPath(const std::wstring& clientDir);
    // The store folder's name: 32 hex digits of the SHA-256 of the case-folded full path.
    static std::wstring keyFor(const std::wstring& clientDir);
    // Upper-cased the way names are compared on Windows (invariant locale).
    static std::wstring caseFolded(const std::wstring& text);
    // The name of the backup file of a path relative to the client folder: its file name,
    // 16 hex digits of the SHA-256 of the case-folded path, ".orig".
    static std::wstring backupNameFor(const std::wstring& relativePath);

    // Opens (reads) the store of `clientDir`; creates nothing.
    explicit BackupStore(const std::wstring& clientDir, const std::wstring& root = defaultRoot());
    // Opens the store in `folder` for the client its manifest names (start-up recovery, which
    // finds stores by their folders); a folder without a manifest is an Empty store.
    static BackupStore atFolder(const std::wstring& folder);

    enum class State {
        Empty,      // no manifest: the store holds nothing
        Loaded,     // the manifest was read
        Unreadable, // a manifest (or the store's place) that cannot be read; see problem()
    };
    State state() const { return state_; }
    // Why the store is Unreadable (UTF-8), empty otherwise.
    const std::string& problem() const { return problem_; }
    // True when the manifest names at least one original.
    bool holdsOriginals() const { return state_ == State::Loaded && !entries_.empty(); }

    const std::wstring& clientPath() const { return clientPath_; }
    const std::wstring& folder() const { return folder_; }
    std::wstring manifestPath() const;
    // Where the all-or-nothing replacement keeps its journal for this client's changes.
    std::wstring journalPath() const;
    std::wstring backupPath(const BackupEntry& entry) const;

    const std::vector<BackupEntry>& entries() const { return entries_; }
    // The entry of a path relative to the client folder (compared case-folded), or null.
    const BackupEntry* find(const std::wstring& relativePath) const;

    // The backup's bytes when they match the entry's size and hash; nothing otherwise.
    std::optional<std::vector<std::uint8_t>> readOriginal(const BackupEntry& entry) const;
    // The original of a file of the client (path relative to the client folder), checked
    // against its hash; nothing when the store holds none or it does not match.
    std::optional<std::vector<std::uint8_t>> originalBytes(const std::wstring& relativePath) const;

    // ---- Changing the store (the switch and the restore). Every change below is made in
    // memory; it lasts once manifestReplacement() has been put in place. ----

    // Keeps `bytes` as the original of `relativePath` unless an original is held already
    // (first original wins): the backup is written to a temporary file in the store folder
    // (created as needed), flushed and moved into place write-through. Returns what went
    // wrong (UTF-8), nothing on success.
    std::optional<std::string> keepOriginal(const std::wstring& relativePath,
                                            std::span<const std::uint8_t> bytes);
    // Replaces the kept original of `relativePath` with `bytes`: the client's file was
    // changed since the tool last wrote it (a game update or repair, or the player), so the
    // kept original is stale and the file as it stands now is what a restore must bring
    // back. The new backup goes under a name of its own, so the old one stays valid until
    // the manifest naming the new one is in place. Returns what went wrong (UTF-8).
    std::optional<std::string> renewOriginal(const std::wstring& relativePath,
                                             std::span<const std::uint8_t> bytes);
    // Makes the store folder (and the folders above it) when missing; true when it stands.
    bool makeFolder() const;
    // Records what the tool is writing at `relativePath` (which must have an entry).
    void recordWritten(const std::wstring& relativePath, const FileDigest& written);
    // Drops the entry of `relativePath`; its backup file goes with removeStrays().
    void forget(const std::wstring& relativePath);
    // The manifest for the entries as they now stand, as a file to put in place together
    // with the client's files.
    FileReplacement manifestReplacement() const;
    // After the replacement failed: deletes the backups keepOriginal wrote since the store
    // was opened (the manifest on disk does not name them) and drops their entries.
    void discardNewBackups();
    // After the replacement succeeded: deletes every file of the store folder that the
    // manifest does not name; a store left without entries is removed whole (while its
    // lock is held, when the lock is released). Does nothing while a journal is present
    // (an unfinished replacement may still need its files).
    void removeStrays();

  private:
    BackupStore() = default;
    void load();
    std::optional<std::string> writeBackup(BackupEntry& entry, std::span<const std::uint8_t> bytes);
    BackupEntry* findEntry(const std::wstring& relativePath);
    bool referenced(const std::wstring& fileName) const;

    std::wstring clientPath_;
    bool clientFromManifest_ = false; // atFolder: take the client folder the manifest names
    std::wstring folder_;
    State state_ = State::Empty;
    std::string problem_;
    std::vector<BackupEntry> entries_;
    std::vector<std::wstring> newBackups_;     // relative paths of originals kept in this run
    std::vector<std::wstring> renewedBackups_; // backup names written by renewOriginal
};

} // namespace yunti
