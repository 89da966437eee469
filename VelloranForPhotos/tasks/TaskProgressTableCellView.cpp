/*
 * Draws a task's progress as a bar in a table cell. The task comes from the cell's object value
 * each time it is needed, so a cell that is given another row's task keeps no stale pointer to the
 * earlier one.
 */
#include <VelloranForPhotos/tasks/TaskProgressTableCellView.h>

#include <VelloranForPhotos/tasks/TaskCellSupport.h>

#include <appkit/ProgressIndicator.h>
#include <appkit/StackView.h>

namespace velloran {

foundation::Ref<ledgerine::AbstractTask> TaskProgressTableCellView::abstractTask() const {
    return abstractTaskOf(objectValue());
}

const foundation::Ref<appkit::ProgressIndicator>& TaskProgressTableCellView::progressIndicator() {
    if (!m_progressIndicator) {
        m_progressIndicator = foundation::make<appkit::ProgressIndicator>(bounds());
        m_progressIndicator->setIndeterminate(false);
        m_progressIndicator->setDisplayedWhenStopped(true);
        m_progressIndicator->setControlSize(graphics::ControlSize::regular);
        // The range is 0 to 1 because task->progress() is passed on unscaled: 0.25 fills a quarter
        // of the bar.
        m_progressIndicator->setMinValue(0.0);
        m_progressIndicator->setMaxValue(1.0);
        m_progressIndicator->setStyle(appkit::ProgressIndicatorStyle::bar);
    }
    return m_progressIndicator;
}

const foundation::Ref<quillet::NoteSubscriber>& TaskProgressTableCellView::taskDidProgressSubcriber() {
    if (!m_taskDidProgressSubcriber)
        m_taskDidProgressSubcriber = makeTaskCellSubscriber(ledgerine::AbstractTask::didProgressNotification);
    return m_taskDidProgressSubcriber;
}

void TaskProgressTableCellView::addComponentsToView() {
    FileImageTableCellView::addComponentsToView();
    stackView()->insertArrangedSubview(progressIndicator(), 0);
}

void TaskProgressTableCellView::reloadComponentValue() {
    FileImageTableCellView::reloadComponentValue();
    auto task = abstractTask();
    // Without a task the bar goes back to 0, so that an emptied cell does not keep the last task's
    // value.
    progressIndicator()->setDoubleValue(task ? task->progress() : 0.0);
}

void TaskProgressTableCellView::startObservations() {
    startObservingTask(*this, *taskDidProgressSubcriber());
}

void TaskProgressTableCellView::stopObservations() {
    taskDidProgressSubcriber()->stop();
}

void TaskProgressTableCellView::deinit() {
    // Passes the member, not the accessor, which would create a subscriber during teardown for a
    // cell that never observed.
    stopObservingTask(m_taskDidProgressSubcriber);
    FileImageTableCellView::deinit();
}

} // namespace velloran
