#pragma once

#include <VelloranForPhotos/files/ImageCollectionViewItem.h>

#include <photos/ImageManager.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// One asset of the Photos library in the picker's grid: a quick 50 x 50 picture first, then a sharp
// one of the item's larger side plus 100, both from one caching manager shared by all items; results
// for an asset the item no longer shows are dropped, growth past the last sharp side asks again, and
// favourites wear a white heart.
class PhotoCollectionViewItem : public ImageCollectionViewItem {
    VL_OBJECT(PhotoCollectionViewItem, ImageCollectionViewItem)
public:
    static std::string defaultIdentifier() { return "PhotoCollectionViewItem"; }
    static void startCaching(const std::vector<foundation::Ref<photos::Asset>>& assets);
    static void stopCaching(const std::vector<foundation::Ref<photos::Asset>>& assets);
    static const std::optional<graphics::Image>& favoriteImage();
    static void setFavoriteImage(std::optional<graphics::Image> image);
    // The manager every item asks; tests put a stand-in in its place (none puts the shared one back).
    static const foundation::Ref<photos::CachingImageManager>& imageManager();
    static void setImageManagerForTesting(foundation::Ref<photos::CachingImageManager> manager);

    const foundation::Ref<appkit::Layer>& favoriteLayer() const { return m_favoriteLayer; }
    const foundation::Ref<photos::Asset>& asset() const { return m_asset; }
    const std::optional<graphics::Image>& lowQualityImage() const { return m_lowQualityImage; }
    const std::optional<graphics::Image>& highQualityImage() const { return m_highQualityImage; }
    std::optional<double> highQualityWidth() const { return m_highQualityWidth; }
    std::optional<photos::ImageRequestID> lowQualityImageRequestID() const {
        return m_lowQualityImageRequestID;
    }
    std::optional<photos::ImageRequestID> highQualityImageRequestID() const {
        return m_highQualityImageRequestID;
    }
    std::optional<graphics::Image> displayedImage() const;

    virtual void requestLowQualityImage();
    virtual void requestHighQualityImage();
    virtual void updateHighQualityImageIfNeeded();

    void setupCollectionViewItem() override;
    std::optional<graphics::Image> displayedContents() const override { return displayedImage(); }
    std::optional<graphics::Size> displayedContentsSize() const override;
    bool imageShouldFillContent() const override { return true; }
    void reloadComponents() override;
    void reloadSelection() override;
    void updateLayerLayout(bool animated) override;
    void viewDidLayout() override;

    static photos::ImageRequestOptions lowQualityOptions();
    static photos::ImageRequestOptions highQualityOptions();
    static constexpr double kLowQualitySide = 50;
    static constexpr double kHighQualityMargin = 100;

protected:
    PhotoCollectionViewItem() = default;
    explicit PhotoCollectionViewItem(std::string nibName) : ImageCollectionViewItem(std::move(nibName)) {}

private:
    double largerSide();

    // Made before the base set-up runs, which the first initializer step calls.
    foundation::Ref<appkit::Layer> m_favoriteLayer;
    foundation::Ref<photos::Asset> m_asset;
    std::optional<graphics::Image> m_lowQualityImage;
    std::optional<graphics::Image> m_highQualityImage;
    std::optional<double> m_highQualityWidth;
    std::optional<photos::ImageRequestID> m_lowQualityImageRequestID;
    std::optional<photos::ImageRequestID> m_highQualityImageRequestID;
};

} // namespace velloran
