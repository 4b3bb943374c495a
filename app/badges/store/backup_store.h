#pragma once
// The backup store of one client folder: every file of the client that the tool kept
// before it overwrote it, and what the tool has done to each file since.
//
// The store only grows. A kept file is never deleted or replaced: not after a restore
// (which only records that the file holds its original again), not when a newer version
// of the file is kept (it goes beside the older one). Only the program's own temporary
// files are ever removed, by their exact names.
//
// A store is a folder under the stores' root (store_root.h), named by the client folder's
// identity (store_locator.h). It holds:
//   kept\          one file per kept version, under the client file's own relative path:
//                      kept\rez\UI\class\BigClass_12.tga.2.0123456789abcdef.orig
//                  that is <file name>.<number>.<first 16 hex digits of its SHA-256>.<role>,
//                  numbered from 1 in the order kept, the role "orig" for a client's own
//                  file (a restore may bring it back) or "other" for bytes that stood in the
//                  client but are not taken for its own (another rank's badge that someone
//                  else copied there), kept only so that nothing is lost. So every backup
//                  says which file it belongs to, in which order, and whether its bytes are
//                  whole: copied back by hand (and renamed), it is the client's file again.
//   manifest.txt   UTF-8 text, for people and for the program (format below): the client
//                  folder, each kept version, and per file which original a restore brings
//                  back and what the tool last wrote there.
//   journal        (the all-or-nothing replacement's, see journalPath()) and store.lock
//                  (store_lock.h) while a copy of the program works on the store.
//
// The manifest is the record of what the tool did; the kept files are the record of what
// it kept. When the manifest is missing or damaged, the store is rebuilt from the kept
// files (State::Rebuilt: a restore then puts every file's newest original back, keeping
// what the file holds first); kept files that the manifest does not name (a switch cut off
// after keeping them) are added on reading. Stores of the program's first layout
// ("Yunti backup store 1": one "<file name>-<16 hex digits>.orig" per file in the store
// folder itself) are read as they are; their backups are copied into kept\ when the store
// is next written, and stay where they were.
//
// Manifest format (tab-separated fields, CRLF lines, a UTF-8 byte-order mark):
//     Yunti backup store 2
//     # comment lines
//     client    <the client folder as last used>
//     path      <another spelling of the same folder seen> (any number)
//     identity  <volume serial, 8 hex digits>  <file index, 16 hex digits>
//     file      <relative path>  <restore to: number, 0 none>  none|written|unknown
//               <size written>  <SHA-256 written> ("-" and "-" unless "written")
//     kept      <relative path>  <number>  <size>  <SHA-256>  original|other
//     end       <SHA-256 of every byte before this line, after the byte-order mark>
// A manifest whose last line does not seal the rest (cut off, even between two lines) is
// damaged.
//
// The manifest and the kept files come from a folder that other programs may have written
// to (a store copied out of a set-aside folder, or a damaged one): every relative path must
// stay inside the client folder, sizes and counts are bounded, and a line that breaks a
// rule makes the manifest damaged (rebuilt from the kept files, never used as it is).
//
// Error policy: nothing throws. Changes are made in memory and last once
// manifestReplacement() is in place (handed to replaceFilesTogether beside the client's
// files, so the record and the files change in one step); kept files are written and
// flushed before that, when keep() is called.

#include "app/badges/replacement/file_replacement.h"
#include "app/badges/store/folder_identity.h"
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

struct KeptVersion {
    unsigned number = 0; // 1, 2, ... in the order kept, for each client file
    FileDigest digest;
    bool original = true;    // the client's own file; false: kept only so nothing is lost
    std::wstring legacyName; // a backup of the first layout (in the store folder itself) that
                             // is not yet copied into kept\; empty for every other one
};

struct TrackedFile {
    enum class Change {
        None,    // no change of the tool's stands in the file (put back, or never made)
        Written, // the tool wrote `written` there and has not put the original back since
        Unknown, // rebuilt without a manifest: the tool may have written there
    };

    std::wstring relativePath;     // below the client folder: rez\UI\class\BigClass_12.tga
    std::vector<KeptVersion> kept; // by number
    unsigned restoreTo = 0;        // the kept original a restore brings back; 0: none
    Change change = Change::None;
    FileDigest written; // while change is Written

    const KeptVersion* version(unsigned number) const;
    const KeptVersion* keptWith(const FileDigest& digest) const;
    // What a restore brings back: the version numbered restoreTo, or null.
    const KeptVersion* restoreTarget() const { return version(restoreTo); }
};

class BackupStore {
  public:
    // <ProgramData>\Yunti\backups (SHGetKnownFolderPath FOLDERID_ProgramData); empty when
    // the system does not say where that is.
    static std::wstring defaultRoot();
    // Upper-cased the way names are compared on Windows (invariant locale).
    static std::wstring caseFolded(const std::wstring& text);
    // The client folder as the store records it: GetFullPathNameW (then the long form of
    // each name, when the folder exists), without a trailing backslash except at a root.
    static std::wstring fullClientPath(const std::wstring& clientDir);
    // The store folder's name in the first layout: 32 hex digits of the SHA-256 of the
    // case-folded full path. Stores made then are still found by it.
    static std::wstring pathKeyFor(const std::wstring& clientDir);
    // The kept file's name (without its folder) of a version.
    static std::wstring keptFileName(const std::wstring& relativePath, const KeptVersion& version);
    // Whether `name` is one of the program's temporary files in a store: "~yunti-<16 hex
    // digits>.tmp" exactly. Nothing else in a store is ever deleted.
    static bool isTemporaryFileName(const std::wstring& name);

    enum class Source {
        Trusted,  // a store under a trusted root: every item is checked for reparse points
        SetAside, // a store in a set-aside folder: each item's owner is checked as well
    };

    // Reads the store in `folder` (a folder under a trusted root; nothing is created).
    // `clientPath` is the client folder in full when the caller knows which client it works
    // on; empty: the one the manifest names.
    static BackupStore open(const std::wstring& folder, const std::wstring& clientPath = {},
                            Source source = Source::Trusted);

    enum class State {
        Empty,      // nothing kept, no manifest
        Loaded,     // the manifest was read (kept files it does not name were added)
        Rebuilt,    // the manifest was missing or damaged; rebuilt from the kept files
        Unreadable, // the store folder or its manifest cannot be read at all; see problem()
    };
    State state() const { return state_; }
    // Rebuilt: what was wrong with the manifest; Unreadable: why (UTF-8); empty otherwise.
    const std::string& problem() const { return problem_; }
    // Whether the tool has ever committed a change of this client through the store: a
    // file with an original to restore, or with a change of the tool's in it.
    bool holdsRecords() const;

    const std::wstring& folder() const { return folder_; }
    const std::wstring& clientPath() const { return clientPath_; }
    // Every spelling of the client folder the store has recorded, the one last used first.
    const std::vector<std::wstring>& clientPaths() const { return clientPaths_; }
    const std::optional<FolderIdentity>& identity() const { return identity_; }
    std::wstring manifestPath() const;
    // Where the all-or-nothing replacement keeps its journal for this client's changes.
    std::wstring journalPath() const;
    std::wstring keptPath(const TrackedFile& file, const KeptVersion& version) const;

    const std::vector<TrackedFile>& files() const { return files_; }
    // The record of a path relative to the client folder (compared case-folded), or null.
    const TrackedFile* find(const std::wstring& relativePath) const;

    // A kept version's bytes, when they match its record; nothing otherwise.
    std::optional<std::vector<std::uint8_t>> readKept(const TrackedFile& file,
                                                      const KeptVersion& version) const;
    // The original a restore would bring back for a file of the client, checked against its
    // hash; nothing when there is none or it does not match.
    std::optional<std::vector<std::uint8_t>> originalBytes(const std::wstring& relativePath) const;

    // ---- Changing the store. Every change below is made in memory (a kept file is on disk
    // when keep() returns) and lasts once manifestReplacement() has been put in place. ----

    enum class Role { Original, Other };
    // Keeps `bytes` as a version of `relativePath`: written to a temporary file beside its
    // place in kept\, flushed and moved in write-through. An original becomes what a restore
    // brings back, and is always the newest original: bytes kept already are kept again,
    // under the next number, when they are kept as an original but are not the newest one
    // (the client went back to an older version, or bytes first kept in the other role are
    // its own after all); otherwise bytes kept already are not kept twice. Returns what went
    // wrong (UTF-8), nothing on success.
    std::optional<std::string> keep(const std::wstring& relativePath,
                                    std::span<const std::uint8_t> bytes, Role role);
    // The tool is writing `written` at `relativePath` (a file with a record or not).
    void recordWritten(const std::wstring& relativePath, const FileDigest& written);
    // The file holds its original again (or what the tool wrote is gone from it).
    void recordSettled(const std::wstring& relativePath);
    // The client folder as the caller reached it (recorded as another spelling when it
    // differs from the last one) and its identity.
    void recordClient(const std::wstring& clientPath,
                      const std::optional<FolderIdentity>& identity);

    // Before the manifest is written: copies the first layout's backups into kept\ and, when
    // the manifest was damaged, keeps a copy of it as "manifest.damaged-<n>.txt". A backup
    // that cannot be copied (or does not match its record) stays where it was, named so.
    void prepareToSave();
    // Makes the store folder when missing (one level; the root stands).
    bool makeFolder() const;
    // The manifest for the records as they now stand, as a file to put in place together
    // with the client's files.
    FileReplacement manifestReplacement() const;
    // Writes this store into `folder` (made when missing): every kept version that matches
    // its record, then the manifest. Returns what went wrong (UTF-8).
    std::optional<std::string> copyTo(const std::wstring& folder) const;
    // Deletes the program's temporary files (isTemporaryFileName) in the store folder and in
    // kept\; nothing else.
    void removeTemporaryFiles() const;

  private:
    BackupStore() = default;
    void load();
    bool parseManifest(std::string_view text);
    void addKeptFilesOnDisk(bool rebuilding);
    bool readStoreFile(const std::wstring& path, std::vector<std::uint8_t>& bytes,
                       std::uint64_t limit) const;
    std::optional<std::string> writeKept(const std::wstring& folder,
                                         const std::wstring& relativePath,
                                         const KeptVersion& version,
                                         std::span<const std::uint8_t> bytes) const;
    TrackedFile& recordOf(const std::wstring& relativePath);

    std::wstring folder_;
    Source source_ = Source::Trusted;
    std::wstring clientPath_;
    std::vector<std::wstring> clientPaths_;
    std::optional<FolderIdentity> identity_;
    State state_ = State::Empty;
    std::string problem_;
    std::vector<TrackedFile> files_;
};

} // namespace yunti
