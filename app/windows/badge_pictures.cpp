#include "app/windows/badge_pictures.h"

#include "resource_ids.h"
#include "skinui/library/dpi.h"

namespace yunti {

namespace {

Picture pictureOfResource(int resourceId) {
    return std::make_shared<const skinui::ScaledPicture>(resourceId);
}

} // namespace

BadgePictures::BadgePictures() : targetPlaceholder_(pictureOfResource(IDR_RANK_TARGET)) {
    // Decoded now, for the scale the main window most likely opens at, so that its first
    // paint does not wait for it.
    targetPlaceholder_->variantFor(skinui::DisplayScale(skinui::systemDpi()));
}

Picture BadgePictures::badge(int rank) const {
    if (rank < 1 || rank > kRankCount)
        return nullptr;
    Picture& picture = badges_[rank - 1];
    if (!picture)
        picture = pictureOfResource(IDR_BADGE(rank));
    return picture;
}

} // namespace yunti
