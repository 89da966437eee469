/*
 * Takes the store's notice and, when there is one and the controller's window is loaded, shows it
 * as a sheet alert under a localized heading. The single button has no handler, so the alert only
 * informs.
 */
#include <VelloranForPhotos/kit/StoreNoticeAlert.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/Alert.h>
#include <appkit/WindowController.h>

#include <foundation/RunLoop.h>

namespace velloran {

void showStoreNotice(appkit::WindowController& controller, ledgerine::StoreNotices::Store store) {
    const std::optional<std::string> notice = ledgerine::StoreNotices::take(store);
    if (!notice || !controller.isWindowLoaded()) return;
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized("StoreSetAsideMessageText"));
    alert->setInformativeText(*notice);
    alert->addButton(localized("StoreSetAsideOKButton"));
    alert->beginSheetModal(controller.window());
}

} // namespace velloran
