#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>

#include <span>
#include <string_view>

// The class objects of the value editors, one per class, named after it. Each lives for the whole run.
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

// Every class above, the base first.
std::span<const EditorClass* const> all();
// The class of that name, for hosts that name a class; none for any other name.
const EditorClass* named(std::string_view name);

} // namespace velloran::EditorClasses
