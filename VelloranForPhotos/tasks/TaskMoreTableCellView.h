#pragma once

#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

#include <ledgerine/Forward.h>

namespace velloran {

// The ellipsis button of a task's row; its menu's cancel item reaches this cell first, so it cancels the
// task of its own row.
class TaskMoreTableCellView : public FileMoreTableCellView {
    VL_OBJECT(TaskMoreTableCellView, FileMoreTableCellView)
public:
    static std::string columnIdentifier() { return "TaskMoreTableColumn"; }
    static std::string defaultIdentifier() { return "TaskMoreTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    foundation::Ref<ledgerine::AbstractTask> abstractTask() const;
    virtual bool canCancelTask() const;
    virtual void cancelTask(const foundation::Ref<foundation::Object>& sender);

protected:
    TaskMoreTableCellView() = default;
    explicit TaskMoreTableCellView(const graphics::Rect& frame) : FileMoreTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);
};

} // namespace velloran
