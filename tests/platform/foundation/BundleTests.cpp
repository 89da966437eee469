/*
 * Checks string-table and resource lookup in a bundle against real files in a temporary folder.
 * Each test writes its files first and then opens a bundle over that folder. The last one goes
 * through the shared main bundle instead, so its environment variable has to be in place before
 * the first call.
 */
#include <foundation/Bundle.h>
#include <foundation/FileManager.h>
#include <foundation/Log.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

using foundation::Bundle;
using foundation::FileManager;

TEST(Bundle, LocalizedStringFallsBackToValueThenKey) {
    TempFolder folder;
    FileManager::writeAtomically(
        folder.file("Localizable.strings"),
        std::string_view("\"Hello\" = \"Hello, %@\";\nbroken line\n\"Bye\" = \"Bye\";\n"));
    FileManager::createDirectory(folder.file("en.lproj"));
    FileManager::writeAtomically(folder.file("en.lproj/Other.strings"),
                                 std::string_view("\"Key\" = \"Other\";"));
    std::vector<std::string> warnings;
    // The sink holds the vector by reference. It is taken off before the ASSERT below, which can
    // leave the test early and destroy the vector.
    foundation::Log::setSink(
        [&](foundation::Log::Level, std::string_view line) { warnings.emplace_back(line); });

    auto bundle = Bundle::withResourcesPath(folder.path());
    EXPECT_EQ(bundle->localizedString("Hello"), "Hello, %@");
    EXPECT_EQ(bundle->localizedString("Bye"), "Bye");
    EXPECT_EQ(bundle->localizedString("MissingKey"), "MissingKey");
    EXPECT_EQ(bundle->localizedString("MissingKey", "Default"), "Default");
    // Other.strings lies only in en.lproj, so a hit means the language folder is searched as well
    // as the top one.
    EXPECT_EQ(bundle->localizedString("Key", {}, "Other"), "Other");
    EXPECT_EQ(bundle->localizedString("Key", {}, "NoSuchTable"), "Key");
    foundation::Log::setSink({});
    // One warning for all six lookups also means that missing keys and a missing table log
    // nothing.
    ASSERT_EQ(warnings.size(), 1u); // the broken line, reported once
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos);
}

TEST(Bundle, ResourceLookupStaysInsideTheFolder) {
    TempFolder folder;
    FileManager::writeAtomically(folder.file("Window.ui"), std::string_view("x"));
    auto bundle = Bundle::withResourcesPath(folder.path());
    EXPECT_TRUE(bundle->url("Window", "ui"));
    EXPECT_FALSE(bundle->url("Missing", "ui"));
    EXPECT_FALSE(bundle->url("../Window", "ui"));
}

// The main bundle's folder is found once per run; no other test here touches it first.
TEST(Bundle, MainTakesItsFolderFromTheEnvironmentFirst) {
    TempFolder folder;
    FileManager::writeAtomically(folder.file("Localizable.strings"), std::string_view("\"K\" = \"V\";"));
    ::setenv("VL_RESOURCES_DIR", folder.path().c_str(), 1);
    EXPECT_EQ(Bundle::main()->resourcesPath(), folder.path());
    EXPECT_EQ(Bundle::main(), Bundle::main());
    EXPECT_EQ(Bundle::main()->localizedString("K"), "V");
}
