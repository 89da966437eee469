/*
 * Loads an asset's picture for a grid item in two steps that chain: a new represented object
 * cancels what runs, clears the item and asks for the quick picture, and its result asks for the
 * sharp one. Layout is the second way in, asking for a new sharp picture once the item outgrows
 * the last. The image manager and the heart live in one process-wide state without a lock, so the
 * static methods that use it belong on one thread, as the views do.
 */
#include <VelloranForPhotos/files/PhotoCollectionViewItem.h>

#include <VelloranForPhotos/files/LayerTransaction.h>

#include <photos/Asset.h>

#include <appkit/View.h>

#include <graphics/Color.h>

#include <algorithm>

namespace velloran {

using foundation::Ref;

namespace {

// favoriteMade tells a heart not looked up yet from one that was looked up and not found; favorite
// is empty in both cases.
struct Shared {
    Ref<photos::CachingImageManager> standard;
    Ref<photos::CachingImageManager> current;
    std::optional<graphics::Image> favorite;
    bool favoriteMade{false};
};

Shared& shared() {
    static auto* state = new Shared();
    return *state;
}

} // namespace

photos::ImageRequestOptions PhotoCollectionViewItem::lowQualityOptions() {
    photos::ImageRequestOptions options;
    options.isSynchronous = false;
    options.isNetworkAccessAllowed = true;
    options.deliveryMode = photos::ImageRequestDeliveryMode::fastFormat;
    options.resizeMode = photos::ImageRequestResizeMode::fast;
    return options;
}

photos::ImageRequestOptions PhotoCollectionViewItem::highQualityOptions() {
    photos::ImageRequestOptions options;
    options.isSynchronous = false;
    options.isNetworkAccessAllowed = true;
    options.deliveryMode = photos::ImageRequestDeliveryMode::highQualityFormat;
    options.resizeMode = photos::ImageRequestResizeMode::exact;
    return options;
}

const Ref<photos::CachingImageManager>& PhotoCollectionViewItem::imageManager() {
    auto& state = shared();
    if (state.current) return state.current;
    if (!state.standard) state.standard = foundation::make<photos::CachingImageManager>();
    return state.standard;
}

void PhotoCollectionViewItem::setImageManagerForTesting(Ref<photos::CachingImageManager> manager) {
    shared().current = std::move(manager);
}

const std::optional<graphics::Image>& PhotoCollectionViewItem::favoriteImage() {
    auto& state = shared();
    if (!state.favoriteMade) {
        state.favoriteMade = true;
        if (auto heart = graphics::Image::systemSymbol("heart.fill"))
            state.favorite =
                heart->withSymbolConfiguration(graphics::FontTextStyle::body, graphics::SymbolScale::large);
    }
    return state.favorite;
}

void PhotoCollectionViewItem::setFavoriteImage(std::optional<graphics::Image> image) {
    // Also set for an empty image, so favoriteImage keeps it and does not look up the symbol.
    shared().favoriteMade = true;
    shared().favorite = std::move(image);
}

void PhotoCollectionViewItem::startCaching(const std::vector<Ref<photos::Asset>>& assets) {
    // Size, content mode and options must stay those of requestLowQualityImage: the caching
    // manager serves prepared pictures to requests with the same values, and a difference would
    // make the caching useless.
    imageManager()->startCachingImages(assets, graphics::Size::square(kLowQualitySide),
                                       photos::ImageContentMode::aspectFill, lowQualityOptions());
}

void PhotoCollectionViewItem::stopCaching(const std::vector<Ref<photos::Asset>>& assets) {
    imageManager()->stopCachingImages(assets, graphics::Size::square(kLowQualitySide),
                                      photos::ImageContentMode::aspectFill, lowQualityOptions());
}

std::optional<graphics::Image> PhotoCollectionViewItem::displayedImage() const {
    return m_highQualityImage ? m_highQualityImage : m_lowQualityImage;
}

std::optional<graphics::Size> PhotoCollectionViewItem::displayedContentsSize() const {
    auto image = displayedImage();
    if (!image) return std::nullopt;
    return image->size();
}

void PhotoCollectionViewItem::setupCollectionViewItem() {
    ImageCollectionViewItem::setupCollectionViewItem();
    if (!m_favoriteLayer) m_favoriteLayer = foundation::make<appkit::Layer>();
    const auto& heart = favoriteImage();
    const graphics::Size size = heart ? heart->size() : graphics::Size{};
    const graphics::Rect badge{imageLayer()->frame().origin, size};
    auto mask = foundation::make<appkit::Layer>();
    // The heart's shape comes from the mask, its colour from the white background behind it.
    // Without a heart the size is 0 x 0 and nothing shows.
    mask->setContents(heart);
    mask->setFrame({0, 0, badge.width(), badge.height()});
    m_favoriteLayer->setMask(mask);
    m_favoriteLayer->setFrame({badge.x() + 4, badge.y() + 4, badge.width(), badge.height()});
    m_favoriteLayer->setBackgroundColor(graphics::Color::whiteColor());
    imageLayer()->addSublayer(m_favoriteLayer);
}

void PhotoCollectionViewItem::reloadComponents() {
    auto next = foundation::dynamicCast<photos::Asset>(representedObject());
    // An equal asset keeps its pictures and running requests. No asset, or an object of another
    // type, gives null and goes on: the item is emptied and no request follows.
    if (photos::isEqual(m_asset, next)) return;
    auto& manager = imageManager();
    if (m_highQualityImageRequestID) manager->cancelImageRequest(*m_highQualityImageRequestID);
    m_highQualityImageRequestID.reset();
    if (m_lowQualityImageRequestID) manager->cancelImageRequest(*m_lowQualityImageRequestID);
    m_lowQualityImageRequestID.reset();
    m_asset = next;
    m_lowQualityImage.reset();
    m_highQualityImage.reset();
    // Drawn before the new request, so a reused item does not show the earlier asset's picture
    // while it waits.
    updateLayerContents(false);
    requestLowQualityImage();
}

void PhotoCollectionViewItem::requestLowQualityImage() {
    if (!m_asset) return;
    auto item = selfRef<PhotoCollectionViewItem>();
    auto requested = m_asset;
    m_lowQualityImageRequestID = imageManager()->requestImage(
        m_asset, graphics::Size::square(kLowQualitySide), photos::ImageContentMode::aspectFill,
        lowQualityOptions(), [item, requested](const std::optional<graphics::Image>& image) {
            if (!photos::isEqual(item->m_asset, requested)) return;
            item->m_lowQualityImage = image;
            item->updateLayerContents(false);
            // Runs even when the quick picture came back empty, so the sharp one still gets its
            // chance.
            item->requestHighQualityImage();
        });
}

double PhotoCollectionViewItem::largerSide() {
    return view()->bounds().size.maxDimension();
}

void PhotoCollectionViewItem::requestHighQualityImage() {
    if (!m_asset) return;
    // An item of 180 x 120 asks for a 280 square. Growing to 250 is then still covered, since 280
    // >= 250; growing to 300 is not, and updateHighQualityImageIfNeeded asks for 400.
    const double side = largerSide() + kHighQualityMargin;
    auto item = selfRef<PhotoCollectionViewItem>();
    auto requested = m_asset;
    m_highQualityImageRequestID = imageManager()->requestImage(
        m_asset, graphics::Size::square(side), photos::ImageContentMode::aspectFill, highQualityOptions(),
        [item, requested, side](const std::optional<graphics::Image>& image) {
            if (!photos::isEqual(item->m_asset, requested)) return;
            item->m_highQualityImage = image;
            // Noted when the result arrives, not when it is requested, so a layout pass in between
            // compares with the earlier width.
            item->m_highQualityWidth = side;
            item->updateLayerContents(true);
        });
}

void PhotoCollectionViewItem::viewDidLayout() {
    ImageCollectionViewItem::viewDidLayout();
    updateHighQualityImageIfNeeded();
}

void PhotoCollectionViewItem::updateHighQualityImageIfNeeded() {
    // No sharp picture yet counts as 0, so an item with any extent asks, while one laid out at 0 x
    // 0 does not.
    const double current = m_highQualityWidth.value_or(0);
    if (current >= largerSide()) return;
    if (m_highQualityImageRequestID) imageManager()->cancelImageRequest(*m_highQualityImageRequestID);
    m_highQualityImageRequestID.reset();
    requestHighQualityImage();
}

void PhotoCollectionViewItem::updateLayerLayout(bool animated) {
    ImageCollectionViewItem::updateLayerLayout(animated);
    // The badge is made after the base set-up, so a layout pass during that set-up finds none.
    if (!m_favoriteLayer) return;
    LayerTransaction transaction(animated);
    m_favoriteLayer->setOpacity(m_asset && m_asset->isFavorite() ? 1.0f : 0.0f);
    if (auto mask = m_favoriteLayer->mask()) mask->setFrame(m_favoriteLayer->bounds());
}

void PhotoCollectionViewItem::reloadSelection() {
    borderLayer()->setOpacity(isSelected() ? 1.0f : 0.0f);
}

} // namespace velloran
