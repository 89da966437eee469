#pragma once

#include <foundation/Object.h>

#include <tagwright/TagName.h>

#include <vector>

namespace ledgerine {

class TagEditor;

// Copies from a list of editors to the tag pasteboard: the values of the first editor that has any of
// the tags (or the coordinate), with a text of them, "name<TAB>value" per line. Nothing is copied when
// no editor has one.
void copyGPSCoordinate(const std::vector<foundation::Ref<TagEditor>>& editors);
void copyTags(const std::vector<foundation::Ref<TagEditor>>& editors,
              const std::vector<tagwright::TagName>& tagNames);

} // namespace ledgerine
