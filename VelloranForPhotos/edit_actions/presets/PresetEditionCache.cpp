/*
 * Loads one preset entry into separate optional fields, tells the wizard where to begin, and
 * assembles the fields into an entry again on saving. The constructor splits the stored edition
 * into a flat action and that action's settings; makePresetEdition() reverses this, and
 * saveEdition() writes the result. Whether entryRow is set decides between replacing and
 * appending.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>

#include <ledgerine/presets/PresetItem.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/CollectionHelpers.h>

#include <tagwright/TagItem.h>

namespace velloran {

PresetEditionCache::PresetEditionCache(const foundation::Ref<ledgerine::PresetItem>& item,
                                       std::optional<long long> row) {
    if (!item) return;
    presetItem = item;
    // A missing row becomes -1, which lies outside the entries and so takes the same path as a
    // stale row.
    const auto entry = quillet::safe(item->entries(), row.value_or(-1));
    if (!entry) {
        // A new entry already has an action, keeping the current value, so the tag is all that it
        // still lacks. entryRow stays empty, which makes saveEdition() append.
        edition = ledgerine::PresetEdition::keep();
        flatEdition = FlatPresetEdition::keepCurrentValue;
        return;
    }
    entryRow = row;
    // The lookup can come back null for a tag name it does not know; the wizard then opens at the
    // tag page although the entry exists.
    tagItem = ledgerine::item(entry->tagName);
    edition = entry->edition;
    flatEdition = FlatPresetEdition(entry->edition);
    if (const auto* settings = entry->edition.customActionSettings()) customActionSettings = *settings;
    if (const auto* settings = entry->edition.copyTagValueSettings()) copyTagValueSettings = *settings;
    if (const auto* settings = entry->edition.customValueSettings()) customValueSettings = *settings;
    if (const auto* settings = entry->edition.searchAndReplaceSettings())
        searchAndReplaceSettings = *settings;
}

PresetEditionCache::Step PresetEditionCache::initialEditionStepp() const {
    if (!tagItem) return Step::tagSelection;
    // An existing entry opens on its settings page if its action has one, otherwise on the choice
    // of action.
    if (flatEdition && flatEdition->hasAdditionalSettings()) return Step::actionEdition;
    return Step::actionSelection;
}

std::optional<ledgerine::PresetEdition> PresetEditionCache::makePresetEdition() const {
    if (!flatEdition) return std::nullopt;
    using ledgerine::PresetEdition;
    switch (flatEdition->value()) {
    case FlatPresetEdition::copyOtherTagValue:
        if (copyTagValueSettings) return PresetEdition::copyTagValue(*copyTagValueSettings);
        return std::nullopt;
    case FlatPresetEdition::editCurrentValue:
        if (customValueSettings) return PresetEdition::customValue(*customValueSettings);
        return std::nullopt;
    case FlatPresetEdition::searchAndReplace:
        if (searchAndReplaceSettings) return PresetEdition::searchAndReplace(*searchAndReplaceSettings);
        return std::nullopt;
    default:
        // The custom action follows the chosen action, never the one the entry was loaded with.
        return flatEdition->unflat();
    }
}

void PresetEditionCache::saveEdition() const {
    if (!presetItem || !tagItem || !flatEdition) return;
    auto made = makePresetEdition();
    // An action whose settings are still absent gives no edition, and the preset is left
    // untouched.
    if (!made) return;
    const std::vector<ledgerine::PresetItem::Entry> entries{{tagItem->name(), std::move(*made)}};
    if (!entryRow) {
        presetItem->insertEntries(entries, presetItem->entries().size());
        return;
    }
    // The constructor keeps only rows inside the entries, so the cast does not meet a negative
    // number from there.
    const auto row = static_cast<std::size_t>(*entryRow);
    // The row may have gone since the wizard opened; the entry is then added rather than lost.
    if (row >= presetItem->entries().size()) {
        presetItem->insertEntries(entries, presetItem->entries().size());
        return;
    }
    // The list is changed as a copy and set back in one go: with three entries and row 1, entries
    // 0 and 2 go back as they were.
    auto changed = presetItem->entries();
    changed[row] = entries.front();
    presetItem->setEntries(std::move(changed));
}

void PresetEditionCache::deleteEdition() const {
    // A new entry has no row yet, so there is nothing to delete.
    if (!presetItem || !entryRow || *entryRow < 0) return;
    presetItem->removeEntries(foundation::IndexSet(static_cast<std::size_t>(*entryRow)));
}

} // namespace velloran
