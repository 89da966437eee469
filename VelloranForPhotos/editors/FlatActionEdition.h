#pragma once

#include <VelloranForPhotos/editors/FlatPresetEdition.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace velloran {

// The edit-values sheet's choice of action: one of the flat preset actions, or the distribution of dates
// over the edited files, which exists only in the sheet. Not stored anywhere.
class FlatActionEdition {
public:
    enum class Kind { presetEdition, dateDistribution };

    static FlatActionEdition presetEdition(FlatPresetEdition edition) { return FlatActionEdition(edition); }
    static FlatActionEdition dateDistribution() { return FlatActionEdition(); }

    // One presetEdition per flat preset action, in their order.
    static std::span<const FlatActionEdition> allPresetEditions();
    // allPresetEditions(), then dateDistribution.
    static std::span<const FlatActionEdition> allCases();

    Kind kind() const { return m_edition ? Kind::presetEdition : Kind::dateDistribution; }
    bool isDateDistribution() const { return !m_edition; }
    // The payload of presetEdition; none for dateDistribution.
    const std::optional<FlatPresetEdition>& flatPresetEdition() const { return m_edition; }

    std::string localizedDescription() const;
    bool hasAdditionalSettings() const;

    // Preset editions compare by the raw values of their payloads.
    friend bool operator==(const FlatActionEdition& lhs, const FlatActionEdition& rhs);

private:
    FlatActionEdition() = default;
    explicit FlatActionEdition(FlatPresetEdition edition) : m_edition(edition) {}

    std::optional<FlatPresetEdition> m_edition;
};

} // namespace velloran

template <> struct std::hash<velloran::FlatActionEdition> {
    std::size_t operator()(const velloran::FlatActionEdition& edition) const noexcept;
};
