// The stored-RAR reader on the embedded stock archive and on small archives made here, and
// the stand-in archiver built on it.

#include "app/badges/rar_archive.h"
#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"
#include "skinui/text_conversion.h"
#include "support/archive_writer.h"
#include "support/run_program.h"
#include "support/standin_archiver_log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <type_traits>

using namespace yunti;
using namespace testing_support;
using skinui::toUtf8;
using skinui::toWide;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::span<const std::uint8_t> stockArchive() {
    return stockBadgeArchive();
}

// A copy of an archive opened from a file would view its original's bytes.
static_assert(!std::is_copy_constructible_v<RarArchive> &&
              std::is_move_constructible_v<RarArchive>);

// Parses the embedded stock archive in memory and checks its layout: 355 entries, which are the 5
// folders compared below plus 350 files. For every file, the recorded size and CRC must match the
// stored bytes.
TEST(RarArchive, ReadsTheStockArchiveLayout) {
    std::string error;
    const auto archive = RarArchive::parse(stockArchive(), error);
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(archive->entries().size(), 355u);

    std::set<std::string> folders, files;
    for (const RarEntry& entry : archive->entries()) {
        (entry.isDirectory ? folders : files).insert(entry.name);
        if (!entry.isDirectory) {
            EXPECT_EQ(entry.size, entry.data.size()) << entry.name;
            EXPECT_EQ(crc32(entry.data), entry.crc) << entry.name;
        }
    }
    EXPECT_EQ(folders, (std::set<std::string>{"class", "class\\VIP_2ND", "class\\VIP_2ND\\12x12",
                                              "class\\VIP_2ND\\17x19", "class\\VIP_2ND\\23x26"}));
    // The 350 files break down as 103 BigClass, 104 class, 104 sclass, 10 LineEff, 6 AllEff, 5
    // named icons and 3 × 6 VIP pictures: 103 + 208 + 10 + 6 + 5 + 18 = 350.
    ASSERT_EQ(files.size(), 350u);

    std::set<std::string> expected;
    for (int r = 1; r <= 103; ++r)
        expected.insert("class\\BigClass_" + std::to_string(r) + ".tga");
    // Unlike the BigClass pictures, the class_ and sclass_ sets start at rank 0, so each holds 104
    // names.
    for (int r = 0; r <= 103; ++r) {
        expected.insert("class\\class_" + std::to_string(r) + ".tga");
        expected.insert("class\\sclass_" + std::to_string(r) + ".tga");
    }
    for (int i = 0; i <= 9; ++i)
        expected.insert("class\\class_LineEff_Ani" + std::to_string(i) + ".tga");
    for (int i = 0; i <= 5; ++i)
        expected.insert("class\\class_AllEff_Ani" + std::to_string(i) + ".tga");
    for (const char* name : {"GreenCommunityUserBig", "GreenCommunityUserSmall", "PayUserIconBig",
                             "PayUserIconSmall", "Reject"})
        expected.insert(std::string("class\\") + name + ".tga");
    for (const char* size : {"12x12", "17x19", "23x26"})
        for (int v = 1; v <= 6; ++v)
            expected.insert(std::string("class\\VIP_2ND\\") + size + "\\VIP" + std::to_string(v) +
                            ".tga");
    EXPECT_EQ(files, expected);

    // The big badges are 100 x 100 24-bit TGA files with the 2.0 footer, a different
    // picture for every rank.
    std::set<std::string> distinct;
    for (int r = 1; r <= 103; ++r) {
        const RarEntry* big = archive->find("class\\BigClass_" + std::to_string(r) + ".tga");
        ASSERT_NE(big, nullptr);
        // 30044 is the 18-byte header, plus 100 × 100 pixels × 3 bytes, plus the 26-byte footer:
        // 18 + 30000 + 26.
        ASSERT_EQ(big->data.size(), 30044u);
        EXPECT_EQ(big->data[2], 2);   // uncompressed true colour
        EXPECT_EQ(big->data[16], 24); // bits per pixel
        // The footer's last 18 bytes are the signature and a terminating NUL. The range stops one
        // byte short of the end so that the NUL is left out of the comparison.
        EXPECT_EQ(std::string(big->data.end() - 18, big->data.end() - 1), "TRUEVISION-XFILE.");
        distinct.insert(std::string(big->data.begin(), big->data.end()));
    }
    // All 103 byte strings are distinct, so no rank reuses another rank's picture.
    EXPECT_EQ(distinct.size(), 103u);
}

// 0xCBF43926 is the well-known check value for "123456789". The second call shows that passing an
// earlier CRC as the second argument continues over more bytes, giving the same result as one
// pass. Empty input with no seed yields 0.
TEST(RarArchive, ComputesTheStandardCrc32) {
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(bytesOf("6789"), crc32(bytesOf("12345"))), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
}

// Every case must make parse fail with an error containing the given substring. The damaged cases
// are made by flipping bits in a copy of a small valid archive holding one folder and one file.
TEST(RarArchive, RejectsDamagedAndUnsupportedArchives) {
    ArchiveWriter good;
    good.add({.name = "a", .directory = true}).file("a\\b.txt", "hello world");
    const Bytes valid = good.finish();
    std::string error;
    ASSERT_TRUE(RarArchive::parse(valid, error)) << error;

    // The first file header begins after the 7-byte marker block and the 13-byte main archive
    // header.
    const size_t fileHeader = 7 + 13;
    // Returns a copy of the valid archive with the bits in mask flipped at offset at. The original
    // stays intact for the later cases.
    auto changed = [&](size_t at, std::uint8_t mask) {
        Bytes b = valid;
        b[at] ^= mask;
        return b;
    };
    // Builds a one-entry archive, so each flag or method can be refused on its own.
    auto withEntry = [](const ArchiveEntry& e) { return ArchiveWriter().add(e).finish(); };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"not a RAR archive", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0}, "not a RAR"},
        {"empty", Bytes{}, "not a RAR"},
        {"RAR 5", Bytes{'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00, 0, 0, 0, 0}, "RAR 5"},
        {"header checksum", changed(fileHeader + 3, 0x01), "checksum"},
        {"a byte of a name", changed(fileHeader + 7 + 25, 0x01), "checksum"},
        {"file data", changed(valid.size() - 7 - 3, 0x20), "damaged"},
        {"no end block", Bytes(valid.begin(), valid.end() - 7), "no end block"},
        {"marker only", Bytes(valid.begin(), valid.begin() + 7), "no end block"},
        {"compressed", withEntry({.name = "x.txt", .data = "data", .method = 0x33}), "compressed"},
        {"encrypted", withEntry({.name = "x.txt", .data = "data", .flags = 0x04}), "encrypted"},
        {"split, continued", withEntry({.name = "x.txt", .data = "data", .flags = 0x01}), "split"},
        {"split, continues", withEntry({.name = "x.txt", .data = "data", .flags = 0x02}), "split"},
        {"solid", withEntry({.name = "x.txt", .data = "data", .flags = 0x10}), "solid"},
        {"high pack size", withEntry({.name = "x", .data = "d", .flags = 0x100, .highPackSize = 1}),
         "truncated"},
        {"encrypted headers", ArchiveWriter(0x80).file("x", "d").finish(), "encrypted"},
    };
    // Clearing error first makes each substring match come from this case's message alone. Without
    // it, text left over from an earlier case could satisfy the check.
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(RarArchive::parse(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }

    // Cut anywhere, the archive is refused rather than read in part.
    for (size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(RarArchive::parse(std::span(valid).first(length), error)) << length;
}

// Covers the file-header variants: a Unicode-flagged name in packed form and in UTF-8, a
// large-file entry with salt and extended time, Unix host attributes, and directories marked by
// attributes or by the directory flag. Each must yield the expected name, kind and data.
TEST(RarArchive, ReadsTheHeaderFieldsRar4Writes) {
    // 源\游戏 温湡湢.tga packed against the 8-bit name "?\?? ?AB.tga" with every opcode:
    // byte with the high byte 6E, byte alone, full unit, run with a correction of 0x20 and
    // a plain run.
    const std::string plain = "?\\?? ?AB.tga";
    const Bytes packed = {0x6E, 0x46, 0x90, 0x5C, 0x38, 0x0F, 0x62,
                          0x1F, 0x20, 0x29, 0x80, 0x20, 0x02};
    // With flag 0x200, the name field is the 8-bit name, a NUL byte, and then the packed Unicode
    // data that the reader must expand.
    const std::string packedName = plain + '\0' + std::string(packed.begin(), packed.end());
    const std::string packedExpected = toUtf8(std::wstring{
        0x6E90, L'\\', 0x6E38, 0x620F, L' ', 0x6E29, 0x6E61, 0x6E62, L'.', L't', L'g', L'a'});
    // This name has no NUL byte, so under flag 0x200 it must be taken as UTF-8 unchanged.
    const std::string utf8Name = "游戏 CF\\徽章.tga";

    // Salt, then an extended time: its flags and the bytes they announce.
    const Bytes saltAndTime = {1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0xF0, 0x11, 0x22, 0x33};
    ArchiveWriter writer;
    // 0x200 marks a Unicode name. On big.bin, 0x100 adds the high size fields, 0x400 the 8-byte
    // salt and 0x1000 the extended time. The reader has to skip the salt and time bytes that
    // follow the name to reach the data.
    writer.add({.name = packedName, .data = "packed", .flags = 0x200})
        .add({.name = utf8Name, .data = "utf-8", .flags = 0x200})
        .add({.name = "big.bin",
              .data = "high",
              .flags = 0x100 | 0x400 | 0x1000,
              .afterName = saltAndTime})
        .add({.name = "unix/sub/file", .data = "mode 0664", .host = 3, .attributes = 0x81B4})
        .add({.name = "unixdir", .host = 3, .attributes = 0x41ED})
        .add({.name = "attrdir", .attributes = 0x10})
        .add({.name = "flagdir", .directory = true, .attributes = 0});
    const Bytes bytes = writer.finish();
    std::string error;
    const auto archive = RarArchive::parse(bytes, error);
    ASSERT_TRUE(archive) << error;

    struct Expected {
        std::string name;
        bool isDirectory;
        std::string data;
    } expected[] = {
        {packedExpected, false, "packed"},
        {utf8Name, false, "utf-8"},
        {"big.bin", false, "high"},
        {"unix\\sub\\file", false, "mode 0664"},
        {"unixdir", true, ""},
        {"attrdir", true, ""},
        {"flagdir", true, ""},
    };
    // Entries must come back in archive order, hence the comparison by index.
    ASSERT_EQ(archive->entries().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RarEntry& entry = archive->entries()[i];
        EXPECT_EQ(entry.name, expected[i].name) << i;
        EXPECT_EQ(entry.isDirectory, expected[i].isDirectory) << entry.name;
        EXPECT_EQ(std::string(entry.data.begin(), entry.data.end()), expected[i].data)
            << entry.name;
        // Directories report size 0 and carry no data.
        EXPECT_EQ(entry.size, expected[i].data.size()) << entry.name;
    }
}

// The accepted names stay relative and plain. The refused ones climb out of the folder, are rooted
// or carry a drive, name a stream, or have an empty, "." or ".." part. Others end in a dot or
// space, use a reserved device name with or without an extension, or contain control or wildcard
// characters. "console" passes because only the exact device names are refused.
TEST(RarArchive, RefusesEntriesThatWouldLandOutsideTheFolder) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"class\\a.tga", true},
        {"a", true},
        {"游戏\\徽章.tga", true},
        {"...a", true},
        {"..\\evil.txt", false},
        {"a\\..\\..\\b", false},
        {"\\root.txt", false},
        {"C:\\x.txt", false},
        {"C:x.txt", false},
        {"a.txt:stream", false},
        {"a\\\\b", false},
        {"a/../b", false},
        {"", false},
        {".", false},
        {"a\\.\\b", false},
        {"...", false},
        {"a. ", false},
        {"b\\a.", false},
        {"NUL", false},
        {"con.txt", false},
        {"a\\COM1.tga", false},
        {"LPT9", false},
        {"console", true},
        {"a\x01"
         "b",
         false},
        {"a?b", false},
        {"a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeEntryName(c.name), c.safe) << c.name;

    // Each archive puts a harmless file before a bad one, to show that names are checked before
    // anything is written.
    for (const char* bad : {"..\\escaped.txt", "C:\\escaped.txt"}) {
        TempFolder outer;
        const std::wstring inside = outer / L"inside";
        const Bytes bytes = ArchiveWriter().file("fine.txt", "ok").file(bad, "bad").finish();
        std::string error;
        const auto archive = RarArchive::parse(bytes, error);
        ASSERT_TRUE(archive) << error;
        // extractTo reports failure as a non-empty message and success as an empty string.
        EXPECT_NE(archive->extractTo(inside, true), "") << bad;
        // Nothing at all was written, not even the harmless entry.
        EXPECT_FALSE(exists(outer / L"escaped.txt")) << bad;
        EXPECT_FALSE(exists(inside + L"\\fine.txt")) << bad;
    }
}

// Extracts the stock archive under a folder with Chinese characters and blanks. Each file must
// match its entry byte for byte, and the folder entries must exist as directories.
TEST(RarArchive, ExtractsEveryFileByteForByteUnderAChinesePathWithBlanks) {
    TempFolder folder(L"游戏 CF\\rez\\UI");
    std::string error;
    const auto archive = RarArchive::parse(stockArchive(), error);
    ASSERT_TRUE(archive) << error;
    // The trailing backslash on the destination must still produce the same layout.
    ASSERT_EQ(archive->extractTo(folder.path() + L"\\", true), "");

    // snapshot keys files by their path relative to the folder, in the same backslash form as the
    // entry names, which is why toWide(entry.name) can look them up.
    const auto files = snapshot(folder.path());
    ASSERT_EQ(files.size(), 350u);
    for (const RarEntry& entry : archive->entries()) {
        if (!entry.isDirectory) {
            EXPECT_EQ(files.at(toWide(entry.name)),
                      std::string(entry.data.begin(), entry.data.end()))
                << entry.name;
        }
    }
    const DWORD attributes = ::GetFileAttributesW((folder / L"class\\VIP_2ND\\12x12").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// Opens an archive from a file, moves it out of its scope, then overwrites the file. The moved
// archive's entries must still hold correct bytes, so they cannot depend on the file or on the
// moved-from object.
TEST(RarArchive, OpensAFileAndKeepsItsBytes) {
    TempFolder folder(L"游戏 CF");
    const std::wstring path = folder / L"徽章 stock.rar";
    const auto stock = stockArchive();
    writeFile(path, Bytes(stock.begin(), stock.end()));

    std::string error;
    std::optional<RarArchive> moved;
    {
        auto opened = RarArchive::open(path, error);
        ASSERT_TRUE(opened) << error;
        moved = std::move(opened);
    }
    // Replacing the file's contents here would corrupt the entry if its data were still read from
    // disk.
    writeFile(path, std::string("overwritten"));
    const RarEntry* reject = moved->find("class\\Reject.tga");
    ASSERT_NE(reject, nullptr);
    // A matching CRC shows the entry's data are intact after both the move and the overwrite.
    EXPECT_EQ(crc32(reject->data), reject->crc);

    // A path that cannot be read fails with a "cannot read" message.
    EXPECT_FALSE(RarArchive::open(folder / L"missing.rar", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// With overwrite off, an existing file keeps its contents while missing files are still written.
// With overwrite on, even a read-only file is replaced.
TEST(RarArchive, KeepsExistingFilesWithoutOverwrite) {
    TempFolder folder;
    const Bytes bytes = ArchiveWriter()
                            .file("a.txt", "from archive")
                            .file("sub\\b.txt", "from archive too")
                            .finish();
    std::string error;
    const auto archive = RarArchive::parse(bytes, error);
    ASSERT_TRUE(archive);
    writeFile(folder / L"a.txt", std::string("mine"));

    // Skipping an existing file is not an error, so the result is still empty.
    ASSERT_EQ(archive->extractTo(folder.path(), false), "");
    EXPECT_EQ(readFile(folder / L"a.txt"), "mine");
    EXPECT_EQ(readFile(folder / L"sub\\b.txt"), "from archive too");

    // Overwriting replaces read-only files as well.
    ::SetFileAttributesW((folder / L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(archive->extractTo(folder.path(), true), "");
    EXPECT_EQ(readFile(folder / L"a.txt"), "from archive");
}

// A plain file named "sub" blocks both a file inside "sub" and a folder "sub". Each failure
// message names the path it could not create.
TEST(RarArchive, ReportsWhatItCannotWrite) {
    TempFolder folder;
    writeFile(folder / L"sub", std::string("a file where a folder belongs"));
    std::string error;
    const Bytes files = ArchiveWriter().file("sub\\b.txt", "x").finish();
    const Bytes folders = ArchiveWriter().add({.name = "sub", .directory = true}).finish();
    for (const Bytes* bytes : {&files, &folders}) {
        const auto archive = RarArchive::parse(*bytes, error);
        ASSERT_TRUE(archive) << error;
        EXPECT_NE(archive->extractTo(folder.path(), true).find("sub"), std::string::npos);
    }
    const auto archive = RarArchive::parse(files, error);
    // An empty destination is refused with this exact message.
    EXPECT_EQ(archive->extractTo(L"", true), "no destination folder");
}

// Runs the command and waits with no time limit for it to exit, returning its exit code.
DWORD runAndWait(std::wstring commandLine) {
    return runProgram(std::move(commandLine), INFINITE);
}

// Wraps the path in quotes, so paths with blanks stay one argument.
std::wstring quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

class StandinArchiver : public ::testing::Test {
  protected:
    // Deleting the log first means the calls read back in a test come only from that test's runs.
    void SetUp() override {
        ::DeleteFileW(standinArchiverLogPath().c_str());
        const auto stock = stockArchive();
        writeFile(archive_, Bytes(stock.begin(), stock.end()));
    }
    // Clearing the variable keeps one test's forced exit code from reaching the next test's runs.
    void TearDown() override { ::SetEnvironmentVariableW(L"STANDIN_ARCHIVER_EXIT_CODE", nullptr); }

    // work_ is declared before archive_ because archive_ is built from work_'s path, and members
    // are initialised in declaration order.
    TempFolder work_{L"游戏 CF"};
    const std::wstring exe_ = quoted(standinArchiverPath());
    const std::wstring archive_ = work_ / L"stock badges.rar";
};

// In Windows command-line parsing, the two backslashes before the closing quote become one literal
// backslash, and the quote then ends the argument. So the destination arrives as ...\rez\UI\, as
// the last expected argument shows.
TEST_F(StandinArchiver, ExtractsIntoAQuotedFolderAndRecordsItsCommandLine) {
    // The destination as the program quotes it: the trailing backslash doubled, so that it
    // does not escape the closing quote.
    const std::wstring line = exe_ + L" x -iext -ow -er -o+ " + quoted(archive_) + L" \"" +
                              work_.path() + L"\\rez\\UI\\\\\"";
    EXPECT_EQ(runAndWait(line), 0u);

    EXPECT_EQ(snapshot(work_ / L"rez\\UI").size(), 350u);
    const auto calls = readArchiverCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].exitCode, 0);
    // The count of 355 includes the 5 folders as well as the 350 files.
    EXPECT_EQ(calls[0].outcome, "extracted 355 entries");
    EXPECT_EQ(calls[0].commandLine, toUtf8(line));
    EXPECT_EQ(
        calls[0].arguments,
        (std::vector<std::string>{toUtf8(standinArchiverPath()), "x", "-iext", "-ow", "-er", "-o+",
                                  toUtf8(archive_), toUtf8(work_.path()) + "\\rez\\UI\\"}));
}

// With -o-, an existing file is left alone while the rest is still extracted. A password switch
// after the two paths is accepted.
TEST_F(StandinArchiver, KeepsExistingFilesWithOMinusAndTakesAPasswordAfterThePaths) {
    const std::wstring ui = work_ / L"rez\\UI";
    makeFolders(ui + L"\\class");
    writeFile(ui + L"\\class\\Reject.tga", std::string("mine"));
    const std::wstring line = exe_ + L" x -iext -ow -er -o- " + quoted(archive_) + L" " +
                              quoted(ui + L"\\\\") + L" \"-pp w\\\"\"";
    // Inside the quotes, \" is a literal quote, so the last argument arrives as -pp w" with its
    // blank kept.
    EXPECT_EQ(runAndWait(line), 0u);

    EXPECT_EQ(readFile(ui + L"\\class\\Reject.tga"), "mine");
    EXPECT_EQ(snapshot(ui).size(), 350u);
    const auto call = lastArchiverCall();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->commandLine, toUtf8(line));
    // Nine arguments: the program, x, four switches, the archive, the folder and the password.
    ASSERT_EQ(call->arguments.size(), 9u);
    EXPECT_EQ(call->arguments[8], "-pp w\"");
}

// As the cases show, exit code 2 means an archive that is damaged, missing or unsafe, and 3 means
// a destination that cannot be written. Code 1 means a usage error: an unknown command or switch,
// or too few or too many arguments.
TEST_F(StandinArchiver, ReportsFailuresThroughItsExitCode) {
    // The explicit length of 14 keeps the whole string: the 7-byte marker followed by "garbage".
    // Without it, the std::string constructor would stop at the embedded NUL.
    writeFile(work_ / L"broken.rar", std::string("Rar!\x1a\x07\x00garbage", 14));
    writeFile(work_ / L"escape.rar", ArchiveWriter().file("..\\escaped.txt", "x").finish());
    writeFile(work_ / L"a file", std::string("in the way"));
    const std::wstring broken = quoted(work_ / L"broken.rar");
    const std::wstring out = quoted(work_ / L"out");
    struct Case {
        std::wstring arguments;
        DWORD exitCode;
    } cases[] = {
        {L"x -o+ " + broken + L" " + out, 2},
        {L"x " + quoted(work_ / L"missing.rar") + L" " + out, 2},
        {L"x " + quoted(work_ / L"escape.rar") + L" " + out, 2},
        {L"x " + quoted(archive_) + L" " + quoted(work_ / L"a file\\sub"), 3},
        {L"e " + quoted(archive_) + L" " + out, 1},
        {L"", 1},
        {L"x " + quoted(archive_), 1},
        {L"x " + quoted(archive_) + L" " + out + L" extra", 1},
        {L"x -y " + quoted(archive_) + L" " + out, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runAndWait(exe_ + L" " + c.arguments), c.exitCode) << toUtf8(c.arguments);
        const auto call = lastArchiverCall();
        ASSERT_TRUE(call);
        // Every run, failed or not, must leave a log record holding the same exit code.
        EXPECT_EQ(call->exitCode, static_cast<int>(c.exitCode)) << call->outcome;
    }
    // The archive with an escaping name wrote nothing outside the destination.
    EXPECT_FALSE(exists(work_ / L"escaped.txt"));
    // Exactly one record per run, so a failing run adds no extra records.
    EXPECT_EQ(readArchiverCalls().size(), std::size(cases));
}

// A numeric value in STANDIN_ARCHIVER_EXIT_CODE makes the archiver return that code without
// extracting. It still logs the call with its full command line and all 8 arguments.
TEST_F(StandinArchiver, ReturnsTheExitCodeItIsToldToWithoutExtracting) {
    const std::wstring line =
        exe_ + L" x -iext -ow -er -o+ " + quoted(archive_) + L" " + quoted(work_ / L"rez\\UI\\\\");
    ::SetEnvironmentVariableW(L"STANDIN_ARCHIVER_EXIT_CODE", L"7");
    EXPECT_EQ(runAndWait(line), 7u);
    EXPECT_FALSE(exists(work_ / L"rez"));
    const auto call = lastArchiverCall();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->exitCode, 7);
    EXPECT_EQ(call->commandLine, toUtf8(line));
    EXPECT_EQ(call->arguments.size(), 8u);

    // Not a number: ignored, the archiver extracts as usual.
    ::SetEnvironmentVariableW(L"STANDIN_ARCHIVER_EXIT_CODE", L"soon");
    // A value that is not a number is ignored, so the same line extracts all 350 files and exits
    // with 0.
    EXPECT_EQ(runAndWait(line), 0u);
    EXPECT_EQ(snapshot(work_ / L"rez\\UI").size(), 350u);
}

} // namespace
