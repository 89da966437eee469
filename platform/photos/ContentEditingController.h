#pragma once

#include <photos/Forward.h>

#include <graphics/Image.h>

#include <functional>
#include <optional>

namespace photos {

// The operations a photo editing extension's principal class offers the library, which calls them on
// the main thread: whether it takes up an earlier edit, the start with the input and a placeholder
// picture, then finish (handing back an output, or none for "nothing changed") or cancel.
class ContentEditingController {
public:
    virtual ~ContentEditingController() = default;

    virtual bool canHandle(const AdjustmentData& adjustmentData) const = 0;
    virtual void startContentEditing(const Ref<ContentEditingInput>& input,
                                     const std::optional<graphics::Image>& placeholderImage) = 0;
    virtual void finishContentEditing(std::function<void(const Ref<ContentEditingOutput>&)> completion) = 0;
    virtual void cancelContentEditing() = 0;
    // Whether the library asks the user before it throws the edit away.
    virtual bool shouldShowCancelConfirmation() const = 0;
};

} // namespace photos
