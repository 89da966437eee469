#pragma once

#include <appkit/Forward.h>

#include <optional>

namespace velloran {

class PresetEditableProperty;

// The preset manager window as its panes, its rows' buttons and its sheets see it: the split view the
// panes follow, the groups and presets a row's menu makes, copies and deletes, and the sheets that a click
// on a property or an entry opens. The window adopts it; the others hold it weakly.
class PresetManagerInterfaceController {
public:
    virtual ~PresetManagerInterfaceController() = default;

    virtual const foundation::Ref<appkit::SplitView>& splitView() const = 0;
    virtual void performCreatePresetItem(const foundation::Ref<foundation::Object>& item) = 0;
    virtual void performDuplicatePresetItem(const foundation::Ref<foundation::Object>& item) = 0;
    virtual void performDeletePresetItem(const foundation::Ref<foundation::Object>& item) = 0;
    virtual void editPresetProperty(const PresetEditableProperty& property) = 0;
    // The entry at the row of the first selected preset; none: a new entry.
    virtual void editPresetEntry(std::optional<long long> row) = 0;
};

} // namespace velloran
