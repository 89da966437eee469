#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>

#include <tagwright/Forward.h>

#include <span>
#include <string_view>

// The class objects of the value editors, one per class, named after it and defined beside its editor.
// Each lives for the whole run.
namespace velloran::EditorClasses {

const EditorClass& GenericEditionViewController();
const EditorClass& TextEditionViewController();
const EditorClass& NumberEditionViewController();
const EditorClass& DateTimeEditionViewController();
const EditorClass& DateTimeActionViewController();
const EditorClass& BooleanEditionViewController();
const EditorClass& EnumEditionViewController();
const EditorClass& CountryEditionViewController();
const EditorClass& SpeedEditionViewController();
const EditorClass& KeywordEditionViewController();
const EditorClass& ImageB64EditionViewController();
const EditorClass& NotWritableEditionViewController();
const EditorClass& UnknownEditionViewController();

// The editor of a tag, from its type, whether it holds a sequence and whether it has enumerated choices.
// Tags no editor handles get UnknownEditionViewController; never NotWritableEditionViewController or
// DateTimeActionViewController.
const EditorClass& editionViewControllerType(const tagwright::TagItem& tagItem);
// For pages that state an edit of the value: DateTimeActionViewController for date and time tags (held
// in sequence or not), the editor of the tag for the others.
const EditorClass& actionViewControllerType(const tagwright::TagItem& tagItem);

// Every class above, the base first.
std::span<const EditorClass* const> all();
// The class of that name, for hosts that name a class; none for any other name.
const EditorClass* named(std::string_view name);

} // namespace velloran::EditorClasses
