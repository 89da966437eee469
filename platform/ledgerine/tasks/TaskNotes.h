#pragma once

#include <foundation/Notification.h>
#include <foundation/Object.h>

namespace ledgerine {

// Posts the notifications of tasks and of the task manager in order on a serial queue of their own. A
// post to observers that asked for the main queue waits for the main thread; from here it never holds
// up a worker, so tasks (and runNow() on the main thread) go on while the main thread is busy.
void postTaskNote(foundation::NotificationName name, foundation::Ref<foundation::Object> object,
                  foundation::UserInfo userInfo = {});

} // namespace ledgerine
