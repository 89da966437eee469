/*
 * Keeps an ordered list of presets under a name and a detail, and announces an edit once it is
 * made. Setters return early on an equal value, and inserting or removing first narrows the input
 * to what will really change. List edits go out through postPresets() with a PresetsEdition
 * inside, which presetEdition() takes out again for an observer. PresetManager listens to these
 * notifications to learn that there is something to save.
 */
#include "PresetGroup.h"

#include <quillet/CollectionHelpers.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>

namespace ledgerine {

namespace {

constexpr const char* editionKey = "presetsEdition";

} // namespace

PresetGroup::PresetGroup(std::string name, std::string detail,
                         std::vector<foundation::Ref<PresetItem>> presets)
    : m_name(std::move(name)), m_detail(std::move(detail)), m_presets(std::move(presets)) {
    // Nulls are dropped here and in insertPresets(), so m_presets never holds one and its elements
    // can be used unchecked.
    std::erase(m_presets, nullptr);
}

PresetGroup::PresetGroup(const foundation::Ref<PresetGroup>& presetGroup)
    : m_name(presetGroup->m_name), m_detail(presetGroup->m_detail) {
    for (const auto& preset : presetGroup->m_presets)
        m_presets.push_back(foundation::make<PresetItem>(preset));
}

std::optional<PresetGroup::PresetsEdition> PresetGroup::presetEdition(const foundation::Notification& note) {
    if (note.name != didChangePresetsNotification) return std::nullopt;
    if (const auto* edition = note.value<PresetsEdition>(editionKey)) return *edition;
    return std::nullopt;
}

void PresetGroup::setName(std::string name) {
    if (name == m_name) return;
    m_name = std::move(name);
    foundation::NotificationCenter::defaultCenter().post(didChangeInfoNotification, selfRef());
}

void PresetGroup::setDetail(std::string detail) {
    if (detail == m_detail) return;
    m_detail = std::move(detail);
    foundation::NotificationCenter::defaultCenter().post(didChangeInfoNotification, selfRef());
}

bool PresetGroup::containsPreset(const foundation::Ref<PresetItem>& preset) const {
    return std::find(m_presets.begin(), m_presets.end(), preset) != m_presets.end();
}

bool PresetGroup::insertPresets(const std::vector<foundation::Ref<PresetItem>>& presets, std::size_t index) {
    if (index > m_presets.size()) return false;
    std::vector<foundation::Ref<PresetItem>> added = presets;
    std::erase(added, nullptr);
    if (added.empty()) return true;
    m_presets.insert(m_presets.begin() + static_cast<std::ptrdiff_t>(index), added.begin(), added.end());
    // The range counts what is left after the nulls are dropped: two presets and a null inserted
    // at 1 are announced as indexes 1 and 2.
    postPresets(
        {PresetsEdition::Kind::inserted, foundation::IndexSet(foundation::Range{index, added.size()})});
    return true;
}

void PresetGroup::removePresets(const foundation::IndexSet& indexes) {
    foundation::IndexSet removed;
    for (std::size_t index : indexes) {
        // Stopping at the first index past the end relies on the set running in ascending order.
        // With four presets, {1, 3, 7} is cut to {1, 3}, which is also what observers are told.
        if (index >= m_presets.size()) break;
        removed.insert(index);
    }
    if (removed.isEmpty()) return;
    quillet::remove(m_presets, removed);
    postPresets({PresetsEdition::Kind::removed, removed});
}

void PresetGroup::postPresets(PresetsEdition edition) {
    foundation::NotificationCenter::defaultCenter().post(didChangePresetsNotification, selfRef(),
                                                         {{editionKey, std::move(edition)}});
}

} // namespace ledgerine
