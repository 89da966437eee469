#pragma once

#include <foundation/Object.h>

namespace ledgerine {

// What the preset manager's selection holds: groups and presets side by side. Two are the same exactly
// when they are one object; nothing compares them by their content.
class EquatableObject : public foundation::Object {
    VL_OBJECT(EquatableObject, foundation::Object)
protected:
    EquatableObject() = default;
};

} // namespace ledgerine
