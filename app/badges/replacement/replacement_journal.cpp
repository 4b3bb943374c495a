/*
 * Builds, writes, parses and acts on the journal of a multi-file replacement. plan() makes each
 * entry's staged and aside names from the token and the file's position and records a hash of its
 * new bytes; text() and read() convert between entries and the tab-separated lines; write() puts
 * that text in place through a staged copy. read() rebuilds each name and rejects any entry whose
 * names differ, so rollBack() and cleanUp() act only on paths this naming made. Those two judge
 * every entry from what is on disk, report each change to the hook and collect the paths they
 * could not handle instead of stopping.
 */
#include "app/badges/replacement/replacement_journal.h"

#include "app/badges/file_io.h"
#include "skinui/text_conversion.h"

#include <windows.h>

#include <charconv>
#include <string_view>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

constexpr std::string_view kHeader = "yunti replacement journal 1";
// isToken() accepts only this many lowercase hex characters, the same width hex() writes for
// hashes.
constexpr std::size_t kTokenDigits = 16;

// Journal-level steps take the default index 0.
void notify(const ReplacementStepHook& hook, ReplacementStep::Kind kind, std::size_t index = 0) {
    if (hook)
        hook(ReplacementStep{kind, index});
}

// Always exactly 16 lowercase digits, most significant first and zero-padded: 0x1f gives
// "000000000000001f". entryFrom() relies on that width for the hash field.
std::string hex(std::uint64_t value) {
    char digits[17] = {};
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789abcdef"[value & 0xF];
    return std::string(digits, 16);
}

// The whole text must parse: empty text, an error, a value past 64 bits or trailing characters
// give nullopt, so "12x" is rejected rather than read as 12.
std::optional<std::uint64_t> number(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Random for every replacement, so that the names made from it are ours alone.
std::wstring newToken() {
    // read() later takes a token only when isToken() holds for it.
    return randomHexToken();
}

// Uppercase digits or any other length make read() stop at the token line.
bool isToken(std::string_view text) {
    return text.size() == kTokenDigits &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "<folder>\~yunti-<token>-<index><suffix>": beside the destination, so that moving it in
// or out is a rename within one folder.
std::wstring siblingName(const std::wstring& destination, const std::wstring& token,
                         std::size_t index, const wchar_t* suffix) {
    // plan() and entryFrom() call this with the same arguments, so a journal line matches only
    // names built this way; index 2 with ".old" ends in "-2.old", with no padding.
    return folderOf(destination) + L"\\~yunti-" + token + L"-" + std::to_wstring(index) + suffix;
}

// Empty fields are kept: "a\t\tb" gives "a", "", "b", and a line without tabs gives one field.
// parts is therefore never empty, which read() relies on when it checks parts[0].
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // On the last field tab is npos, so the length is huge and substr takes the rest of the
        // line.
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return parts;
        start = tab + 1;
    }
}

// index is how many entries were read before this one. Anything other than seven fields, "file", a
// "0" or "1" flag, a decimal size, a 16-digit hex hash and a non-empty destination gives nullopt,
// and read() stops there.
std::optional<JournalEntry> entryFrom(const std::vector<std::string_view>& parts,
                                      const std::wstring& token, std::size_t index) {
    if (parts.size() != 7 || parts[0] != "file" || (parts[1] != "0" && parts[1] != "1") ||
        parts[3].size() != 16 || parts[4].empty())
        return std::nullopt;
    const auto size = number(parts[2], 10);
    const auto hash = number(parts[3], 16);
    if (!size || !hash)
        return std::nullopt;
    JournalEntry entry{
        toWide(parts[4]), toWide(parts[5]), toWide(parts[6]), parts[1] == "1", *size, *hash};
    // Only names this replacement made are ever touched.
    if (entry.staged != siblingName(entry.destination, token, index, L".new") ||
        entry.aside != siblingName(entry.destination, token, index, L".old"))
        return std::nullopt;
    return entry;
}

// DeleteFileW refuses read-only files, so attributes are reset first; only the deletion decides
// the result.
bool removeFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(path.c_str()) != 0;
}

// The new bytes are moved in, never copied: while the staged file is there, whatever is at
// the destination is not ours.
bool holdsNewBytes(const JournalEntry& entry) {
    std::vector<std::uint8_t> bytes;
    // A failed read counts as not ours; otherwise both the size and the hash must equal the
    // entry's.
    return !pathExists(entry.staged) && readWholeFile(entry.destination, bytes) &&
           bytes.size() == entry.size && contentHash(bytes) == entry.hash;
}

} // namespace

// Each byte is XORed in and the product wraps modulo 2^64; an empty span returns the starting
// value.
std::uint64_t contentHash(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// existed reflects the disk at planning time and state stays Prepared; reordering files changes
// every name, since names carry the position.
ReplacementJournal ReplacementJournal::plan(std::span<const FileReplacement> files) {
    ReplacementJournal journal;
    journal.token = newToken();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReplacement& file = files[i];
        journal.entries.push_back(
            {file.destination, siblingName(file.destination, journal.token, i, L".new"),
             siblingName(file.destination, journal.token, i, L".old"), pathExists(file.destination),
             file.bytes.size(), contentHash(file.bytes)});
    }
    return journal;
}

std::string ReplacementJournal::text() const {
    // Every line ends with a newline, because read() ignores a last line without one.
    std::string out(kHeader);
    out += "\ntoken\t" + toUtf8(token);
    out += state == State::Committed ? "\nstate\tcommitted\n" : "\nstate\tprepared\n";
    for (const JournalEntry& entry : entries) {
        out += "file\t";
        out += entry.existed ? "1\t" : "0\t";
        out += std::to_string(entry.size) + "\t" + hex(entry.hash) + "\t";
        out += toUtf8(entry.destination) + "\t" + toUtf8(entry.staged) + "\t" +
               toUtf8(entry.aside) + "\n";
    }
    // The hash is computed before the += appends the "end" line, so it covers every earlier byte,
    // the header included, just as read() hashes bytes.first(start).
    const auto* body = reinterpret_cast<const std::uint8_t*>(out.data());
    out += "end\t" + std::to_string(entries.size()) + "\t" + hex(contentHash({body, out.size()})) +
           "\n";
    return out;
}

ReplacementJournal::Reading ReplacementJournal::read(std::span<const std::uint8_t> bytes) {
    // The fields read below are views into these bytes until toWide() copies them.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Reading reading;
    ReplacementJournal& journal = reading.journal;
    // Only whole lines count: a line without its end was cut off.
    for (std::size_t start = 0, lineNumber = 0;; ++lineNumber) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return reading;
        const std::string_view line = text.substr(start, end - start);
        const auto parts = fields(line);
        if (lineNumber == 0) {
            if (line != kHeader)
                return reading;
        } else if (lineNumber == 1) {
            // The token must be known before any file line, because entryFrom() checks names
            // against it.
            if (parts.size() != 2 || parts[0] != "token" || !isToken(parts[1]))
                return reading;
            journal.token = toWide(parts[1]);
            reading.recognised = true;
        } else if (lineNumber == 2) {
            if (line != "state\tprepared" && line != "state\tcommitted")
                return reading;
            journal.state = line == "state\tcommitted" ? State::Committed : State::Prepared;
        } else if (parts[0] == "end") {
            const auto body = bytes.first(start);
            reading.complete = parts.size() == 3 && end + 1 == text.size() &&
                               number(parts[1], 10) == journal.entries.size() &&
                               number(parts[2], 16) == contentHash(body);
            return reading;
        } else {
            // The third file line, for instance, must carry names ending "-2.new" and "-2.old".
            auto entry = entryFrom(parts, journal.token, journal.entries.size());
            if (!entry)
                return reading;
            journal.entries.push_back(std::move(*entry));
        }
        start = end + 1;
    }
}

// "x.journal" stages as "x.journal.new".
std::wstring ReplacementJournal::stagedPathOf(const std::wstring& journalPath) {
    return journalPath + L".new";
}

// Share mode 0 makes any second open fail while this handle lives, OPEN_ALWAYS creates the file if
// needed, and DELETE access goes with FILE_FLAG_DELETE_ON_CLOSE.
skinui::UniqueFile ReplacementJournal::lock(const std::wstring& journalPath) {
    const std::wstring path = journalPath + L".lock";
    return skinui::UniqueFile(
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

// A path already gone is skipped without notifying; the first failed deletion returns false, and
// the journal then stays.
bool ReplacementJournal::remove(const std::wstring& journalPath, const ReplacementStepHook& hook) {
    using Kind = ReplacementStep::Kind;
    for (const auto& [path, kind] :
         {std::pair{stagedPathOf(journalPath), Kind::StagedJournalRemoved},
          std::pair{journalPath, Kind::JournalRemoved}}) {
        if (!pathExists(path))
            continue;
        if (!removeFile(path))
            return false;
        notify(hook, kind);
    }
    return true;
}

bool ReplacementJournal::write(const std::wstring& path, bool replace,
                               const ReplacementStepHook& hook) const {
    const std::wstring staged = stagedPathOf(path);
    const std::string content = text();
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.data());
    // JournalStaged is reported only when the staged copy was fully written.
    bool ok = writeWholeFile(staged, {data, content.size()});
    if (ok)
        notify(hook, ReplacementStep::Kind::JournalStaged);
    // Without MOVEFILE_REPLACE_EXISTING the move fails when a journal is already there;
    // write-through returns only after the move reaches the disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    ok = ok && ::MoveFileExW(staged.c_str(), path.c_str(), flags);
    // The error of the failed step is restored after the cleanup deletion, so the caller's
    // GetLastError() describes the write or the move.
    if (!ok) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(staged.c_str());
        ::SetLastError(error);
        return false;
    }
    // The same write reports Committed or JournalWritten depending on the state written.
    notify(hook, state == State::Committed ? ReplacementStep::Kind::Committed
                                           : ReplacementStep::Kind::JournalWritten);
    return true;
}

std::vector<std::wstring> ReplacementJournal::rollBack(
    const ReplacementStepHook& hook,
    const std::function<bool(const std::wstring&, const std::wstring&)>& keepSetAside,
    std::vector<std::wstring>* keptNewer) const {
    using Kind = ReplacementStep::Kind;
    std::vector<std::wstring> unresolved;
    // Last changed, first put back.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const JournalEntry& entry = entries[i];
        const std::wstring& destination = entry.destination;
        if (pathExists(entry.aside)) {
            // The destination is empty or holds our new bytes; anything else came from
            // elsewhere after we were cut off and is not ours to overwrite: it stays, and
            // the old file goes where it is kept.
            if (pathExists(destination) && !holdsNewBytes(entry)) {
                // With no callback, a refusal or a failed removal, the destination is listed and
                // the continue also leaves this entry's staged bytes for a later run.
                if (!keepSetAside || !keepSetAside(destination, entry.aside) ||
                    !removeFile(entry.aside)) {
                    unresolved.push_back(destination);
                    continue;
                }
                notify(hook, Kind::RemovedAside, i);
                if (keptNewer)
                    keptNewer->push_back(destination);
            } else if (!::MoveFileExW(entry.aside.c_str(), destination.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                // The aside file stays where it is, for a later run.
                unresolved.push_back(destination);
                continue;
            } else {
                notify(hook, Kind::MovedBack, i);
            }
        } else if (!entry.existed && pathExists(destination) && holdsNewBytes(entry)) {
            // Reached only with nothing set aside, a destination that did not exist when planned
            // and that now holds exactly the new bytes.
            if (!removeFile(destination)) {
                unresolved.push_back(destination);
                continue;
            }
            notify(hook, Kind::RemovedCreated, i);
        }
        // A failed removal lists the staged path itself rather than the destination.
        if (pathExists(entry.staged)) {
            if (removeFile(entry.staged))
                notify(hook, Kind::RemovedStaged, i);
            else
                unresolved.push_back(entry.staged);
        }
    }
    return unresolved;
}

std::vector<std::wstring> ReplacementJournal::cleanUp(const ReplacementStepHook& hook) const {
    using Kind = ReplacementStep::Kind;
    std::vector<std::wstring> unresolved;
    // Destinations are not looked at; failures are listed and the loop goes on with the next path.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        for (const auto& [path, kind] : {std::pair{&entry.staged, Kind::RemovedStaged},
                                         std::pair{&entry.aside, Kind::RemovedAside}}) {
            if (!pathExists(*path))
                continue;
            if (removeFile(*path))
                notify(hook, kind, i);
            else
                unresolved.push_back(*path);
        }
    }
    return unresolved;
}

} // namespace yunti
