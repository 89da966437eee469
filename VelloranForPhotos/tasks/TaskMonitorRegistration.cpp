#include <VelloranForPhotos/viewer/TaskMonitorRegistration.h>

#include <VelloranForPhotos/viewer/TaskDescriptionTableCellView.h>
#include <VelloranForPhotos/viewer/TaskManagerWindowController.h>
#include <VelloranForPhotos/viewer/TaskMoreTableCellView.h>
#include <VelloranForPhotos/viewer/TaskProgressTableCellView.h>
#include <VelloranForPhotos/viewer/TaskStatusTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerTaskMonitorClasses()
{
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<TaskManagerWindowController>();
    InterfaceRegistry::registerClass<TaskStatusTableCellView>();
    InterfaceRegistry::registerClass<TaskDescriptionTableCellView>();
    InterfaceRegistry::registerClass<TaskProgressTableCellView>();
    InterfaceRegistry::registerClass<TaskMoreTableCellView>();
}

} // namespace velloran
