// The rank picker's opening: a fresh yunti.exe per run, the present-rank badge clicked, the
// time until the picker's window shows on the screen; once with an empty folder field (the
// program's own badges), once with a client folder whose badges are squares of one colour,
// where it also waits for the client's last badge (rank 103, decoded last) to appear.

#include "picker_bench.h"

#include "support/temp_folder.h"
#include "support/tga_files.h"
#include "support/waiting.h"
#include "support/window_search.h"

#include "bench_process.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kRuns = 9;
constexpr wchar_t kMainCaption[] = L"云梯助手 v8.0";
constexpr wchar_t kPickerCaption[] = L"CF军衔等级列表";
constexpr COLORREF kClientBadge = RGB(0x20, 0xC0, 0x40);
constexpr POINT kPresentBadge{144, 92};
constexpr POINT kFolderField{25, 52};
constexpr POINT kLastBadgeCentre{80 + 15, 373 + 15}; // rank 103 in the picker


COLORREF screenPixel(HWND window, POINT at) {
    RECT r{};
    ::GetWindowRect(window, &r);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, r.left + at.x, r.top + at.y);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

bool sameColour(COLORREF a, COLORREF b, int tolerance = 2) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// True once the picker's white background is on the screen (above the first row of badges
// and beside the hint); the skin draws its white not quite opaque.
bool painted(HWND picker) {
    return sameColour(screenPixel(picker, POINT{180, 10}), RGB(255, 255, 255), 8) &&
           sameColour(screenPixel(picker, POINT{350, 410}), RGB(255, 255, 255), 8);
}

// Polls `done` every millisecond for up to `timeoutMs`; the milliseconds since `start` when
// it held.
template <typename Done> std::optional<double> timeUntil(double start, int timeoutMs, Done done) {
    while (bench::nowMs() - start < timeoutMs) {
        if (done())
            return bench::nowMs() - start;
        ::Sleep(1);
    }
    return std::nullopt;
}

struct Opening {
    double firstPaint;
    std::optional<double> clientBadges; // until the last client badge shows
};

// One run: start the program, fill the folder field, click the badge, watch the screen.
std::optional<Opening> openPicker(const std::wstring& program, const std::wstring& clientDir) {
    bench::Process process(program);
    HWND main = nullptr;
    if (!process.started() || !waitUntil(
                                  [&] {
                                      main = findTopLevel(process.id(), kMainCaption);
                                      return main && ::IsWindowVisible(main);
                                  },
                                  20000))
        return std::nullopt;
    if (!clientDir.empty())
        ::SendMessageW(childAt(main, kFolderField.x, kFolderField.y), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(clientDir.c_str()));
    ::Sleep(300); // the main window's own start-up settles

    const HWND badge = childAt(main, kPresentBadge.x, kPresentBadge.y);
    const double start = bench::nowMs();
    ::PostMessageW(badge, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    ::PostMessageW(badge, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    HWND picker = nullptr;
    const std::optional<double> firstPaint = timeUntil(start, 10000, [&] {
        if (!picker)
            picker = findTopLevel(process.id(), kPickerCaption);
        // Reading the screen is slow under Wine: only once the window is visible.
        return picker && ::IsWindowVisible(picker) && painted(picker);
    });
    if (!firstPaint)
        return std::nullopt;
    Opening opening{*firstPaint, std::nullopt};
    if (!clientDir.empty())
        opening.clientBadges = timeUntil(start, 10000, [&] {
            return sameColour(screenPixel(picker, kLastBadgeCentre), kClientBadge);
        });
    return opening;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printLine(const char* label, const std::vector<double>& times) {
    if (times.empty()) {
        std::printf("  %-44s no measurement\n", label);
        return;
    }
    std::printf("  %-44s %8.1f ms  (%.1f)\n", label, median(times),
                *std::min_element(times.begin(), times.end()));
}

} // namespace

void reportPickerOpening(const std::wstring& program) {
    TempFolder client(L"基准 客户端");
    makeFolders(client / L"rez\\UI\\class");
    writeFile(client / L"QQLogin.exe", std::string("marker"));
    const std::vector<std::uint8_t> badge =
        solidTga(32, 32,
                 0xFF000000u | GetRValue(kClientBadge) << 16 | GetGValue(kClientBadge) << 8 |
                     GetBValue(kClientBadge));
    for (int rank = 1; rank <= 103; ++rank)
        writeFile(client / (L"rez\\UI\\class\\class_" + std::to_wstring(rank) + L".tga"), badge);

    std::vector<double> bundled, withClient, clientShown;
    for (int run = 0; run < 2 * kRuns; ++run) {
        // In turns, so that both see the same machine load, and each first as often as second.
        if ((run % 2 == 0) == (run % 4 < 2)) {
            if (auto opening = openPicker(program, L""))
                bundled.push_back(opening->firstPaint);
        } else if (auto opening = openPicker(program, client.path())) {
            withClient.push_back(opening->firstPaint);
            if (opening->clientBadges)
                clientShown.push_back(*opening->clientBadges);
        }
        ::Sleep(300);
    }
    std::printf("rank picker, click to first paint, median of %d runs (fastest in brackets):\n",
                kRuns);
    printLine("the program's badges (no client folder)", bundled);
    printLine("a client folder: first paint", withClient);
    printLine("a client folder: the client's badges shown", clientShown);
}
