#pragma once

#include <ledgerine/editions/PresetEdition.h>

#include <tagwright/Forward.h>

#include <optional>

namespace velloran {

// The steps of the preset entry wizard, in order.
enum class PresetEditionStep { tagSelection, actionSelection, actionEdition };

// The preset entry wizard as the settings pages see it: the fields of its edition cache that they read
// and write, and saving the cache's edition into its preset. The wizard's window controller adopts it
// over its cache; writes change the cache in place and save nothing until saveCacheEdition().
class PresetEditEditionInterfaceController {
public:
    virtual ~PresetEditEditionInterfaceController() = default;

    // The entry's tag; none until one is chosen.
    virtual const tagwright::TagItem* cacheTagItem() const = 0;

    virtual std::optional<ledgerine::PresetEdition::CopyTagValueSettings>
    cacheCopyTagValueSettings() const = 0;
    virtual void
    setCacheCopyTagValueSettings(const ledgerine::PresetEdition::CopyTagValueSettings& settings) = 0;
    virtual std::optional<ledgerine::PresetEdition::UseCustomValueSettings>
    cacheCustomValueSettings() const = 0;
    virtual void
    setCacheCustomValueSettings(const ledgerine::PresetEdition::UseCustomValueSettings& settings) = 0;
    virtual std::optional<ledgerine::PresetEdition::SearchAndReplaceSettings>
    cacheSearchAndReplaceSettings() const = 0;
    virtual void
    setCacheSearchAndReplaceSettings(const ledgerine::PresetEdition::SearchAndReplaceSettings& settings) = 0;

    // Writes the cache's entry into its preset, when the cache holds all it takes.
    virtual void saveCacheEdition() = 0;
};

} // namespace velloran
