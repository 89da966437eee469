/*
 * Declares the tag types for code that needs only their names.
 */
#pragma once

namespace tagwright {

class TagFilePathFilter;
class TagItem;
class TagKey;
class TagName;
class TagStream;
class TagType;

} // namespace tagwright
