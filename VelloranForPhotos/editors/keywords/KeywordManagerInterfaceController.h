#pragma once

#include <ledgerine/Forward.h>

#include <foundation/Forward.h>

namespace velloran {

// The keyword manager window as its outline and its rows' buttons see it: whether its keyword sheet is
// open, the keywords a row's menu makes, edits and deletes, and the delete key's action. The window
// adopts it; the others hold it weakly.
class KeywordManagerInterfaceController {
public:
    virtual ~KeywordManagerInterfaceController() = default;

    virtual bool isEditingKeywordItem() const = 0;
    virtual void performEditKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) = 0;
    virtual void performCreateKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& parent) = 0;
    virtual void performDeleteKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) = 0;
    virtual void deleteKeywords(const foundation::Ref<foundation::Object>& sender) = 0;
};

} // namespace velloran
