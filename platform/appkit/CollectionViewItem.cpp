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

void CollectionViewItem::loadView() {
    if (nibName().empty()) {
        setView(foundation::make<View>());
        return;
    }
    ViewController::loadView();
}

} // namespace appkit
