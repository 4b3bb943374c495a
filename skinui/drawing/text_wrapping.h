#pragma once
// Breaking a text into lines no wider than a given width, for texts that GDI+ would lay out
// on one long line or break where a reader would not: a message naming a folder. The lines
// are chosen here rather than by GDI+, so they are the same wherever the text is drawn.
//
// Where a line may end:
// - at a line break of the text itself (always kept);
// - after a blank (the blanks at the break are dropped);
// - after a backslash or a slash, so a path breaks between its folders (never before one);
// - between two characters when either is Chinese (or another wide character), except
//   before closing punctuation ("，", "。", "）", "”", ...) and after opening punctuation
//   ("（", "“", ...), which stay with the character they belong to.
// A line ends at its last blank, slash or backslash rather than between two Chinese
// characters further on when that still fills two thirds of the width, so a folder name in
// a path stays whole where it can. A run without any place to end that is wider than the
// width on its own (a long name) is broken after the last character that fits.

#include <functional>
#include <string>
#include <string_view>

namespace skinui {

// The width of one line as it would be drawn, in the caller's units.
using LineWidth = std::function<double(std::wstring_view line)>;

// `text` with line breaks (L'\n') put in so that no line is wider than `maxWidth`; each line
// is filled as far as it goes. A text that fits, or a width of 0 or less, comes back as it
// is. A single character wider than `maxWidth` gets a line of its own.
std::wstring wrapText(std::wstring_view text, double maxWidth, const LineWidth& widthOf);

} // namespace skinui
