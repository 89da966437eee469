#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>
#include <VelloranForPhotos/viewer/HelperClassRegistration.h>
#include <VelloranForPhotos/viewer/ViewerKitRegistration.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/Registration.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TagPanelInterfaceFiles, connectOnlyOutletsActionsAndKeysTheirClassesHave) {
    appkit::registerClasses();
    velloran::registerViewerKitClasses();
    velloran::registerHelperClasses();
    velloran::registerTagPanelClasses();
    for (const char* name : {"TagFilterOptionsWindow", "TagManageOptionsWindow", "TagNamePickerWindow", "TagStreamPickerWindow",
                             "TagNamesPickerWindow", "TagStreamsPickerWindow", "TagValueSyncWindow"}) {
        auto path = std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources/" + name + ".ui.json";
        auto problems = appkit::checkInterfaceFile(path);
        EXPECT_TRUE(problems.empty()) << name << ":\n" << testing::PrintToString(problems);
    }
}

} // namespace
