#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditEditionInterfaceController.h>
#include <VelloranForPhotos/editors/FlatPresetEdition.h>

#include <ledgerine/Forward.h>
#include <ledgerine/editions/PresetEdition.h>

#include <tagwright/Forward.h>

#include <foundation/Object.h>

#include <optional>

namespace velloran {

// The working copy of one entry of a preset while the preset wizard creates or changes it: the tag, the
// chosen action and the settings of the action's page. Saving turns them into the preset's entry, in
// place of the loaded one or after the last; nothing is written before that, so a wizard that is
// cancelled leaves the preset as it was. A copy of the cache writes into the same preset.
struct PresetEditionCache {
    using Step = PresetEditionStep;

    foundation::Ref<ledgerine::PresetItem> presetItem;
    std::optional<long long> entryRow;
    const tagwright::TagItem* tagItem{nullptr};
    std::optional<ledgerine::PresetEdition> edition;
    std::optional<FlatPresetEdition> flatEdition;
    std::optional<ledgerine::PresetEdition::UseCustomActionSettings> customActionSettings;
    std::optional<ledgerine::PresetEdition::CopyTagValueSettings> copyTagValueSettings;
    std::optional<ledgerine::PresetEdition::UseCustomValueSettings> customValueSettings;
    std::optional<ledgerine::PresetEdition::SearchAndReplaceSettings> searchAndReplaceSettings;

    PresetEditionCache() = default;
    // The entry at the row, or a new entry when there is no row. A row outside the entries, negative ones
    // included, is not kept: the wizard then makes a new entry instead of overwriting another one.
    PresetEditionCache(const foundation::Ref<ledgerine::PresetItem>& presetItem,
                       std::optional<long long> row);

    Step initialEditionStepp() const;
    bool canMakePresetEdition() const { return flatEdition.has_value(); }
    bool canDeleteEdition() const { return presetItem && entryRow; }
    bool canSaveEdition() const { return presetItem && tagItem && flatEdition; }
    // None until the action's settings page has filled in what the action needs.
    std::optional<ledgerine::PresetEdition> makePresetEdition() const;
    void saveEdition() const;
    void deleteEdition() const;
};

} // namespace velloran
