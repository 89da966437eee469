#pragma once

#include <quillet/Forward.h>

#include <appkit/CollectionViewItem.h>
#include <appkit/Layer.h>

#include <functional>
#include <optional>

namespace velloran {

// One cell of a thumbnail grid. The picture is drawn by imageLayer, fitted (or filled) into the cell
// less a 4-point margin, and the selection by borderLayer, a 3-point frame 1 point outside the picture.
// Subclasses give the picture and its size and reload when their represented object changes.
class ImageCollectionViewItem : public appkit::CollectionViewItem {
    VL_OBJECT(ImageCollectionViewItem, appkit::CollectionViewItem)
public:
    static void registerOutlets(appkit::OutletTable& table);

    virtual void setupCollectionViewItem();

    virtual foundation::Ref<appkit::View> layerView() const { return m_layerView.lock(); }
    virtual void setLayerView(const foundation::Ref<appkit::View>& view) { m_layerView = view; }
    virtual foundation::Ref<appkit::View> backgroundView() const { return m_backgroundView.lock(); }
    virtual void setBackgroundView(const foundation::Ref<appkit::View>& view) { m_backgroundView = view; }
    virtual double backingScaleFactor();
    virtual const std::function<void()>& doubleAction() const { return m_doubleAction; }
    virtual void setDoubleAction(std::function<void()> action) { m_doubleAction = std::move(action); }

    virtual std::optional<graphics::Image> displayedContents() const;
    virtual std::optional<graphics::Size> displayedContentsSize() const;
    virtual bool imageShouldFillContent() const { return false; }
    virtual double defaultCornerRadius() const { return 4.0; }
    virtual double borderWidth() const { return 3.0; }
    virtual double borderSpace() const { return 1.0; }
    virtual double borderCornerRadius() const { return 4.0; }

    // In the coordinates of the host view (layerView, else the item's view).
    virtual graphics::Rect drawRect(graphics::Size contentsSize);
    virtual graphics::Rect imageRect(graphics::Size contentsSize);
    virtual graphics::Rect borderRect(graphics::Size contentsSize);
    // Whether the picture lies under a point, or touches a rectangle, given in window coordinates.
    virtual bool containsWindowPoint(graphics::Point point);
    virtual bool intersectsWindowRect(const graphics::Rect& rect);

    virtual void reloadComponents() {}
    virtual void reloadSelection();
    virtual void updateLayerContents(bool animated);
    virtual void updateLayerLayout(bool animated);

    const foundation::Ref<appkit::Layer>& imageLayer() const { return m_imageLayer; }
    const foundation::Ref<appkit::Layer>& borderLayer() const { return m_borderLayer; }

    void setRepresentedObject(const foundation::Ref<foundation::Object>& object) override;
    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void viewDidLayout() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void awakeFromNib() override;
    std::vector<appkit::DraggingImageComponent> draggingImageComponents() override;

protected:
    ImageCollectionViewItem() = default;
    explicit ImageCollectionViewItem(std::string nibName) : appkit::CollectionViewItem(std::move(nibName)) {}
    void didInit() override;
    void viewDidLoad() override;
    void deinit() override;

    foundation::Ref<appkit::View> host();

private:
    // The picture's rectangle in the item view, mirrored as the layers place it.
    std::optional<graphics::Rect> pictureRectInView();

    foundation::Weak<appkit::View> m_layerView;
    foundation::Weak<appkit::View> m_backgroundView;
    std::function<void()> m_doubleAction;
    const foundation::Ref<appkit::Layer> m_imageLayer = foundation::make<appkit::Layer>();
    const foundation::Ref<appkit::Layer> m_borderLayer = foundation::make<appkit::Layer>();
    foundation::Ref<quillet::NoteSubscriber> m_isFirstResponderObservation;
};

} // namespace velloran
