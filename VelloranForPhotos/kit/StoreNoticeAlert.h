#pragma once

#include <ledgerine/StoreNotices.h>

#include <appkit/Forward.h>

namespace velloran {

// Tells the user, once, that a store was set aside when it was read: a sheet on the store's window, which
// calls this when it first loads. Nothing happens when there is nothing to tell.
void showStoreNotice(appkit::WindowController& controller, ledgerine::StoreNotices::Store store);

} // namespace velloran
