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

// Follows the cell's task through the subscriber, reloading the cell at each note. A value that is no task
// has no notes to follow: observing no object would hear every task.
template <class Cell> void startObservingTask(Cell& cell, quillet::NoteSubscriber& subscriber) {
    auto task = abstractTaskOf(cell.objectValue());
    if (!task) return;
    subscriber.setObject(task);
    subscriber.start<Cell>(
        cell.template selfRef<Cell>(),
        [](Cell& observer, const foundation::Notification&) { observer.reloadComponentValue(); });
}

// Teardown: stops the subscriber if the cell ever made one.
inline void stopObservingTask(const foundation::Ref<quillet::NoteSubscriber>& subscriber) {
    if (subscriber) subscriber->stop();
}

} // namespace velloran
