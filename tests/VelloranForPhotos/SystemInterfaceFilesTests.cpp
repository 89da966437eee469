#include <VelloranForPhotos/SystemRegistration.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/LayoutGrowth.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Every interface file the system ships connects only outlets, actions and keys its classes have, so a
// misspelt selector fails here instead of doing nothing for the user.
TEST(SystemInterfaceFiles, everyFileMatchesItsClasses) {
    velloran::registerSystemClasses();
    auto problems = appkit::checkInterfaceFolder(std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources");
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

namespace {

// The file's objects without their owner: its outlets and whatever names the owner are left out.
void leaveOutTheOwner(nlohmann::json& description) {
    if (description.is_array()) {
        for (auto& each : description)
            leaveOutTheOwner(each);
        return;
    }
    if (!description.is_object()) return;
    description.erase("ownerOutlet");
    for (auto it = description.begin(); it != description.end();) {
        if (it.value() == "owner") {
            it = description.erase(it);
            continue;
        }
        leaveOutTheOwner(it.value());
        ++it;
    }
}

} // namespace

// Regression: the tag filter sheet, whose controls keep their size, could be dragged to 1100 x 700 of
// empty grey. A window a person can resize is one whose content shows more as it grows, and the other
// way round, as each interface file gives its window's style mask.
TEST(SystemInterfaceFiles, aWindowIsResizableExactlyWhenItsContentGrows) {
    velloran::registerSystemClasses();
    const std::string folder = std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources";
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".ui.json")) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    int windows = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        auto document = nlohmann::json::parse(in);
        document.erase("ownerClass");
        leaveOutTheOwner(document);
        const auto name = std::filesystem::path(file).filename().string();
        auto contents = appkit::InterfaceLoader::loadString(document.dump(), name, nullptr);
        for (const auto& object : contents.topLevelObjects) {
            auto window = foundation::dynamicCast<appkit::Window>(object);
            if (!window || !window->contentView()) continue;
            ++windows;
            const auto& content = *window->contentView();
            const bool resizable = (window->styleMask() & appkit::windowStyle::resizable) != 0;
            const bool grows = appkit::subviewsGrowAlong(content, appkit::LayoutOrientation::horizontal) ||
                               appkit::subviewsGrowAlong(content, appkit::LayoutOrientation::vertical);
            EXPECT_EQ(resizable, grows) << name
                                        << (grows ? ": its content grows but it is not resizable"
                                                  : ": its content keeps its size but it is resizable");
        }
    }
    EXPECT_GT(windows, 0);
}
