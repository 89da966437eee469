/*
 * Declares a table cell that puts a bar into the layout of the file image cell and refreshes it
 * from its task. The bar and the subscriber are made on demand by their accessors, and the
 * observation hooks start and stop the subscriber.
 */
#pragma once

#include <VelloranForPhotos/kit/FileImageTableCellView.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>

namespace velloran {

// The progress bar of a task; follows the task's progress notes.
class TaskProgressTableCellView : public FileImageTableCellView {
    VL_OBJECT(TaskProgressTableCellView, FileImageTableCellView)
public:
    static std::string columnIdentifier() { return "TaskProgressTableColumn"; }
    static std::string defaultIdentifier() { return "TaskProgressTableCellView"; }
    // The virtual forms return the same strings as the static ones, so base class code reaches
    // them through a cell.
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    foundation::Ref<ledgerine::AbstractTask> abstractTask() const;
    virtual const foundation::Ref<appkit::ProgressIndicator>& progressIndicator();
    virtual const foundation::Ref<quillet::NoteSubscriber>& taskDidProgressSubcriber();

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void startObservations() override;
    void stopObservations() override;

protected:
    TaskProgressTableCellView() = default;
    explicit TaskProgressTableCellView(const graphics::Rect& frame) : FileImageTableCellView(frame) {}
    void deinit() override;

private:
    // Null until progressIndicator() is first called, so use the accessor.
    foundation::Ref<appkit::ProgressIndicator> m_progressIndicator;
    foundation::Ref<quillet::NoteSubscriber> m_taskDidProgressSubcriber;
};

} // namespace velloran
