#include "app/windows/badge_pictures.h"

#include "resource_ids.h"
#include "skinui/library/library.h"

namespace yunti {

namespace {

Picture decode(int resourceId) {
    auto image = std::make_shared<skinui::SkinImage>();
    image->loadFromPng(skinui::moduleResource(resourceId));
    return image;
}

} // namespace

BadgePictures::BadgePictures() : targetPlaceholder_(decode(IDR_RANK_TARGET)) {}

Picture BadgePictures::badge(int rank) const {
    if (rank < 1 || rank > kRankCount)
        return nullptr;
    Picture& picture = badges_[rank - 1];
    if (!picture)
        picture = decode(IDR_BADGE(rank));
    return picture;
}

} // namespace yunti
