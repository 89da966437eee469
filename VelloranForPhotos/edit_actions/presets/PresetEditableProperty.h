#pragma once

#include <ledgerine/presets/PresetItem.h>

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <optional>
#include <variant>

namespace velloran {

class PresetEditEditionWindowController;

// A row of the preset editions pane: the header, name and description of a group or preset, or one
// entry of a preset. It makes the sheet that edits it.
class PresetEditableProperty {
public:
    struct EditionEntry {
        ledgerine::PresetItem::Entry entry;
        bool operator==(const EditionEntry&) const = default;
    };
    enum Case {
        editionEntry,
        groupHeader,
        groupName,
        groupDescription,
        presetHeader,
        presetName,
        presetDescription,
        editionHeader
    };

    PresetEditableProperty(Case value) : m_case(value) {}
    explicit PresetEditableProperty(ledgerine::PresetItem::Entry entry)
        : m_case(editionEntry), m_entry(std::move(entry)) {}
    static PresetEditableProperty entry(ledgerine::PresetItem::Entry entry) {
        return PresetEditableProperty(std::move(entry));
    }

    static const std::vector<PresetEditableProperty>& allGroupProperties();
    static const std::vector<PresetEditableProperty>& allPresetProperties();

    Case value() const { return m_case; }
    bool isHeader() const {
        return m_case == groupHeader || m_case == presetHeader || m_case == editionHeader;
    }
    std::optional<ledgerine::PresetItem::Entry> fetchEditablePresetEntry() const { return m_entry; }
    // The name sheet or the description sheet; none for the headers and the entries.
    foundation::Ref<appkit::WindowController> makeEditPropertyWindowController() const;
    // The entry wizard for an entry (an entry row without an entry is a new one); none for the rest.
    foundation::Ref<PresetEditEditionWindowController> makeEditEditionWindowController() const;

    bool operator==(const PresetEditableProperty&) const = default;

private:
    Case m_case;
    std::optional<ledgerine::PresetItem::Entry> m_entry;
};

} // namespace velloran
