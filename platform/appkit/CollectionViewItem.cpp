/*
 * Connects a collection view item to its text field and image view, and supplies its drag image
 * pieces and its view. The outlet setters store weak references, which the drag code locks again
 * on use, so a subview that has gone away simply adds no piece.
 */
#include <appkit/CollectionViewItem.h>

#include <appkit/ImageView.h>
#include <appkit/OutletTable.h>
#include <appkit/TextField.h>
#include <appkit/View.h>

namespace appkit {

void CollectionViewItem::registerOutlets(OutletTable& table) {
    table.addSetter<CollectionViewItem, TextField>(
        "textField",
        std::function<void(CollectionViewItem&, const Ref<TextField>&)>(
            [](CollectionViewItem& item, const Ref<TextField>& field) { item.setTextField(field); }));
    table.addSetter<CollectionViewItem, ImageView>(
        "imageView",
        std::function<void(CollectionViewItem&, const Ref<ImageView>&)>(
            [](CollectionViewItem& item, const Ref<ImageView>& view) { item.setImageView(view); }));
}

std::vector<DraggingImageComponent> CollectionViewItem::draggingImageComponents() {
    std::vector<DraggingImageComponent> components;
    // The picture goes in before the label, and a view without an image adds nothing.
    if (auto imageView = this->imageView(); imageView && imageView->image())
        components.push_back({DraggingImageComponent::iconKey, imageView->frame(), *imageView->image()});
    // The label piece carries a key and a frame but a default-constructed image, so the text
    // itself is not drawn here.
    if (auto field = textField(); field && !field->stringValue().empty())
        components.push_back({DraggingImageComponent::labelKey, field->frame(), {}});
    return components;
}

void CollectionViewItem::loadView() {
    // Without a nib name there is nothing for the base class to load from, so the item makes its
    // own view.
    if (nibName().empty()) {
        setView(foundation::make<View>());
        return;
    }
    ViewController::loadView();
}

} // namespace appkit
