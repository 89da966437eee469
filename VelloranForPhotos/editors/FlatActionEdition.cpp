/*
 * Builds the sheet's list of actions from the flat preset actions plus the date distribution, and
 * answers questions about one action by passing them to its payload. An absent payload is what
 * marks the date distribution throughout.
 */
#include <VelloranForPhotos/editors/FlatActionEdition.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <string_view>
#include <vector>

namespace velloran {

namespace {

const std::vector<FlatActionEdition>& allValues() {
    static const std::vector<FlatActionEdition> values = [] {
        std::vector<FlatActionEdition> list;
        for (auto edition : FlatPresetEdition::allCases())
            list.push_back(FlatActionEdition::presetEdition(edition));
        // Must stay last: allPresetEditions() leaves it out by dropping the final element, so 13
        // entries give 12 preset actions.
        list.push_back(FlatActionEdition::dateDistribution());
        return list;
    }();
    return values;
}

} // namespace

std::span<const FlatActionEdition> FlatActionEdition::allPresetEditions() {
    const auto& values = allValues();
    return std::span<const FlatActionEdition>(values.data(), values.size() - 1);
}

std::span<const FlatActionEdition> FlatActionEdition::allCases() {
    return allValues();
}

std::string FlatActionEdition::localizedDescription() const {
    if (!m_edition) return localized("FlatActionEditionDateDistribution");
    return m_edition->localizedDescription();
}

bool FlatActionEdition::hasAdditionalSettings() const {
    return !m_edition || m_edition->hasAdditionalSettings();
}

bool operator==(const FlatActionEdition& lhs, const FlatActionEdition& rhs) {
    // Without a payload on one side, the two are equal only if the other side has none either.
    if (!lhs.m_edition || !rhs.m_edition) return !lhs.m_edition && !rhs.m_edition;
    return lhs.m_edition->rawValue() == rhs.m_edition->rawValue();
}

} // namespace velloran

// Agrees with operator==: equal payloads hash alike, and the date distribution hashes a fixed
// text.
std::size_t std::hash<velloran::FlatActionEdition>::operator()(
    const velloran::FlatActionEdition& edition) const noexcept {
    if (const auto& flat = edition.flatPresetEdition())
        return std::hash<velloran::FlatPresetEdition>()(*flat);
    return std::hash<std::string_view>()("dateDistribution");
}
