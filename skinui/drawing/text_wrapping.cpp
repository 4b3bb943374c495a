#include "skinui/drawing/text_wrapping.h"

#include <algorithm>
#include <vector>

namespace skinui {

namespace {

bool isHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Characters a line may end before or after without a blank: the CJK ideographs, kana,
// Hangul, the full-width forms and the CJK punctuation, and anything outside the basic
// plane (a surrogate pair: the ideographs of the supplementary planes).
bool isWide(wchar_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDFFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Punctuation that closes what comes before it: never the first character of a line.
bool closes(wchar_t c) {
    constexpr std::wstring_view closing = L",.;:!?)]}%"
                                          L"\x3001\x3002"                         // 、。
                                          L"\xFF0C\xFF0E\xFF1A\xFF1B\xFF01\xFF1F" // ，．：；！？
                                          L"\xFF09\xFF3D\xFF5D\xFF05"             // ）］｝％
                                          L"\x300B\x300D\x300F\x3011\x3015\x3009" // 》」』】〕〉
                                          L"\x201D\x2019\x2026\x00B7";            // ”’…·
    return closing.find(c) != std::wstring_view::npos;
}

// Punctuation that opens what comes after it: never the last character of a line.
bool opens(wchar_t c) {
    constexpr std::wstring_view opening = L"([{"
                                          L"\xFF08\xFF3B\xFF5B"                   // （［｛
                                          L"\x300A\x300C\x300E\x3010\x3014\x3008" // 《「『【〔〈
                                          L"\x201C\x2018";                        // “‘
    return opening.find(c) != std::wstring_view::npos;
}

// Whether a line may end before line[i] (0 < i < size), by the rules at the top of the
// header.
bool mayBreakBefore(std::wstring_view line, size_t i) {
    const wchar_t before = line[i - 1], after = line[i];
    if (isLowSurrogate(after) || after == L' ' || after == L'\\' || after == L'/' ||
        closes(after) || opens(before))
        return false;
    return before == L' ' || before == L'\\' || before == L'/' || isWide(before) || isWide(after);
}

// Whether a line ending before line[i] ends at a word's or a folder's end.
bool endsAWord(std::wstring_view line, size_t i) {
    const wchar_t before = line[i - 1];
    return before == L' ' || before == L'\\' || before == L'/';
}

size_t nextCharacter(std::wstring_view line, size_t i) {
    return i +
           (isHighSurrogate(line[i]) && i + 1 < line.size() && isLowSurrogate(line[i + 1]) ? 2 : 1);
}

std::wstring_view withoutTrailingBlanks(std::wstring_view line) {
    const size_t end = line.find_last_not_of(L' ');
    return end == std::wstring_view::npos ? std::wstring_view{} : line.substr(0, end + 1);
}

// The largest of `ends` (ascending positions in `line`) at which the line up to it fits;
// 0 when none does. The width grows with the position, so a binary search finds it.
size_t lastFitting(std::wstring_view line, const std::vector<size_t>& ends, double maxWidth,
                   const LineWidth& widthOf) {
    size_t low = 0, high = ends.size(); // ends[0, low) fit, ends[high, ...) do not
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (widthOf(withoutTrailingBlanks(line.substr(0, ends[middle]))) <= maxWidth)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? 0 : ends[low - 1];
}

// Appends one paragraph (a line of the text without its own breaks), broken into lines.
void wrapParagraph(std::wstring_view paragraph, double maxWidth, const LineWidth& widthOf,
                   std::wstring& out) {
    bool first = true;
    while (first || !paragraph.empty()) {
        if (!first)
            out += L'\n';
        first = false;
        if (widthOf(withoutTrailingBlanks(paragraph)) <= maxWidth) {
            out += paragraph;
            return;
        }
        std::vector<size_t> breaks, characters;
        for (size_t i = 1; i < paragraph.size(); ++i)
            if (mayBreakBefore(paragraph, i))
                breaks.push_back(i);
        size_t end = lastFitting(paragraph, breaks, maxWidth, widthOf);
        if (end != 0 && !endsAWord(paragraph, end)) {
            auto wordEnd = std::find_if(
                std::make_reverse_iterator(std::upper_bound(breaks.begin(), breaks.end(), end)),
                breaks.rend(), [&](size_t i) { return endsAWord(paragraph, i); });
            if (wordEnd != breaks.rend() &&
                widthOf(withoutTrailingBlanks(paragraph.substr(0, *wordEnd))) >= maxWidth * 2 / 3)
                end = *wordEnd;
        }
        if (end == 0) {
            // No break fits: as many characters as fit, at least one.
            for (size_t i = nextCharacter(paragraph, 0); i < paragraph.size();
                 i = nextCharacter(paragraph, i))
                characters.push_back(i);
            end = lastFitting(paragraph, characters, maxWidth, widthOf);
            if (end == 0)
                end = nextCharacter(paragraph, 0);
        }
        out += withoutTrailingBlanks(paragraph.substr(0, end));
        paragraph.remove_prefix(end);
        paragraph.remove_prefix(std::min(paragraph.find_first_not_of(L' '), paragraph.size()));
    }
}

} // namespace

std::wstring wrapText(std::wstring_view text, double maxWidth, const LineWidth& widthOf) {
    if (maxWidth <= 0 || !widthOf)
        return std::wstring(text);
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        wrapParagraph(text.substr(start, end == std::wstring_view::npos ? text.npos : end - start),
                      maxWidth, widthOf, out);
        if (end == std::wstring_view::npos)
            return out;
        out += L'\n';
        start = end + 1;
    }
}

} // namespace skinui
