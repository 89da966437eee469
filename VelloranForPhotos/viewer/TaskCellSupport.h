#pragma once

#include <ledgerine/tasks/AbstractTask.h>

#include <quillet/NoteSubscriber.h>

#include <foundation/OperationQueue.h>

#include <any>

namespace velloran {

// The task a task cell shows: its object value when that is a Ledgerine task, otherwise none.
inline foundation::Ref<ledgerine::AbstractTask> abstractTaskOf(const std::any& value)
{
    if (auto* task = std::any_cast<foundation::Ref<ledgerine::AbstractTask>>(&value))
        return *task;
    if (auto* object = std::any_cast<foundation::Ref<foundation::Object>>(&value))
        return foundation::dynamicCast<ledgerine::AbstractTask>(*object);
    return nullptr;
}

// Tasks post from their own notes queue; the cells change views, so they hear the notes on the main
// queue.
inline foundation::Ref<quillet::NoteSubscriber> makeTaskCellSubscriber(foundation::NotificationName name)
{
    auto subscriber = foundation::make<quillet::NoteSubscriber>();
    subscriber->setName(std::move(name));
    subscriber->setQueue(foundation::OperationQueue::main());
    return subscriber;
}

} // namespace velloran
