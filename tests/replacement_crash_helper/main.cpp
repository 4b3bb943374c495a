// Runs the crash scenario's replacement, or a recovery of its journal, and ends itself with
// ExitProcess right after the k-th change on disk: what a killed process or a power cut
// leaves behind, with no destructor or roll-back running.
//
//     replacement_crash_helper replace <client folder> <store folder> <k>
//     replacement_crash_helper recover <journal> <k>
//     replacement_crash_helper switch <client folder> <store root> <present> <target> <k>
//     replacement_crash_helper restore <client folder> <store root> <k>
//
// The last two run the rank switch and the restore themselves (switchRank, restoreBadges
// with their backup store under <store root>).
//
// Exit codes (crash_scenario.h): kFinished when it ran to its end before the k-th change,
// kFailed when the replacement or recovery failed, kCutOffBase + the step's kind when it
// cut itself off.

#include "app/badges/rank_files.h"
#include "app/badges/replacement/replacement_recovery.h"
#include "skinui/text_conversion.h"
#include "crash_scenario.h"

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    using namespace yunti;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (!((command == L"replace" && argc == 5) || (command == L"recover" && argc == 4) ||
          (command == L"switch" && argc == 7) || (command == L"restore" && argc == 5)))
        return 2;
    const unsigned long cutOffAt = std::wcstoul(argv[argc - 1], nullptr, 10);
    unsigned long steps = 0;
    const ReplacementStepHook cutOff = [&](const ReplacementStep& step) {
        if (++steps == cutOffAt)
            ::ExitProcess(crash_scenario::kCutOffBase + static_cast<unsigned>(step.kind));
    };

    auto finished = [](const RankOperationOutcome& outcome) {
        return outcome.succeeded() ? crash_scenario::kFinished : crash_scenario::kFailed;
    };
    using skinui::toUtf8;
    if (command == L"switch")
        return finished(switchRank(argv[2], toUtf8(argv[4]), toUtf8(argv[5]), argv[3], cutOff));
    // A restore that meets a client without records answers the stock reset's question yes.
    if (command == L"restore")
        return finished(restoreBadges(
            argv[2], [](const std::string&) { return true; }, argv[3], cutOff));
    if (command == L"recover")
        return recoverInterruptedReplacement(argv[2], cutOff).succeeded()
                   ? crash_scenario::kFinished
                   : crash_scenario::kFailed;
    const auto files = crash_scenario::files(argv[2], argv[3]);
    return replaceFilesTogether(files, {}, crash_scenario::journalPath(argv[3]), cutOff)
               ? crash_scenario::kFailed
               : crash_scenario::kFinished;
}
