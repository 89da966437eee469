#include <VelloranForPhotos/editors/EditorClasses.h>

#include <tagwright/TagItem.h>

#include <array>

// Each class object lives beside its editor; here are the factory's rules and the list.
namespace velloran::EditorClasses {

const EditorClass& editionViewControllerType(const tagwright::TagItem& tagItem) {
    using tagwright::TagType;
    const auto type = tagItem.type();
    // The first rule that holds decides: sequences before choices, choices before the type's own editor,
    // and the country type (which also counts as a string) before the text editor.
    if (type.isString() && tagItem.isInSequence()) return KeywordEditionViewController();
    if (tagItem.isInSequence()) return TextEditionViewController();
    if (!tagItem.choices().empty()) return EnumEditionViewController();
    if (type == TagType::speed) return SpeedEditionViewController();
    if (type == TagType::countryCode) return CountryEditionViewController();
    if (type.isString()) return TextEditionViewController();
    if (type.isNumber()) return NumberEditionViewController();
    if (type == TagType::boolean) return BooleanEditionViewController();
    if (type.isDateTime() || type.isDate() || type.isTime()) return DateTimeEditionViewController();
    if (type == TagType::base64Image) return ImageB64EditionViewController();
    return UnknownEditionViewController();
}

const EditorClass& actionViewControllerType(const tagwright::TagItem& tagItem) {
    const auto type = tagItem.type();
    if (type.isDate() || type.isTime() || type.isDateTime()) return DateTimeActionViewController();
    return editionViewControllerType(tagItem);
}

std::span<const EditorClass* const> all() {
    static const std::array<const EditorClass*, 13> classes{
        &GenericEditionViewController(),  &TextEditionViewController(),
        &NumberEditionViewController(),   &DateTimeEditionViewController(),
        &DateTimeActionViewController(),  &BooleanEditionViewController(),
        &EnumEditionViewController(),     &CountryEditionViewController(),
        &SpeedEditionViewController(),    &KeywordEditionViewController(),
        &ImageB64EditionViewController(), &NotWritableEditionViewController(),
        &UnknownEditionViewController()};
    return classes;
}

const EditorClass* named(std::string_view name) {
    for (const auto* editorClass : all())
        if (editorClass->name() == name) return editorClass;
    return nullptr;
}

} // namespace velloran::EditorClasses
