/*
 * Draws a picture from whichever resource variant (100, 150 or 200 %) best fits a window's scale.
 * Each variant is decoded lazily the first time a scale needs it. A part that lands at exactly its
 * variant size is copied one to one; any other size is resampled with stb_image_resize, and the
 * result is kept in a small most-recently-used cache of parts. resampledImage and resamplePixels
 * lock GDI+ bitmaps and pass their BGRA bytes to stb unchanged, since the alpha is the fourth byte
 * in either channel order. release() empties the cache and the lazily decoded variants, so the
 * next draw decodes again.
 */
#include "skinui/skin_image/scaled_picture.h"

#include "skinui/library/library.h"

#include "resource_ids.h"

#include <algorithm>
#include <cstring>

// stb_image_resize's implementation, private to this file (STB_IMAGE_RESIZE_STATIC), like
// the skin library's stb_image.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace skinui {

namespace gdip = Gdiplus::DllExports;

// The offsets in scaledResourceId must match the resource script's step: the 150 % variant is one
// step above the picture's id and the 200 % variant two steps above.
static_assert(scaledResourceId(0, 150) == IDR_SCALED_STEP &&
              scaledResourceId(0, 200) == 2 * IDR_SCALED_STEP);

namespace {

// How many resampled parts a picture keeps: a caption-button sheet at two scales needs
// about forty.
constexpr std::size_t PartCapacity = 48;

// The DPI that is `percent` of BaseDpi, computed in integer arithmetic and therefore truncated.
DisplayScale scaleOfPercent(int percent) {
    return DisplayScale(BaseDpi * percent / 100);
}

// The part `source` (100 % pixels) of the variant drawn at `percent`.
RECT variantPart(const RectF& source, int percent) {
    // Each edge goes through px() on its own, rather than origin plus scaled width, so
    // neighbouring cells of a sheet meet exactly where the generator drew them.
    const DisplayScale scale = scaleOfPercent(percent);
    return RECT{scale.px(source.x), scale.px(source.y), scale.px(double(source.x) + source.width),
                scale.px(double(source.y) + source.height)};
}

// Draws `source` at its own pixel size with its top-left at dest. dest's width and height are
// ignored, so callers pass a source whose size already equals the destination.
bool copyOneToOne(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RECT& source,
                  const RectF& dest) {
    return gdip::GdipDrawImageRectRect(
               graphics, image, dest.x, dest.y, static_cast<float>(source.right - source.left),
               static_cast<float>(source.bottom - source.top), static_cast<float>(source.left),
               static_cast<float>(source.top), static_cast<float>(source.right - source.left),
               static_cast<float>(source.bottom - source.top), Gdiplus::UnitPixel, nullptr, nullptr,
               nullptr) == Gdiplus::Ok;
}

} // namespace

bool resamplePixels(const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                    std::uint8_t* target, int width, int height) {
    // Passing 0 as the output stride makes stb write rows packed at width * 4 bytes.
    if (!source || !target || sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1)
        return false;
    // Four channels, the alpha in the fourth: stb weights the colours by it.
    return stbir_resize_uint8_srgb(source, sourceWidth, sourceHeight, sourceStride, target, width,
                                   height, 0, 4, 3, 0) != 0;
}

std::unique_ptr<SkinImage> resampledImage(const SkinImage& image, const RECT& source, int width,
                                          int height) {
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image.handle());
    const int sourceWidth = source.right - source.left;
    const int sourceHeight = source.bottom - source.top;
    // Pixels of `source` that lie outside the picture stay zero in `from`. For example, source
    // {-2,0,8,4} on a 6-wide picture gives inside {0,0,6,4}, which is copied to column 2 of a
    // 10-pixel-wide buffer.
    if (!bitmap || sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1)
        return nullptr;
    // What of the part lies outside the picture is transparent, as GDI+ draws it.
    const RECT whole{0, 0, image.width(), image.height()};
    RECT inside{};
    std::vector<std::uint8_t> from(static_cast<std::size_t>(sourceWidth) * sourceHeight * 4);
    if (::IntersectRect(&inside, &whole, &source)) {
        const Gdiplus::GpRect area(inside.left, inside.top, inside.right - inside.left,
                                   inside.bottom - inside.top);
        Gdiplus::BitmapData read{};
        // Locking in 32bppARGB yields BGRA bytes, whatever format the bitmap holds.
        if (gdip::GdipBitmapLockBits(bitmap, &area, Gdiplus::ImageLockModeRead,
                                     PixelFormat32bppARGB, &read) != Gdiplus::Ok ||
            !read.Scan0)
            return nullptr;
        for (int y = 0; y < area.Height; ++y)
            std::memcpy(from.data() +
                            (static_cast<std::size_t>(y + inside.top - source.top) * sourceWidth +
                             (inside.left - source.left)) *
                                4,
                        static_cast<const std::uint8_t*>(read.Scan0) +
                            static_cast<std::ptrdiff_t>(read.Stride) * y,
                        static_cast<std::size_t>(area.Width) * 4);
        // The unlock comes before resampling, so the source bitmap is not held while stb runs.
        gdip::GdipBitmapUnlockBits(bitmap, &read);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (!resamplePixels(from.data(), sourceWidth, sourceHeight, sourceWidth * 4, pixels.data(),
                        width, height))
        return nullptr;

    // GDI+ keeps 32-bit ARGB as blue, green, red, alpha in memory: the order just read and
    // written, so the pixels go back as they are.
    auto result = std::make_unique<SkinImage>();
    // The new bitmap starts empty, and its pixels are filled through a write lock.
    if (!result->createFromScan0(width, height))
        return nullptr;
    auto* made = static_cast<Gdiplus::GpBitmap*>(result->handle());
    const Gdiplus::GpRect all(0, 0, width, height);
    Gdiplus::BitmapData write{};
    if (gdip::GdipBitmapLockBits(made, &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                                 &write) != Gdiplus::Ok ||
        !write.Scan0)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(write.Scan0) +
                        static_cast<std::ptrdiff_t>(write.Stride) * y,
                    pixels.data() + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    gdip::GdipBitmapUnlockBits(made, &write);
    return result;
}

// One undecoded entry per PictureScales value, in ascending order; variantEntry's first loop
// depends on that order.
ScaledPicture::ScaledPicture(int id, const SkinImage* base) : resourceId_(id), base_(base) {
    for (int percent : PictureScales)
        variants_.push_back(Variant{percent, false, nullptr});
}

// This picture has no resource id and no base, and its single variant counts as decoded, so
// variantEntry never tries to load anything for it and release() keeps its image.
std::shared_ptr<ScaledPicture> ScaledPicture::ofImage(std::unique_ptr<SkinImage> image) {
    auto picture = std::make_shared<ScaledPicture>();
    picture->variants_.push_back(Variant{100, true, std::move(image)});
    return picture;
}

// Returns the entry the scale draws from, decoding on demand. The member is const but mutates the
// mutable cache.
ScaledPicture::Variant* ScaledPicture::variantEntry(const DisplayScale& scale) const {
    if (variants_.empty())
        return nullptr;
    const auto decode = [this](Variant& variant) {
        if (!variant.decoded) {
            // decoded is set before the attempt, so a resource that fails to load is not tried
            // again until release().
            variant.decoded = true;
            // The 100 % entry of a picture with a base never loads anything; base_ stands in for
            // it.
            if (!(variant.percent == 100 && base_)) {
                variant.image = std::make_unique<SkinImage>();
                if (!variant.image->loadFromPng(
                        moduleResource(scaledResourceId(resourceId_, variant.percent))))
                    variant.image.reset();
            }
        }
        return variant.percent == 100 && base_ ? base_->handle() != nullptr
                                               : variant.image != nullptr;
    };
    // The smallest variant at least as large as the scale; else the largest there is.
    for (Variant& variant : variants_)
        if (variant.percent >= scale.percent() && decode(variant))
            return &variant;
    // Used when no variant is large enough, e.g. a 250 % window gets the 200 % variant, or when
    // the larger variants failed to load. Entries that already failed just return false here.
    for (auto it = variants_.rbegin(); it != variants_.rend(); ++it)
        if (decode(*it))
            return &*it;
    return nullptr;
}

const SkinImage* ScaledPicture::variantFor(const DisplayScale& scale) const {
    const Variant* variant = variantEntry(scale);
    if (!variant)
        return nullptr;
    return variant->percent == 100 && base_ ? base_ : variant->image.get();
}

int ScaledPicture::variantPercent(const DisplayScale& scale) const {
    const Variant* variant = variantEntry(scale);
    return variant ? variant->percent : 0;
}

SIZE ScaledPicture::baseSize() const {
    // variantFor and variantPercent call variantEntry separately with the same scale, so both pick
    // the same entry.
    const SkinImage* base = variantFor(DisplayScale());
    if (!base)
        return SIZE{};
    const int percent = variantPercent(DisplayScale());
    if (percent == 100)
        return SIZE{base->width(), base->height()};
    // A non-100 % variant is converted back to 100 % pixels, rounded to nearest by the +0.5.
    const DisplayScale scale = scaleOfPercent(percent);
    return SIZE{static_cast<LONG>(scale.toLogical(base->width()) + 0.5),
                static_cast<LONG>(scale.toLogical(base->height()) + 0.5)};
}

const SkinImage* ScaledPicture::resampledPart(const Variant& variant, const RECT& source,
                                              SIZE size) const {
    // Cache lookup by variant, source rectangle and target size. A hit is rotated to the front.
    // The SkinImage itself lives on the heap, so its pointer stays valid while the unique_ptr
    // moves.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        if (part.percent == variant.percent && ::EqualRect(&part.source, &source) &&
            part.size.cx == size.cx && part.size.cy == size.cy) {
            std::rotate(parts_.begin(), parts_.begin() + static_cast<std::ptrdiff_t>(i),
                        parts_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return parts_.front().image.get();
        }
    }
    const SkinImage* from = variant.percent == 100 && base_ ? base_ : variant.image.get();
    std::unique_ptr<SkinImage> made =
        from ? resampledImage(*from, source, size.cx, size.cy) : nullptr;
    if (!made)
        return nullptr;
    // When the cache is full, the least recently used part, at the back, is dropped before the new
    // one goes in front. Any pointer previously returned for that part becomes dangling.
    if (parts_.size() == PartCapacity)
        parts_.pop_back();
    parts_.insert(parts_.begin(), Part{variant.percent, source, size, std::move(made)});
    return parts_.front().image.get();
}

bool ScaledPicture::draw(Gdiplus::GpGraphics* graphics, const RectF& source, const RectF& dest,
                         const DisplayScale& scale) const {
    const Variant* variant = graphics ? variantEntry(scale) : nullptr;
    if (!variant)
        return false;
    // Picks the base for the 100 % entry of a picture with a base, otherwise the entry's own
    // decoded image.
    const SkinImage* image = variant->percent == 100 && base_ ? base_ : variant->image.get();
    if (scale.unscaled() && variant->percent == 100) {
        // At 96 DPI the picture is drawn as it always was: the part stretched into dest.
        return gdip::GdipDrawImageRectRect(graphics, image->handle(), dest.x, dest.y, dest.width,
                                           dest.height, source.x, source.y, source.width,
                                           source.height, Gdiplus::UnitPixel, nullptr, nullptr,
                                           nullptr) == Gdiplus::Ok;
    }
    // If px maps 20 to 30 at 150 %, a 20x20 source into a 30x30 dest is a plain copy, while a
    // 25x25 dest makes (or reuses) a 25x25 resampled part.
    const RECT part = variantPart(source, variant->percent);
    // dest is truncated to whole pixels; a destination under one pixel draws nothing.
    const SIZE size{static_cast<LONG>(dest.width), static_cast<LONG>(dest.height)};
    if (size.cx < 1 || size.cy < 1)
        return false;
    if (part.right - part.left == size.cx && part.bottom - part.top == size.cy)
        return copyOneToOne(graphics, image->handle(), part, dest);
    const SkinImage* resampled = resampledPart(*variant, part, size);
    return resampled &&
           copyOneToOne(graphics, resampled->handle(), RECT{0, 0, size.cx, size.cy}, dest);
}

bool ScaledPicture::draw(Gdiplus::GpGraphics* graphics, const RectF& dest,
                         const DisplayScale& scale) const {
    // The whole picture is the rectangle of its 100 % size; that size is then mapped to the
    // variant like any other part.
    const SIZE base = baseSize();
    return draw(graphics, makeRectF(0, 0, static_cast<float>(base.cx), static_cast<float>(base.cy)),
                dest, scale);
}

void ScaledPicture::release() {
    // Cached parts are always dropped, because they can be made again from the variants.
    parts_.clear();
    for (Variant& variant : variants_) {
        // A picture made by ofImage has no resource to reload from, so its only image is kept. The
        // 100 % entry of a picture with a base holds no image, so the base is untouched either
        // way.
        if (resourceId_ != 0) {
            variant.decoded = false;
            variant.image.reset();
        }
    }
}

} // namespace skinui
