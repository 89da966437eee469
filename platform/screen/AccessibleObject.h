#pragma once

#include <atk/atk.h>

namespace screen {

class AccessibleNode;

// The AtkObject of an AccessibleNode: a GObject type for each set of interfaces a node offers
// (AccessibleNode::interfaces()), registered when first needed, whose every call asks the node. Once the
// node is gone (detached) the object is defunct and answers as an empty one.
AtkObject* makeAccessibleObject(AccessibleNode& node);
// Null for an object of another type or one whose node is gone.
AccessibleNode* accessibleNodeOf(AtkObject* object);
void detachAccessibleObject(AtkObject* object);

} // namespace screen
