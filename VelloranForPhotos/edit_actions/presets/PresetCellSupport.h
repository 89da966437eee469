#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>

#include <quillet/NoteSubscriber.h>

#include <any>
#include <string>

namespace velloran {

inline foundation::Ref<ledgerine::PresetGroup> presetGroupOf(const std::any& value) {
    return FileItemTableCellView::objectValueAs<ledgerine::PresetGroup>(value);
}
inline foundation::Ref<ledgerine::PresetItem> presetItemOf(const std::any& value) {
    return FileItemTableCellView::objectValueAs<ledgerine::PresetItem>(value);
}
// The group or preset a cell shows, as the object its notices name.
inline foundation::Ref<foundation::Object> presetObjectOf(const std::any& value) {
    if (auto group = presetGroupOf(value)) return group;
    return presetItemOf(value);
}

// A subscriber to one preset notice from every group or preset.
inline const foundation::Ref<quillet::NoteSubscriber>&
presetSubscriber(foundation::Ref<quillet::NoteSubscriber>& subscriber,
                 const foundation::NotificationName& name) {
    if (!subscriber) {
        subscriber = foundation::make<quillet::NoteSubscriber>();
        subscriber->setName(name);
    }
    return subscriber;
}

// A cell redraws on a notice about its own object only: the cells of the other rows stay as they are.
template <class Cell>
void startPresetCellSubscriber(Cell& cell, const foundation::Ref<quillet::NoteSubscriber>& subscriber) {
    subscriber->template start<Cell>(cell.template selfRef<Cell>(),
                                     [](Cell& self, const foundation::Notification& note) {
                                         if (note.object == presetObjectOf(self.objectValue()))
                                             self.reloadComponentValue();
                                     });
}

} // namespace velloran
