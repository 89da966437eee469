/*
 * Registers the classes of the three libraries first, then runs the interface file checker over
 * the seven panel windows' files in the source tree and expects it to report no problem for each.
 */
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/Registration.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TagPanelInterfaceFiles, connectOnlyOutletsActionsAndKeysTheirClassesHave) {
    appkit::registerClasses();
    velloran::registerKitClasses();
    velloran::registerTagPanelClasses();
    for (const char* name :
         {"TagFilterOptionsWindow", "TagManageOptionsWindow", "TagNamePickerWindow", "TagStreamPickerWindow",
          "TagNamesPickerWindow", "TagStreamsPickerWindow", "TagValueSyncWindow"}) {
        auto path = std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources/" + name + ".ui.json";
        auto problems = appkit::checkInterfaceFile(path);
        // An expectation rather than an assertion, so one bad file doesn't keep the rest from
        // being checked.
        EXPECT_TRUE(problems.empty()) << name << ":\n" << testing::PrintToString(problems);
    }
}

} // namespace
