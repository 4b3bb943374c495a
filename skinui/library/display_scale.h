#pragma once
// DisplayScale: a window's DPI, and the one rule that turns the library's geometry, written
// in pixels at 96 DPI (100 %), into the pixels of that DPI.
//
// The rule: every place or size of the 96-DPI layout is multiplied by dpi / 96 and rounded
// half up, px(v) = floor(v * dpi / 96 + 0.5). A box is scaled by its edges, not by its size:
// it spans [px(x), px(x + width)), measured from the edge it hangs from (a window's left and
// top edges, or its right and bottom ones for what is laid out from there), so two boxes
// that meet at 96 DPI meet at every scale and no seam opens between them, and a text box
// inside a box keeps all the room its text needs. A box that shows a picture of a fixed size
// (a caption button, a badge box) is px(size) wide and high instead, hung from its anchoring
// edge, so that the picture drawn for the scale fits it exactly. Lines the layout draws one
// pixel wide are line() pixels wide, px(1) and never less than one, and lines that lie side
// by side stay side by side. Fonts are px(size) pixels high, the size their boxes grow by, so
// a text that fits its box at 96 DPI fits it at every scale. At 96 DPI px(v) is v for every
// whole v: nothing changes at 100 %.

#include "skinui/library/rect_f.h"

#include <cmath>

namespace skinui {

// The DPI the library's geometry is written for.
constexpr int BaseDpi = 96;

class DisplayScale final {
  public:
    constexpr DisplayScale() = default;
    // A DPI below 1 (the system did not say) counts as 96.
    constexpr explicit DisplayScale(int dpi) : dpi_(dpi > 0 ? dpi : BaseDpi) {}

    constexpr int dpi() const { return dpi_; }
    // True at 96 DPI, where every value stays as the layout gives it.
    constexpr bool unscaled() const { return dpi_ == BaseDpi; }
    constexpr double factor() const { return static_cast<double>(dpi_) / BaseDpi; }
    // The scale in percent (100, 125, 150, ...), rounded half up.
    constexpr int percent() const { return (dpi_ * 100 + BaseDpi / 2) / BaseDpi; }

    // An edge or a size of the 96-DPI layout in this scale's pixels, rounded half up.
    int px(double logical) const { return static_cast<int>(std::floor(exact(logical) + 0.5)); }
    // The same without rounding, for what is not drawn on whole pixels (gradients, arcs).
    constexpr double exact(double logical) const { return logical * dpi_ / BaseDpi; }
    float exactf(double logical) const { return static_cast<float>(exact(logical)); }
    // The width of a line the layout draws `logical` pixels wide: px(logical), at least 1.
    int line(double logical = 1) const {
        const int width = px(logical);
        return width < 1 ? 1 : width;
    }
    // A box of the layout by its edges: [px(x), px(x + width)) and likewise down.
    RectF rect(const RectF& logical) const;

    // A physical value in 96-DPI units, not rounded.
    constexpr double toLogical(double physical) const { return physical * BaseDpi / dpi_; }
    // A physical size in 96-DPI units: the whole value it came from when px() of a whole
    // value gives it (a window made px(418) wide is 418 wide), else the exact quotient.
    double logicalSize(int physical) const;
    // A physical box in 96-DPI units, not rounded.
    RectF toLogical(const RectF& physical) const;

    friend constexpr bool operator==(DisplayScale, DisplayScale) = default;

  private:
    int dpi_ = BaseDpi;
};

} // namespace skinui
