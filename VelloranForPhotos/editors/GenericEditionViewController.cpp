#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <VelloranForPhotos/editors/EditorClasses.h>

#include <tagwright/TagItem.h>

namespace velloran {

const EditorClass&
GenericEditionViewController::editionViewControllerType(const tagwright::TagItem& tagItem) {
    using tagwright::TagType;
    const auto type = tagItem.type();
    // The first rule that holds decides: sequences before choices, choices before the type's own editor,
    // and the country type (which also counts as a string) before the text editor.
    if (type.isString() && tagItem.isInSequence()) return EditorClasses::KeywordEditionViewController();
    if (tagItem.isInSequence()) return EditorClasses::TextEditionViewController();
    if (!tagItem.choices().empty()) return EditorClasses::EnumEditionViewController();
    if (type == TagType::speed) return EditorClasses::SpeedEditionViewController();
    if (type == TagType::countryCode) return EditorClasses::CountryEditionViewController();
    if (type.isString()) return EditorClasses::TextEditionViewController();
    if (type.isNumber()) return EditorClasses::NumberEditionViewController();
    if (type == TagType::boolean) return EditorClasses::BooleanEditionViewController();
    if (type.isDateTime() || type.isDate() || type.isTime())
        return EditorClasses::DateTimeEditionViewController();
    if (type == TagType::base64Image) return EditorClasses::ImageB64EditionViewController();
    return EditorClasses::UnknownEditionViewController();
}

const EditorClass& GenericEditionViewController::actionViewControllerType(const tagwright::TagItem& tagItem) {
    const auto type = tagItem.type();
    if (type.isDate() || type.isTime() || type.isDateTime())
        return EditorClasses::DateTimeActionViewController();
    return editionViewControllerType(tagItem);
}

} // namespace velloran
