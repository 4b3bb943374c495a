#pragma once
// The badge pictures of the forms: the 103 rank badges of the pickers and the picture the
// main window's target-rank box shows before a pick, decoded once from the program's
// resources, each at 100, 150 and 200 % (the variant a scale needs, when it first needs it).
// A badge is decoded when a box first draws it (rank 1 at start, for the present-rank box;
// the rest at a picker's first opening), so start-up does not wait for 103 pictures it does
// not show; the placeholder is decoded at once, for the system's scale.

#include "app/windows/picture_box.h"

#include <array>

namespace yunti {

inline constexpr int kRankCount = 103;

class BadgePictures final {
  public:
    // Decodes the placeholder; GDI+ must have been started. A picture that is missing from
    // the resources draws nothing (its boxes then show only the skin behind them).
    BadgePictures();

    // The badge of rank 1..103, decoded on the first call; null for any other number.
    Picture badge(int rank) const;
    const Picture& targetPlaceholder() const { return targetPlaceholder_; }

  private:
    mutable std::array<Picture, kRankCount> badges_; // null until first asked for
    Picture targetPlaceholder_;
};

} // namespace yunti
