#include "app/windows/client_badge_loader.h"

#include <cstring>

namespace yunti {

namespace gdip = Gdiplus::DllExports;

ClientBadgeLoader::ClientBadgeLoader(ClientBadges badges, HWND window, int rankCount, int size)
    : rankCount_(rankCount) {
    thread_ = std::jthread(
        [this, window, size, source = std::move(badges)](std::stop_token stop) mutable {
            run(stop, std::move(source), window, size);
        });
}

ClientBadgeLoader::~ClientBadgeLoader() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void ClientBadgeLoader::run(std::stop_token stop, ClientBadges badges, HWND window, int size) {
    // The window's own thread comes first: painting and input are never slowed by decoding.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (int rank = 1; rank <= rankCount_ && !stop.stop_requested(); ++rank) {
        std::optional<RgbaImage> image;
        try {
            image = badges.badge(rank, size);
        } catch (...) {
            // Whatever failed (the source of kept originals, memory), the rank keeps the
            // program's picture; an exception must not end the thread, and with it the program.
        }
        bool wasEmpty = false;
        {
            const std::lock_guard lock(mutex_);
            wasEmpty = decoded_.empty();
            decoded_.emplace_back(rank, std::move(image));
        }
        // One notice per batch: the window takes everything queued when it gets it. A window
        // that is gone meanwhile just does not get it.
        if (wasEmpty)
            ::PostMessageW(window, kDecodedMessage, 0, 0);
    }
}

std::vector<std::pair<int, std::optional<Picture>>> ClientBadgeLoader::takeDecoded() {
    std::vector<std::pair<int, std::optional<RgbaImage>>> batch;
    {
        const std::lock_guard lock(mutex_);
        batch.swap(decoded_);
    }
    std::vector<std::pair<int, std::optional<Picture>>> pictures;
    pictures.reserve(batch.size());
    for (auto& [rank, image] : batch) {
        std::optional<Picture> picture;
        if (image) {
            if (Picture made = pictureOf(*image))
                picture = std::move(made);
        }
        pictures.emplace_back(rank, std::move(picture));
    }
    taken_ += static_cast<int>(batch.size());
    return pictures;
}

Picture pictureOf(const RgbaImage& image) {
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    auto picture = std::make_shared<skinui::SkinImage>();
    if (!picture->createFromScan0(image.width, image.height) || !picture->handle())
        return nullptr;
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(picture->handle());
    const Gdiplus::GpRect area(0, 0, image.width, image.height);
    Gdiplus::BitmapData data{};
    if (gdip::GdipBitmapLockBits(bitmap, &area, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                                 &data) != Gdiplus::Ok ||
        !data.Scan0)
        return nullptr;
    // GDI+ keeps 32-bit ARGB as blue, green, red, alpha in memory.
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.pixels.data() + std::size_t{4} * image.width * y;
        auto* to =
            static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(data.Stride) * y;
        for (int x = 0; x < image.width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    gdip::GdipBitmapUnlockBits(bitmap, &data);
    return picture;
}

} // namespace yunti
