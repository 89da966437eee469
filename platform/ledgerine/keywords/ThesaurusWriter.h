#pragma once

#include <ledgerine/keywords/KeywordItem.h>

#include <string>
#include <vector>

namespace foundation {
class URL;
}

namespace ledgerine {

// Writes keywords as a keyword text file, in the form ThesaurusReader.h describes.
class ThesaurusWriter {
public:
    // The file is written beside the target and renamed over it, so a failed write leaves an existing
    // file as it was; a folder at the address is refused and left alone. Throws foundation::Error, also
    // for a tree the reader could not read back (a name that is not UTF-8, a file over the reader's size).
    void write(const std::vector<foundation::Ref<KeywordItem>>& items, const foundation::URL& url) const;
    // The file's text.
    std::string encode(const std::vector<foundation::Ref<KeywordItem>>& items) const;
};

} // namespace ledgerine
