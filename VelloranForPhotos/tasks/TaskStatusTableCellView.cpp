/*
 * Shows a task's state in a table cell as either a symbol or a spinner. The status picks the
 * symbol, and reloadComponentValue() shows the spinner only where a running task leaves the symbol
 * out. The four symbols are shared by the cells, while each cell has its own spinner and
 * subscriber.
 */
#include <VelloranForPhotos/tasks/TaskStatusTableCellView.h>

#include <VelloranForPhotos/tasks/TaskCellSupport.h>

#include <quillet/ui/AppKitHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Button.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/StackView.h>

namespace velloran {

namespace {

using Status = ledgerine::AbstractTask::Status;

// Made once and shared by every status cell.
const std::optional<graphics::Image>& statusImage(const char* name) {
    // All four images are made on the first call, whichever name is asked for, and live until the
    // program ends, so the returned reference stays valid.
    static const std::optional<graphics::Image> circle =
        quillet::systemSymbolImage("circle", 15, graphics::FontWeight::bold);
    static const std::optional<graphics::Image> checkmark =
        quillet::systemSymbolImage("checkmark.circle", 15, graphics::FontWeight::bold);
    static const std::optional<graphics::Image> exclamation =
        quillet::systemSymbolImage("exclamationmark.circle", 15, graphics::FontWeight::bold);
    static const std::optional<graphics::Image> xmark =
        quillet::systemSymbolImage("xmark.circle", 15, graphics::FontWeight::bold);
    // A string_view compares the characters; comparing the char pointers would only test
    // addresses. An unlisted name falls through to the circle.
    const std::string_view which = name;
    if (which == "checkmark.circle") return checkmark;
    if (which == "exclamationmark.circle") return exclamation;
    if (which == "xmark.circle") return xmark;
    return circle;
}

} // namespace

foundation::Ref<ledgerine::AbstractTask> TaskStatusTableCellView::abstractTask() const {
    return abstractTaskOf(objectValue());
}

const foundation::Ref<appkit::ProgressIndicator>& TaskStatusTableCellView::progressIndicator() {
    if (!m_progressIndicator) {
        m_progressIndicator = foundation::make<appkit::ProgressIndicator>(graphics::Rect::square(22));
        m_progressIndicator->setIndeterminate(true);
        m_progressIndicator->setStyle(appkit::ProgressIndicatorStyle::spinning);
        m_progressIndicator->setControlSize(graphics::ControlSize::small);
    }
    return m_progressIndicator;
}

const foundation::Ref<quillet::NoteSubscriber>& TaskStatusTableCellView::taskDidChangeStatusSubcriber() {
    if (!m_taskDidChangeStatusSubcriber)
        m_taskDidChangeStatusSubcriber =
            makeTaskCellSubscriber(ledgerine::AbstractTask::didUpdateStatusNotification);
    return m_taskDidChangeStatusSubcriber;
}

// No image has two meanings, no task or a running one, so a caller has to look at the task to tell
// them apart.
std::optional<graphics::Image> TaskStatusTableCellView::imageForAbstractTaskStatus() const {
    auto task = abstractTask();
    if (!task) return std::nullopt;
    switch (task->status()) {
    case Status::running:
        return std::nullopt;
    case Status::done:
        // A task can be done and still have errors: with an empty list it gets the checkmark, with
        // one error or more the exclamation mark.
        return statusImage(task->errors().empty() ? "checkmark.circle" : "exclamationmark.circle");
    case Status::stopped:
        return statusImage("xmark.circle");
    case Status::notStarted:
        break;
    }
    return statusImage("circle");
}

void TaskStatusTableCellView::addComponentsToView() {
    FileImageTableCellView::addComponentsToView();
    stackView()->insertArrangedSubview(progressIndicator(), 0);
}

void TaskStatusTableCellView::reloadComponentValue() {
    FileImageTableCellView::reloadComponentValue();
    auto image = imageForAbstractTaskStatus();
    auto& button = selectionButton();
    button->setImage(image);
    button->setHidden(!image);
    // Only a running task spins: a cell without a task shows nothing at all.
    auto task = abstractTask();
    // The status is read a second time here, so the test for no image keeps symbol and spinner
    // from showing together if it changed in between. Running gives no image and a spinner;
    // stopped gives the xmark and no spinner.
    const bool spins = !image && task && task->status() == Status::running;
    quillet::setAnimating(*progressIndicator(), spins);
    progressIndicator()->setHidden(!spins);
}

void TaskStatusTableCellView::startObservations() {
    startObservingTask(*this, *taskDidChangeStatusSubcriber());
}

void TaskStatusTableCellView::stopObservations() {
    taskDidChangeStatusSubcriber()->stop();
}

void TaskStatusTableCellView::deinit() {
    // Uses the member directly, since the accessor would make a subscriber just to stop it.
    stopObservingTask(m_taskDidChangeStatusSubcriber);
    FileImageTableCellView::deinit();
}

} // namespace velloran
