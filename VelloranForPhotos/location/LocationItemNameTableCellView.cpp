/*
 * Shows the name of the location item held as the cell's object value and writes an edited name
 * back to it. The way out runs from the item's change notification through reloadComponentValue to
 * the text field; the way in runs from the end of editing through setName to
 * saveLocationFavorites. The cell is the field's delegate, which is how it learns that editing
 * ended.
 */
#include <VelloranForPhotos/location/LocationItemNameTableCellView.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/location/LocationFavorites.h>

#include <ledgerine/location/LocationItem.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>

#include <appkit/StackView.h>
#include <appkit/Window.h>

namespace velloran {

void LocationItemNameTableCellView::deinit() {
    // Tests the member, not the accessor, which would create a subscriber just to stop it.
    if (m_itemDidChangeInfoSubscriber) m_itemDidChangeInfoSubscriber->stop();
    FileTextTableCellView::deinit();
}

const foundation::Ref<quillet::NoteSubscriber>& LocationItemNameTableCellView::itemDidChangeInfoSubscriber() {
    // Made on first use; the notification name is set once, while startObservations sets the item
    // on each start.
    if (!m_itemDidChangeInfoSubscriber) {
        m_itemDidChangeInfoSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_itemDidChangeInfoSubscriber->setName(ledgerine::LocationItem::didChangeInfoNotification);
    }
    return m_itemDidChangeInfoSubscriber;
}

void LocationItemNameTableCellView::addComponentsToView() {
    FileTextTableCellView::addComponentsToView();
    const auto& field = textTextField();
    field->setEditable(true);
    field->setDelegate(selfRef());
}

void LocationItemNameTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto item = objectValueAs<ledgerine::LocationItem>(objectValue());
    // A missing item and a blank name both show the localized untitled text.
    if (item && quillet::nonBlank(item->name()))
        textTextField()->setStringValue(item->name());
    else
        textTextField()->setStringValue(localized("LocationItemUntitled"));
}

void LocationItemNameTableCellView::startObservations() {
    auto item = objectValueAs<ledgerine::LocationItem>(objectValue());
    if (!item) return;
    const auto& subscriber = itemDidChangeInfoSubscriber();
    // The item is set before the start, so that the subscriber listens for this row's item.
    subscriber->setObject(item);
    using Self = LocationItemNameTableCellView;
    subscriber->start<Self>(selfRef<Self>(),
                            [](Self& self, const foundation::Notification&) { self.reloadComponentValue(); });
}

void LocationItemNameTableCellView::stopObservations() {
    itemDidChangeInfoSubscriber()->stop();
}

void LocationItemNameTableCellView::focusTextField() {
    if (auto cellWindow = window()) cellWindow->makeFirstResponder(textTextField());
}

void LocationItemNameTableCellView::controlTextDidEndEditing(appkit::TextField& field, appkit::TextMovement) {
    const std::string text = field.stringValue();
    auto item = objectValueAs<ledgerine::LocationItem>(objectValue());
    // Ending an edit without a change neither renames the item nor writes the store.
    if (item && item->name() == text) return;
    if (item) item->setName(text);
    saveLocationFavorites(window());
}

} // namespace velloran
