/*
 * Draws a grid cell with two layers, a picture and a selection frame, from the contents and size
 * that a subclass supplies. A new picture goes through updateLayerContents(), which ends in
 * updateLayerLayout(); layout passes and focus changes call the latter directly. The rectangles
 * build on one another, from host bounds to drawRect(), imageRect() and borderRect(), and hit
 * tests start from the same imageRect(), so they follow what is drawn. Focus is observed only
 * between appearing and disappearing.
 */
#include <VelloranForPhotos/files/ImageCollectionViewItem.h>

#include <VelloranForPhotos/files/ImageCollectionView.h>
#include <VelloranForPhotos/files/LayerTransaction.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/DrawingHelpers.h>

#include <appkit/ImageView.h>
#include <appkit/OutletTable.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

namespace velloran {

void ImageCollectionViewItem::registerOutlets(appkit::OutletTable& table) {
    table.addSetter<ImageCollectionViewItem, appkit::View>(
        "layerView", [](ImageCollectionViewItem& item, const foundation::Ref<appkit::View>& view) {
            item.setLayerView(view);
        });
    table.addSetter<ImageCollectionViewItem, appkit::View>(
        "backgroundView", [](ImageCollectionViewItem& item, const foundation::Ref<appkit::View>& view) {
            item.setBackgroundView(view);
        });
}

void ImageCollectionViewItem::didInit() {
    appkit::CollectionViewItem::didInit();
    // An item made in code has its plain view at once; one with an interface file sets up when it loads.
    if (nibName().empty()) setupCollectionViewItem();
}

void ImageCollectionViewItem::viewDidLoad() {
    appkit::CollectionViewItem::viewDidLoad();
    if (!nibName().empty()) setupCollectionViewItem();
}

void ImageCollectionViewItem::awakeFromNib() {
    appkit::CollectionViewItem::awakeFromNib();
    // Asked first because the set-up calls view(), which would load a view that is not there yet.
    if (isViewLoaded()) setupCollectionViewItem();
}

void ImageCollectionViewItem::deinit() {
    if (m_isFirstResponderObservation) m_isFirstResponderObservation->stop();
    m_isFirstResponderObservation = nullptr;
    appkit::CollectionViewItem::deinit();
}

foundation::Ref<appkit::View> ImageCollectionViewItem::host() {
    if (auto hosting = layerView()) return hosting;
    return view();
}

void ImageCollectionViewItem::setupCollectionViewItem() {
    auto hosting = host();
    hosting->setWantsLayer(true);
    // The base class's image view would show a picture of its own beside the one in the layer.
    if (auto picture = imageView()) picture->removeFromSuperview();
    // Starting values: updateLayerLayout() sets gravity, scale and masking again once a size is
    // known.
    m_imageLayer->setContentsGravity(appkit::kCAGravityResizeAspectFill);
    m_imageLayer->setContentsScale(2.0);
    m_imageLayer->setMasksToBounds(true);
    // Adding moves a layer that is already there: a second set-up adds nothing twice.
    hosting->layer()->addSublayer(m_imageLayer);
    // Added after the picture, so the frame is drawn above it.
    hosting->layer()->addSublayer(m_borderLayer);
}

double ImageCollectionViewItem::backingScaleFactor() {
    if (!isViewLoaded()) return 1.0;
    auto owner = view()->window();
    return owner ? owner->backingScaleFactor() : 1.0;
}

// A subclass must override both this and displayedContentsSize(). Even the first layout pass asks
// for the size, so an item without them stops the program there.
std::optional<graphics::Image> ImageCollectionViewItem::displayedContents() const {
    foundation::fatal("Should be overwriten by subclasses");
}

std::optional<graphics::Size> ImageCollectionViewItem::displayedContentsSize() const {
    foundation::fatal("Should be overwriten by subclasses");
}

// A host of 100 by 100 leaves a drawing area of 92 by 92. The size is unused here but lets a
// subclass vary the area by picture.
graphics::Rect ImageCollectionViewItem::drawRect(graphics::Size) {
    return quillet::shrunkBy(host()->bounds(), 4.0);
}

// With a 92 by 92 area, a 200 by 100 picture is fitted to 92 by 46. Filled, it becomes 184 by 92
// and the intersection cuts it back to 92 by 92, so hit tests ignore the part that is masked off.
graphics::Rect ImageCollectionViewItem::imageRect(graphics::Size contentsSize) {
    const auto drawing = drawRect(contentsSize);
    const auto placed =
        imageShouldFillContent() ? contentsSize.filling(drawing) : contentsSize.fitting(drawing);
    return drawing.intersection(placed);
}

graphics::Rect ImageCollectionViewItem::borderRect(graphics::Size contentsSize) {
    // A layer draws its border inside its bounds, so growing by 4 leaves room for the 3-point
    // border and a 1-point gap. A picture of 92 by 46 gets a frame of 100 by 54.
    return quillet::shrunkBy(imageRect(contentsSize), -4.0);
}

std::optional<graphics::Rect> ImageCollectionViewItem::pictureRectInView() {
    auto size = displayedContentsSize();
    if (!size) return std::nullopt;
    const auto picture = imageRect(*size);
    const double height = view()->bounds().height();
    // Flips the y axis: in a view 100 high, a picture from 10 to 56 starts at 44 and keeps its
    // height of 46.
    return graphics::Rect{picture.minX(), height - picture.maxY(), picture.width(), picture.height()};
}

bool ImageCollectionViewItem::containsWindowPoint(graphics::Point point) {
    // Without a size there is no picture, so the point hits nothing, not even the cell.
    auto picture = pictureRectInView();
    return picture && picture->contains(view()->convertPointFrom(point, nullptr));
}

bool ImageCollectionViewItem::intersectsWindowRect(const graphics::Rect& rect) {
    auto picture = pictureRectInView();
    return picture && picture->intersects(view()->convertRectFrom(rect, nullptr));
}

void ImageCollectionViewItem::setRepresentedObject(const foundation::Ref<foundation::Object>& object) {
    appkit::CollectionViewItem::setRepresentedObject(object);
    // The reload fills the interface's views: they must exist first.
    view();
    reloadComponents();
}

void ImageCollectionViewItem::setSelected(bool selected) {
    appkit::CollectionViewItem::setSelected(selected);
    reloadSelection();
}

void ImageCollectionViewItem::prepareForReuse() {
    appkit::CollectionViewItem::prepareForReuse();
    // Setting null runs reloadComponents(), which gives a subclass the chance to clear the old
    // picture before the cell is used again.
    setRepresentedObject(nullptr);
    setSelected(false);
}

void ImageCollectionViewItem::viewDidLayout() {
    appkit::CollectionViewItem::viewDidLayout();
    // Not animated, so the layers keep up with a resize instead of trailing behind it.
    updateLayerLayout(false);
}

void ImageCollectionViewItem::viewDidAppear() {
    appkit::CollectionViewItem::viewDidAppear();
    // Ends an earlier observation first, so appearing twice in a row does not leave two running.
    if (m_isFirstResponderObservation) m_isFirstResponderObservation->stop();
    m_isFirstResponderObservation = foundation::make<quillet::NoteSubscriber>();
    m_isFirstResponderObservation->setName(ImageCollectionView::isFirstResponderDidChangeNotification);
    // Without a grid the subscription goes by name alone, and the check in the handler sorts out
    // the senders.
    if (auto grid = collectionView()) m_isFirstResponderObservation->setObject(grid);
    m_isFirstResponderObservation->start<ImageCollectionViewItem>(
        selfRef<ImageCollectionViewItem>(),
        [](ImageCollectionViewItem& item, const foundation::Notification& note) {
            // Another grid's focus is none of this item's business.
            if (note.object != item.collectionView()) return;
            item.updateLayerLayout(true);
        });
}

void ImageCollectionViewItem::viewDidDisappear() {
    appkit::CollectionViewItem::viewDidDisappear();
    if (m_isFirstResponderObservation) m_isFirstResponderObservation->stop();
    m_isFirstResponderObservation = nullptr;
}

void ImageCollectionViewItem::reloadSelection() {
    // The frame is hidden by opacity and stays in place, so selecting again needs no new layout.
    m_borderLayer->setOpacity(isSelected() ? 1.0f : 0.0f);
}

void ImageCollectionViewItem::updateLayerContents(bool animated) {
    auto contents = displayedContents();
    // An unchanged picture returns before the layout too. A change of size or fill alone therefore
    // has to call updateLayerLayout() itself.
    if (contents && m_imageLayer->contents() && *contents == *m_imageLayer->contents()) return;
    {
        // The inner block commits this transaction before the layout opens its own.
        LayerTransaction transaction(animated);
        m_imageLayer->setContents(contents);
    }
    updateLayerLayout(animated);
}

void ImageCollectionViewItem::updateLayerLayout(bool animated) {
    auto size = displayedContentsSize();
    // With no size the layers keep their last frames.
    if (!size) return;
    const float opacity = isSelected() ? 1.0f : 0.0f;
    auto grid = collectionView();
    auto imageGrid = foundation::dynamicCast<ImageCollectionView>(grid);
    // An item outside a grid counts as focused. An ImageCollectionView answers from its own flag,
    // because the window's record is still the old one while the notification is handled; any
    // other grid is looked up in its window.
    const bool focused = !grid || (imageGrid && imageGrid->isFirstResponder()) ||
                         (!imageGrid && grid->window() && grid->window()->firstResponder() == grid);
    const auto colour =
        focused ? graphics::Color::controlAccentColor() : graphics::Color::secondaryLabelColor();
    const auto& gravity =
        imageShouldFillContent() ? appkit::kCAGravityResizeAspectFill : appkit::kCAGravityResizeAspect;
    const double scale = backingScaleFactor();

    // Opened once all values are known; it commits when the method returns, so the changes to both
    // layers appear together.
    LayerTransaction transaction(animated);
    m_imageLayer->setFrame(imageRect(*size));
    m_imageLayer->setContentsGravity(gravity);
    m_imageLayer->setMasksToBounds(true);
    m_imageLayer->setCornerRadius(defaultCornerRadius());
    m_imageLayer->setContentsScale(scale);
    m_borderLayer->setFrame(borderRect(*size));
    m_borderLayer->setBorderColor(colour);
    m_borderLayer->setBorderWidth(borderWidth());
    m_borderLayer->setCornerRadius(borderCornerRadius());
    m_borderLayer->setMasksToBounds(true);
    m_borderLayer->setOpacity(opacity);
    m_borderLayer->setContentsScale(scale);
}

std::vector<appkit::DraggingImageComponent> ImageCollectionViewItem::draggingImageComponents() {
    auto contents = displayedContents();
    // The rectangle is in the item view's coordinates, so the dragged image starts where the
    // picture is seen.
    auto picture = pictureRectInView();
    if (!contents || !picture) return {};
    return {{appkit::DraggingImageComponent::iconKey, *picture, *contents}};
}

} // namespace velloran
