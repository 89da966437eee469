#pragma once

#include <VelloranForPhotos/edit_actions/EditorEditionCache.h>

#include <foundation/Object.h>

namespace velloran {

// The edit-values sheet as its step pages see it. The pages read the cache and change it in place;
// those that only apply an action read it and never write it back.
class EditorEditValuesInterfaceController {
public:
    virtual ~EditorEditValuesInterfaceController() = default;

    virtual EditorEditionCache& cache() = 0;
    virtual bool shouldShrinkContent() const = 0;
    virtual void reloadEditionComponents() = 0;
    virtual void reloadEditContent(EditorEditionCache::Step step, bool animated) = 0;
    virtual void goBackEdition(const foundation::Ref<foundation::Object>& sender) = 0;
    virtual void continueEdition(const foundation::Ref<foundation::Object>& sender) = 0;
};

} // namespace velloran
