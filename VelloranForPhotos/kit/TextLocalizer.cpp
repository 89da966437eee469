/*
 * Looks a key up in a bundle's strings table and formats the text found with the caller's
 * arguments. localized() fills a TextLocalizer and hands over to its localizedString(), which
 * picks the bundle, fetches the text and formats only when there is something to insert.
 */
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <foundation/Bundle.h>
#include <foundation/Fatal.h>
#include <foundation/Locale.h>

namespace velloran {

const foundation::Ref<foundation::Bundle>& mainBundle() {
    static const foundation::Ref<foundation::Bundle> bundle = foundation::Bundle::main();
    return bundle;
}

std::string TextLocalizer::localizedString() const {
    if (!key) foundation::fatal("No localized string has been set.");
    const auto& source = bundle ? bundle : mainBundle();
    std::string text = source->localizedString(
        key->rawValue, value, tableName ? std::optional<std::string_view>(*tableName) : std::nullopt);
    if (!arguments) return text;
    if (arguments->size() > maxArguments) foundation::fatal("TextLocalizer requires less than 4 arguments.");
    // localized() always sets the vector, so its calls without arguments end here, not at the
    // check above.
    if (arguments->empty()) return text;
    return foundation::localizedFormat(text, *arguments, foundation::Locale::current());
}

std::string localized(std::string_view key, std::span<const foundation::FormatArgument> arguments) {
    TextLocalizer localizer{
        .bundle = mainBundle(),
        .tableName = std::nullopt,
        .key = LocalizerString(std::string(key)),
        .value = {},
        .comment = {},
        .arguments = std::vector<foundation::FormatArgument>(arguments.begin(), arguments.end()),
    };
    return localizer.localizedString();
}

} // namespace velloran
