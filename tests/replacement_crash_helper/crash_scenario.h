#pragma once
// The replacement the crash tests cut off, shared by the test program and the helper that
// runs it: three badge files in a client folder and a manifest in a store folder, replaced
// in one journaled step. The client's sclass_12.tga does not exist before; the replacement
// creates it.

#include "app/badges/replacement/file_replacement.h"

#include <string>
#include <vector>

namespace crash_scenario {

// Exit codes of the helper: it ran to its end, or cut itself off at a step of this kind.
inline constexpr unsigned kFinished = 0;
inline constexpr unsigned kFailed = 1;
inline constexpr unsigned kCutOffBase = 100; // + the step's kind

inline std::wstring journalPath(const std::wstring& store) {
    return store + L"\\replacement.journal";
}

// Relative to the client folder, and the store's manifest relative to the store.
inline const wchar_t* const kClientFiles[] = {
    L"rez\\UI\\class\\BigClass_12.tga",
    L"rez\\UI\\class\\class_12.tga",
    L"rez\\UI\\class\\sclass_12.tga",
};
inline const wchar_t kManifest[] = L"manifest.txt";

inline std::vector<std::uint8_t> newBytes(const std::wstring& name) {
    std::string text = "new bytes of ";
    for (wchar_t c : name)
        text += static_cast<char>(c);
    text.append(200 + name.size(), '+');
    return {text.begin(), text.end()};
}

inline std::vector<yunti::FileReplacement> files(const std::wstring& client,
                                                 const std::wstring& store) {
    std::vector<yunti::FileReplacement> list;
    for (const wchar_t* name : kClientFiles)
        list.push_back({client + L"\\" + name, newBytes(name)});
    list.push_back({store + L"\\" + kManifest, newBytes(kManifest)});
    return list;
}

} // namespace crash_scenario
