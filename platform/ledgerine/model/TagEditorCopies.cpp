/*
 * Searches the editors in list order and stops at the first that can supply something, so a copy
 * never mixes the values of two files. The items and their text go to the shared pasteboard in one
 * call. When the search runs out, the pasteboard keeps what it held.
 */
#include "TagEditorCopies.h"

#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/values/CoordinateWriter.h>

namespace ledgerine {

void copyGPSCoordinate(const std::vector<foundation::Ref<TagEditor>>& editors) {
    for (const auto& editor : editors) {
        const std::optional<Coordinate> coordinate = editor->gpsCoordinate();
        if (!coordinate) continue;
        std::vector<TagPasteboard::Item> items;
        for (const tagwright::TagName& name : locationTagNames()) {
            // Location tags without a value are left out, so the items may be fewer than
            // locationTagNames().
            if (std::optional<std::string> value = editor->currentValue(name))
                items.emplace_back(name, std::move(value));
        }
        TagPasteboard::shared().setItems(std::move(items), CoordinateWriter().DDddddd(*coordinate));
        return;
    }
}

void copyTags(const std::vector<foundation::Ref<TagEditor>>& editors,
              const std::vector<tagwright::TagName>& tagNames) {
    for (const auto& editor : editors) {
        std::vector<TagPasteboard::Item> items;
        std::string text;
        for (const tagwright::TagName& name : tagNames) {
            std::optional<std::string> value = editor->currentValue(name);
            // Skipped in both forms, so the text has one line per item, in the same order.
            if (!value) continue;
            text += name.rawValue() + "\t" + *value + "\n";
            items.emplace_back(name, std::move(value));
        }
        if (items.empty()) continue;
        TagPasteboard::shared().setItems(std::move(items), std::move(text));
        return;
    }
}

} // namespace ledgerine
