#include <VelloranForPhotos/tasks/TaskMoreTableCellView.h>

#include <VelloranForPhotos/tasks/TaskCellSupport.h>

#include <appkit/UserInterfaceItem.h>

#include <foundation/ActionTable.h>

namespace velloran {

void TaskMoreTableCellView::registerActions(foundation::ActionTable& table) {
    table.add("cancelTask:", &TaskMoreTableCellView::cancelTask, &TaskMoreTableCellView::canCancelTask);
}

foundation::Ref<ledgerine::AbstractTask> TaskMoreTableCellView::abstractTask() const {
    return abstractTaskOf(objectValue());
}

bool TaskMoreTableCellView::canCancelTask() const {
    auto task = abstractTask();
    return task && task->status() == ledgerine::AbstractTask::Status::running;
}

void TaskMoreTableCellView::cancelTask(const foundation::Ref<foundation::Object>&) {
    // Asked again: the task may have left the running state since the menu was shown.
    if (canCancelTask()) abstractTask()->cancel();
}

} // namespace velloran
