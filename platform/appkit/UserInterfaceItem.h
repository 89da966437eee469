#pragma once

#include <appkit/Forward.h>
#include <appkit/NibObject.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

namespace appkit {

// An item that interface validation can enable or disable: menu items and toolbar items. Buttons and
// touch-bar items are not validated; code sets their state.
class UserInterfaceItem : public foundation::Object, public NibObject {
    VL_OBJECT(UserInterfaceItem, foundation::Object)
public:
    virtual foundation::Selector action() const = 0;
    virtual long tag() const = 0;
    // The explicit target; null sends the action along the responder chain.
    virtual Ref<foundation::Object> target() const = 0;

protected:
    UserInterfaceItem() = default;
};

} // namespace appkit
