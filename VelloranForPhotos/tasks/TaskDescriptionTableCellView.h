/*
 * Declares a text cell bound to a Ledgerine task, with the identifiers by which the task manager's
 * table picks and makes it. Its observation methods share one subscriber, made on first use.
 */
#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

namespace velloran {

// The description of a task, read again at each of its status notes.
class TaskDescriptionTableCellView : public FileTextTableCellView {
    VL_OBJECT(TaskDescriptionTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "TaskDescriptionTableColumn"; }
    static std::string defaultIdentifier() { return "TaskDescriptionTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // Null when the object value is not a task, so callers must test it.
    foundation::Ref<ledgerine::AbstractTask> abstractTask() const;
    // Not a plain getter: the first call makes the subscriber. The reference is to the member and
    // must not outlive the cell.
    virtual const foundation::Ref<quillet::NoteSubscriber>& taskDidChangeStatusSubcriber();

    void reloadComponentValue() override;
    void startObservations() override;
    void stopObservations() override;

protected:
    TaskDescriptionTableCellView() = default;
    explicit TaskDescriptionTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override;

private:
    // Null until the accessor is first called; deinit() relies on this to skip a cell that has not
    // used one.
    foundation::Ref<quillet::NoteSubscriber> m_taskDidChangeStatusSubcriber;
};

} // namespace velloran
