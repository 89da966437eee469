#include <VelloranForPhotos/kit/ContentValue.h>

namespace velloran {

std::string ContentValue::searchDescription() const {
    std::string description = title + " ";
    if (auto* text = std::get_if<TextItem>(&item)) {
        description += text->text;
    } else if (auto* action = std::get_if<ActionItem>(&item)) {
        description += action->text;
    } else if (auto* words = std::get_if<WordsItem>(&item)) {
        for (std::size_t i = 0; i < words->words.size(); ++i) {
            if (i) description += ' ';
            description += words->words[i];
        }
    }
    return description;
}

} // namespace velloran
