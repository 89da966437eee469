#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <cstdint>
#include <vector>

namespace velloran {

// The sheet that lists the tasks of the shared task manager while they run. Tasks added while it is
// open are appended; a task that finishes while the window is visible stays listed with its final
// status, and finished tasks are dropped when a task is removed while the window is hidden.
class TaskManagerWindowController : public TouchBarWindowController,
                                    public appkit::TableViewDataSource,
                                    public appkit::TableViewDelegate {
    VL_OBJECT(TaskManagerWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "TaskManagerWindow";
    static constexpr double rowHeight = 38.0;
    static void registerOutlets(appkit::OutletTable& table);

    static const foundation::Ref<TaskManagerWindowController>& shared();

    const std::vector<foundation::Ref<ledgerine::AbstractTask>>& tasks() const { return m_tasks; }

    virtual void setupTouchBar();
    virtual void reloadComponents();
    virtual void reloadFilteredTasks();
    virtual void taskManagerDidAddTask(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& taskManagerDidAddTaskSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& taskManagerDidRemoveTaskSubscriber();
    virtual void closeSheet(const foundation::Ref<foundation::Object>& sender);

    foundation::Ref<appkit::View> makeStatusTableCellView(int row);
    foundation::Ref<appkit::View> makeDescriptionTableCellView(int row);
    foundation::Ref<appkit::View> makeProgressTableCellView(int row);
    foundation::Ref<appkit::View> makeMoreTableCellView(int row);

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool shouldSelectRow(appkit::TableView& table, int row) override;
    double heightOfRow(appkit::TableView& table, int row) override;

protected:
    TaskManagerWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void deinit() override;
    void windowDidLoad() override;

private:
    void taskManagerDidRemoveTask();
    foundation::Ref<quillet::NoteSubscriber>
    makeTaskManagerSubscriber(foundation::NotificationName name) const;

    appkit::Outlet<appkit::TextField> m_noTasksTextField;
    appkit::Outlet<appkit::TableView> m_taskTableView;
    std::vector<foundation::Ref<ledgerine::AbstractTask>> m_tasks;
    // The last add that the window's load took in; the notes of those adds add no row.
    std::uint64_t m_listedAddNumber{0};
    foundation::Ref<quillet::NoteSubscriber> m_taskManagerDidAddTaskSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_taskManagerDidRemoveTaskSubscriber;
};

} // namespace velloran
