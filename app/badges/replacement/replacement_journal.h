#pragma once
// The journal of a replacement of several files: what is about to be replaced with what,
// and where the old files are put meanwhile. Written through to disk before the first file
// changes, rewritten once every destination holds its new bytes (committed) and removed
// last, it lets a later run put the files right after the process was cut off.
//
// The file is UTF-8 text, one record a line, fields split by tabs (no file name can hold a
// tab):
//
//     yunti replacement journal 1
//     token	<16 hex digits>
//     state	prepared | committed
//     file	<existed 0|1>	<size>	<hash>	<destination>	<staged>	<aside>
//     ...
//     end	<number of file lines>	<hash of every byte before this line>
//
// The staged and aside names are made from the destination's folder, the token (random for
// each replacement) and the file's position, so a name the journal lists is one that only
// this replacement can have made.

#include "app/badges/replacement/file_replacement.h"
#include "skinui/unique_handle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace yunti {

struct JournalEntry {
    std::wstring destination;
    std::wstring staged;    // the new bytes, written beside the destination before any move
    std::wstring aside;     // where the old file waits while the new one goes in
    bool existed = false;   // false: the replacement creates the destination
    std::uint64_t size = 0; // of the new bytes
    std::uint64_t hash = 0; // of the new bytes (contentHash)

    bool operator==(const JournalEntry&) const = default;
};

class ReplacementJournal final {
  public:
    enum class State { Prepared, Committed };

    // What reading a journal file gave.
    struct Reading;

    // A journal for replacing each destination with its bytes: a fresh token, the staged and
    // aside names, whether each destination exists now.
    static ReplacementJournal plan(std::span<const FileReplacement> files);

    // Reads a journal's text. A journal that ends early or whose closing hash does not match
    // never became complete; its entries are those of the whole lines before the damage.
    static Reading read(std::span<const std::uint8_t> text);

    std::string text() const;

    // Writes the journal to `path` through a staged copy beside it (flushed, then moved in
    // place write-through). Without `replace` an existing journal stays and this fails.
    bool write(const std::wstring& path, bool replace, const ReplacementStepHook& hook) const;

    // Puts every destination back as it was before, judging from what is on disk, so it
    // also finishes a roll-back that was itself cut off: an old file still aside goes back
    // (over the new bytes, never over anything else), a destination the replacement created
    // is removed, staged bytes are removed. A destination that holds anything else changed
    // after the cut: given `keepSetAside`, its old file is handed there and, once kept,
    // removed, and the destination is added to `keptNewer`. Returns the paths it could not
    // put right.
    std::vector<std::wstring>
    rollBack(const ReplacementStepHook& hook,
             const std::function<bool(const std::wstring&, const std::wstring&)>& keepSetAside = {},
             std::vector<std::wstring>* keptNewer = nullptr) const;

    // After the commit: removes the old files set aside and any staged bytes left. Returns
    // the paths it could not remove.
    std::vector<std::wstring> cleanUp(const ReplacementStepHook& hook) const;

    // Where write() stages the journal's next version.
    static std::wstring stagedPathOf(const std::wstring& journalPath);

    // A replacement or a recovery holds this while it works on the journal's files, so that
    // a second copy of the program never undoes a replacement that is still running. The
    // lock is a file beside the journal, open without sharing and deleted when closed (the
    // system closes it when the process ends, however it ends). Empty when it is held
    // elsewhere (GetLastError() says ERROR_SHARING_VIOLATION) or cannot be made.
    static skinui::UniqueFile lock(const std::wstring& journalPath);

    // Removes the journal's staged next version, then the journal: the staged version may be
    // a commit that never went in place, so it must not outlive the journal it would have
    // replaced. True when neither is left.
    static bool remove(const std::wstring& journalPath, const ReplacementStepHook& hook);

    std::wstring token;
    State state = State::Prepared;
    std::vector<JournalEntry> entries;

    bool operator==(const ReplacementJournal&) const = default;
};

struct ReplacementJournal::Reading {
    bool complete = false;
    bool recognised = false; // the header and the token were readable
    ReplacementJournal journal;
};

// A 64-bit FNV-1a hash: tells our own bytes from others', not a defence against forgery.
std::uint64_t contentHash(std::span<const std::uint8_t> bytes);

} // namespace yunti
