#pragma once
// ScaledPicture: one of the program's pictures, drawn by the resource generator at 100, 150
// and 200 %, and drawn on the screen at any scale without being blown up.
//
// The picture for a scale is the variant drawn for the smallest of those scales that is at
// least as large; a part of it that comes out at exactly the size it must have on the
// screen is copied pixel for pixel, any other size is made from it once with a Mitchell
// filter (in linear light, the colours weighted by their alpha) and kept. GDI+ never
// enlarges a picture, and never draws one at the DPI stored in its file: every draw names
// its destination rectangle.
//
// Parts are named in the 100 % picture's pixels (a cell of a sheet); in a variant they lie
// at px() of those edges at the variant's scale, which is how the generator draws them.

#include "skinui/library/display_scale.h"
#include "skinui/library/rect_f.h"
#include "skinui/skin_image/skin_image.h"

#include <windows.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace skinui {

// The scales the program's pictures are drawn for, in percent.
inline constexpr std::array<int, 3> PictureScales = {100, 150, 200};

// The resource id of the variant of picture `id` drawn for `percent` (100, 150 or 200).
constexpr int scaledResourceId(int id, int percent) {
    return percent >= 200 ? id + 20000 : percent >= 150 ? id + 10000 : id;
}

class ScaledPicture final {
  public:
    ScaledPicture() = default;
    // The picture of resource `id`, its larger variants at scaledResourceId; each is decoded
    // the first time a scale needs it. `base`, when given, is the 100 % picture already
    // decoded elsewhere (the library's caption-button sheet), which is used, not copied.
    explicit ScaledPicture(int id, const SkinImage* base = nullptr);
    // A picture of one size (made elsewhere, for the place it is shown at): every draw of it
    // is a copy when the sizes agree and a reduction or enlargement of it when not.
    static std::shared_ptr<ScaledPicture> ofImage(std::unique_ptr<SkinImage> image);
    ScaledPicture(const ScaledPicture&) = delete;
    ScaledPicture& operator=(const ScaledPicture&) = delete;

    // The variant a scale draws from (decoded now if it was not); null when there is none.
    const SkinImage* variantFor(const DisplayScale& scale) const;
    // The scale of that variant, in percent.
    int variantPercent(const DisplayScale& scale) const;

    // The 100 % picture's size (the base size of a picture of one size).
    SIZE baseSize() const;

    // Draws the part `source` (100 % pixels) into `dest` (the graphics' pixels) for a window
    // at `scale`. False when there is nothing to draw.
    bool draw(Gdiplus::GpGraphics* graphics, const RectF& source, const RectF& dest,
              const DisplayScale& scale) const;
    // The whole picture into `dest`.
    bool draw(Gdiplus::GpGraphics* graphics, const RectF& dest, const DisplayScale& scale) const;

    // Drops every decoded variant and resampled part (the base stays its owner's).
    void release();

  private:
    struct Variant {
        int percent = 0;
        bool decoded = false;
        std::unique_ptr<SkinImage> image;
    };
    struct Part {
        int percent = 0;
        RECT source{};
        SIZE size{};
        std::unique_ptr<SkinImage> image;
    };

    Variant* variantEntry(const DisplayScale& scale) const;
    const SkinImage* resampledPart(const Variant& variant, const RECT& source, SIZE size) const;

    int resourceId_ = 0;
    const SkinImage* base_ = nullptr;
    mutable std::vector<Variant> variants_;
    mutable std::vector<Part> parts_; // the most recently used first
};

// The pixels `source` of `image` resampled to width x height (Mitchell filter, linear light,
// alpha-weighted colours), as a new 32-bit ARGB picture; null when the image cannot be read
// or the sizes are empty.
std::unique_ptr<SkinImage> resampledImage(const SkinImage& image, const RECT& source, int width,
                                          int height);

// Resamples 32-bit pixels with straight alpha in the fourth byte (RGBA or BGRA alike):
// `source` rows of `sourceStride` bytes to a buffer of width x height x 4 bytes. False when
// the sizes are empty.
bool resamplePixels(const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                    std::uint8_t* target, int width, int height);

} // namespace skinui
