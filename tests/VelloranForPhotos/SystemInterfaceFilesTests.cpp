#include <VelloranForPhotos/SystemRegistration.h>

#include <appkit/InterfaceLoader.h>

#include <gtest/gtest.h>

// Every interface file the system ships connects only outlets, actions and keys its classes have, so a
// misspelt selector fails here instead of doing nothing for the user.
TEST(SystemInterfaceFiles, everyFileMatchesItsClasses) {
    velloran::registerSystemClasses();
    auto problems = appkit::checkInterfaceFolder(std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources");
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}
