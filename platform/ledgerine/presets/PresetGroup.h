#pragma once

#include <ledgerine/presets/EquatableObject.h>
#include <ledgerine/presets/PresetItem.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// A group of presets: a name, a detail and ordered presets. A change of name or detail posts
// didChangeInfoNotification, a change of presets didChangePresetsNotification with what changed
// (presetEdition()), both with the group as object and only when something changed. Main thread only.
class PresetGroup : public EquatableObject {
    VL_OBJECT(PresetGroup, EquatableObject)
public:
    // How the presets changed: presets inserted at, or removed from, the indexes (counted in the list
    // after an insert and before a removal), or any other change (reload everything).
    struct PresetsEdition {
        enum class Kind { inserted, removed, reloaded };
        Kind kind{Kind::reloaded};
        foundation::IndexSet indexes;

        bool operator==(const PresetsEdition&) const = default;
    };

    static inline const foundation::NotificationName didChangeInfoNotification =
        "PresetGroupDidChangeInfoNotification";
    static inline const foundation::NotificationName didChangePresetsNotification =
        "PresetGroupDidChangePresetsNotification";

    // The change a didChangePresetsNotification carries; none for any other notification.
    static std::optional<PresetsEdition> presetEdition(const foundation::Notification& note);

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& detail() const { return m_detail; }
    void setDetail(std::string detail);

    const std::vector<foundation::Ref<PresetItem>>& presets() const { return m_presets; }
    bool containsPreset(const foundation::Ref<PresetItem>& preset) const;
    // Before the preset at the index; the count appends. An index past the count refuses the whole insert
    // (false, nothing changed).
    bool insertPresets(const std::vector<foundation::Ref<PresetItem>>& presets, std::size_t index);
    // Removes the presets at the indexes; indexes past the end are ignored.
    void removePresets(const foundation::IndexSet& indexes);

protected:
    explicit PresetGroup(std::string name = {}, std::string detail = {},
                         std::vector<foundation::Ref<PresetItem>> presets = {});
    // A deep copy of another group: its name, detail and a copy of each of its presets, so that editing
    // or deleting a preset of the copy leaves the original whole.
    explicit PresetGroup(const foundation::Ref<PresetGroup>& presetGroup);

private:
    friend struct foundation::Access;
    void postPresets(PresetsEdition edition);

    std::string m_name;
    std::string m_detail;
    std::vector<foundation::Ref<PresetItem>> m_presets;
};

} // namespace ledgerine
