/*
 * Declares a table cell whose image button and spinner take turns in showing a task's state. It
 * builds on the file image cell, whose selection button carries the symbol, and adds the spinner
 * and a status subscriber, both made on first use.
 */
#pragma once

#include <VelloranForPhotos/kit/FileImageTableCellView.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>

#include <graphics/Image.h>

#include <optional>

namespace velloran {

// The status symbol of a task, or a spinner while the task runs; follows the task's status notes.
class TaskStatusTableCellView : public FileImageTableCellView {
    VL_OBJECT(TaskStatusTableCellView, FileImageTableCellView)
public:
    static std::string columnIdentifier() { return "TaskStatusTableColumn"; }
    static std::string defaultIdentifier() { return "TaskStatusTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    foundation::Ref<ledgerine::AbstractTask> abstractTask() const;
    virtual const foundation::Ref<appkit::ProgressIndicator>& progressIndicator();
    virtual const foundation::Ref<quillet::NoteSubscriber>& taskDidChangeStatusSubcriber();
    // Empty both without a task and while the task runs; reloadComponentValue() separates the two
    // cases.
    virtual std::optional<graphics::Image> imageForAbstractTaskStatus() const;

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void startObservations() override;
    void stopObservations() override;

protected:
    TaskStatusTableCellView() = default;
    explicit TaskStatusTableCellView(const graphics::Rect& frame) : FileImageTableCellView(frame) {}
    void deinit() override;

private:
    // Null until progressIndicator() is first called.
    foundation::Ref<appkit::ProgressIndicator> m_progressIndicator;
    // Null until its accessor is first called; deinit() reads it without creating one.
    foundation::Ref<quillet::NoteSubscriber> m_taskDidChangeStatusSubcriber;
};

} // namespace velloran
