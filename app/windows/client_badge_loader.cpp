#include "app/windows/client_badge_loader.h"

namespace yunti {

ClientBadgeLoader::ClientBadgeLoader(ClientBadges badges, HWND window, std::vector<int> sizes)
    : rankCount_(static_cast<int>(sizes.size())) {
    thread_ = std::jthread([this, window, sizes = std::move(sizes),
                            source = std::move(badges)](std::stop_token stop) mutable {
        run(stop, std::move(source), window, std::move(sizes));
    });
}

ClientBadgeLoader::~ClientBadgeLoader() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void ClientBadgeLoader::run(std::stop_token stop, ClientBadges badges, HWND window,
                            std::vector<int> sizes) {
    // The window's own thread comes first: painting and input are never slowed by decoding.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (int rank = 1; rank <= rankCount_ && !stop.stop_requested(); ++rank) {
        std::optional<RgbaImage> image;
        try {
            image = badges.badge(rank, sizes[static_cast<std::size_t>(rank) - 1]);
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
    auto picture = std::make_unique<skinui::SkinImage>();
    if (!picture->createFromRgba(image.width, image.height, image.pixels))
        return nullptr;
    return skinui::ScaledPicture::ofImage(std::move(picture));
}

} // namespace yunti
