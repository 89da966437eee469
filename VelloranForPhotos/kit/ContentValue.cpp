/*
 * Flattens a row into one string for searching: title "Tags" with the words "sea" and "sun" gives
 * "Tags sea sun", and an empty text leaves the trailing space.
 */
#include <VelloranForPhotos/kit/ContentValue.h>

#include <foundation/Joined.h>

namespace velloran {

std::string ContentValue::searchDescription() const {
    std::string description = title + " ";
    if (auto* text = std::get_if<TextItem>(&item)) {
        description += text->text;
    } else if (auto* action = std::get_if<ActionItem>(&item)) {
        description += action->text;
    } else if (auto* words = std::get_if<WordsItem>(&item)) {
        description += foundation::joined(words->words, " ");
    }
    return description;
}

} // namespace velloran
