/*
 * Shows a task's description and keeps it current. The object value supplies the task;
 * startObservations() ties the subscriber to it, and each status note runs reloadComponentValue(),
 * which reads the description again.
 */
#include <VelloranForPhotos/tasks/TaskDescriptionTableCellView.h>

#include <VelloranForPhotos/tasks/TaskCellSupport.h>

#include <appkit/TextField.h>

namespace velloran {

foundation::Ref<ledgerine::AbstractTask> TaskDescriptionTableCellView::abstractTask() const {
    return abstractTaskOf(objectValue());
}

// Made on the first call and then kept, so that starting and stopping act on the same subscriber.
const foundation::Ref<quillet::NoteSubscriber>& TaskDescriptionTableCellView::taskDidChangeStatusSubcriber() {
    if (!m_taskDidChangeStatusSubcriber)
        m_taskDidChangeStatusSubcriber =
            makeTaskCellSubscriber(ledgerine::AbstractTask::didUpdateStatusNotification);
    return m_taskDidChangeStatusSubcriber;
}

void TaskDescriptionTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto task = abstractTask();
    // Without a task the text is cleared, so a reused cell does not show an earlier description.
    textTextField()->setStringValue(task ? task->description() : std::string());
}

void TaskDescriptionTableCellView::startObservations() {
    startObservingTask(*this, *taskDidChangeStatusSubcriber());
}

void TaskDescriptionTableCellView::stopObservations() {
    taskDidChangeStatusSubcriber()->stop();
}

// Passes the field, not the accessor, which would make a subscriber only to stop it. The notes are
// stopped before the base class is torn down.
void TaskDescriptionTableCellView::deinit() {
    stopObservingTask(m_taskDidChangeStatusSubcriber);
    FileTextTableCellView::deinit();
}

} // namespace velloran
