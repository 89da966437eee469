/*
 * Hands each notification to a serial dispatch queue, so the caller returns without waiting for
 * observers.
 */
#include "TaskNotes.h"

#include <foundation/Dispatch.h>
#include <foundation/NotificationCenter.h>

namespace ledgerine {

void postTaskNote(foundation::NotificationName name, foundation::Ref<foundation::Object> object,
                  foundation::UserInfo userInfo) {
    static const foundation::Ref<foundation::DispatchQueue> queue =
        foundation::DispatchQueue::makeSerial("ledgerine.task-notes");
    // The closure holds its own reference to the object, keeping it alive until the post is done.
    queue->async([name = std::move(name), object = std::move(object), userInfo = std::move(userInfo)] {
        foundation::NotificationCenter::defaultCenter().post(name, object, userInfo);
    });
}

} // namespace ledgerine
