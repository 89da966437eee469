#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <ledgerine/tasks/AbstractTask.h>

#include <quillet/NoteSubscriber.h>

#include <foundation/OperationQueue.h>

#include <any>

namespace velloran {

// The task a task cell shows: its object value when that is a Ledgerine task, otherwise none.
inline foundation::Ref<ledgerine::AbstractTask> abstractTaskOf(const std::any& value) {
    return FileItemTableCellView::objectValueAs<ledgerine::AbstractTask>(value);
}

// Tasks post from their own notes queue; the cells change views, so they hear the notes on the main
// queue.
inline foundation::Ref<quillet::NoteSubscriber> makeTaskCellSubscriber(foundation::NotificationName name) {
    auto subscriber = foundation::make<quillet::NoteSubscriber>();
    subscriber->setName(std::move(name));
    subscriber->setQueue(foundation::OperationQueue::main());
    return subscriber;
}

} // namespace velloran
