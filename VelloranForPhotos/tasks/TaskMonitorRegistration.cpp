/*
 * Makes the task window controller and its four cell classes known to the interface registry, so
 * that an interface naming one of them can be built.
 */
#include <VelloranForPhotos/tasks/TaskMonitorRegistration.h>

#include <VelloranForPhotos/tasks/TaskDescriptionTableCellView.h>
#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>
#include <VelloranForPhotos/tasks/TaskMoreTableCellView.h>
#include <VelloranForPhotos/tasks/TaskProgressTableCellView.h>
#include <VelloranForPhotos/tasks/TaskStatusTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerTaskMonitorClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<TaskManagerWindowController>();
    // One cell class for each make...TableCellView method of the window controller.
    InterfaceRegistry::registerClass<TaskStatusTableCellView>();
    InterfaceRegistry::registerClass<TaskDescriptionTableCellView>();
    InterfaceRegistry::registerClass<TaskProgressTableCellView>();
    InterfaceRegistry::registerClass<TaskMoreTableCellView>();
}

} // namespace velloran
