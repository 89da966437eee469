#pragma once

#include <atk/atk.h>

namespace screen {

// The text interfaces of the accessible objects: the node's text read by character, word, line or
// sentence, its caret and selection; and the editing of it, which goes through the view as typing does.
void initAccessibleText(AtkTextIface* iface);
void initAccessibleEditableText(AtkEditableTextIface* iface);

} // namespace screen
