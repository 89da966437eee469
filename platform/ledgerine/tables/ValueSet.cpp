/*
 * Sums up several tags over several files by reading every tag from every file into one flat list
 * and reducing that to one value.
 */
#include <ledgerine/tables/ValueSet.h>

#include <algorithm>
#include <optional>
#include <string>

namespace ledgerine {

ValueSet::ValueSet(std::vector<foundation::Ref<TagValueSource>> editorList,
                   std::vector<const tagwright::TagItem*> items)
    : tagItems(std::move(items)), editors(std::move(editorList)) {
    // Nulls go first, as everything below dereferences without checking.
    std::erase(tagItems, nullptr);
    std::erase(editors, nullptr);

    std::vector<std::optional<std::string>> perFile;
    perFile.reserve(tagItems.size() * editors.size());
    // Starts false when there is nothing to edit; otherwise a single refusal by a tag or file
    // settles it.
    isEditable = !tagItems.empty() && !editors.empty();
    for (const auto* item : tagItems) {
        isEditable = isEditable && item->isWritable();
        for (const auto& editor : editors) {
            perFile.push_back(editor->currentValue(item->name()));
            isEditable = isEditable && editor->canWriteValue(item->name());
        }
    }
    value = MultiValuedString::summary(perFile);

    if (!tagItems.empty()) {
        bool sameChoices = std::all_of(tagItems.begin(), tagItems.end(), [&](const tagwright::TagItem* item) {
            // Order counts: the same choices arranged differently are not the same.
            return std::ranges::equal(item->choices(), tagItems.front()->choices());
        });
        if (sameChoices) choices = tagItems.front()->makeFilteredChoices();
    }
}

} // namespace ledgerine
