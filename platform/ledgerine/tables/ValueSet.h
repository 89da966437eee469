#pragma once

#include <ledgerine/tables/MultiValuedString.h>
#include <ledgerine/tables/TagValueSource.h>

#include <foundation/Object.h>

#include <tagwright/TagItem.h>

#include <vector>

namespace ledgerine {

// The values of some tags across some files, as one editor sees them: what they hold together, whether
// all can be edited, and the choices an enumerated editor offers.
struct ValueSet {
    std::vector<const tagwright::TagItem*> tagItems;
    std::vector<foundation::Ref<TagValueSource>> editors;
    // Over every tag and every file, by MultiValuedString::summary's rule.
    MultiValuedString value;
    // Every tag is writable in the catalogue and in every file.
    bool isEditable{false};
    // The first tag's choices when every tag offers the same ones; none otherwise.
    std::vector<tagwright::TagItem::Choice> choices;

    ValueSet() = default;
    ValueSet(std::vector<foundation::Ref<TagValueSource>> editors,
             std::vector<const tagwright::TagItem*> tagItems);
};

} // namespace ledgerine
