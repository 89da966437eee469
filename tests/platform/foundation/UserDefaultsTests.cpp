/*
 * Tests persistent settings against real files in a temporary configuration folder. Tests write
 * through the shared defaults, drop the shared instance with resetForTesting, and ask for it
 * again, so that what they then read must come from disk. The later tests damage or block the
 * settings file and check two promises: existing content is not lost, and values stay usable in
 * memory when they cannot be saved.
 */
#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/Log.h>
#include <foundation/UserDefaults.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using foundation::Data;
using foundation::Date;
using foundation::FileManager;
using foundation::UserDefaults;

namespace {

// Gives each test an empty settings root. The files land in the "velloran" folder below it, which
// settingsFile and settingsFiles address.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
        // The reset follows the change of environment, so the next standard() or suite() call
        // builds its instance from the new root and not from an earlier test's.
        UserDefaults::resetForTesting();
        foundation::Log::setLevel(foundation::Log::Level::off);
    }
    void TearDown() override {
        // TearDown runs before m_folder is destroyed, so the shared instance is dropped while its
        // folder still exists.
        UserDefaults::resetForTesting();
        foundation::Log::setLevel(foundation::Log::Level::warning);
    }
    std::string settingsFile(const std::string& name) const { return m_folder.file("velloran/" + name); }
    // Comparing the full listing also reveals stray temporary files and backups.
    std::vector<std::string> settingsFiles() const {
        return FileManager::contentsOfDirectory(m_folder.file("velloran"));
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(UserDefaultsTest, EveryKindOfValueRoundTripsThroughTheFile) {
    auto defaults = UserDefaults::standard();
    defaults->set("flag", true);
    // 2^40 does not fit in 32 bits, so a narrowed integer would show up here.
    defaults->set("count", std::int64_t{1} << 40);
    defaults->set("ratio", 0.25);
    defaults->set("name", "Café");
    // A zero byte and bytes that are not valid UTF-8 could not be kept as a plain JSON string.
    defaults->set("bytes", Data{0, 1, 254, 255});
    defaults->set("when", Date{123456.5});
    defaults->set("list", nlohmann::json::array({1, "two"}));
    defaults->set("map", nlohmann::json{{"k", "v"}});
    EXPECT_EQ(defaults->filePath(), settingsFile("standard.json"));

    UserDefaults::resetForTesting();
    auto reread = UserDefaults::standard();
    // A different object shows that the values below were loaded from the file and not remembered.
    ASSERT_NE(reread, defaults);
    EXPECT_EQ(reread->boolValue("flag"), true);
    EXPECT_EQ(reread->integer("count"), std::int64_t{1} << 40);
    EXPECT_EQ(reread->doubleValue("ratio"), 0.25);
    EXPECT_EQ(reread->string("name"), "Café");
    EXPECT_EQ(reread->data("bytes"), (Data{0, 1, 254, 255}));
    EXPECT_EQ(reread->date("when"), Date{123456.5});
    EXPECT_EQ(reread->array("list"), nlohmann::json::array({1, "two"}));
    EXPECT_EQ(reread->dictionary("map"), (nlohmann::json{{"k", "v"}}));

    // Removal must reach the file too, so the next instance no longer finds the name.
    reread->removeObject("name");
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::standard()->string("name"), std::nullopt);
    EXPECT_EQ(settingsFiles(), (std::vector<std::string>{"standard.json"})); // no temporary files left
}

TEST_F(UserDefaultsTest, AValueOfAnotherTypeReadsAsAbsent) {
    auto defaults = UserDefaults::standard();
    defaults->set("text", "1");
    defaults->set("number", 1);
    defaults->set("flag", true);
    defaults->set("real", 1.5);
    // Getters do not convert: the text "1" is no integer, the number 1 no flag and true no
    // integer. The one widening is from integer to double; 1.5 does not read as an integer.
    EXPECT_EQ(defaults->integer("text"), std::nullopt);
    EXPECT_EQ(defaults->boolValue("number"), std::nullopt);
    EXPECT_EQ(defaults->integer("flag"), std::nullopt);
    EXPECT_EQ(defaults->string("number"), std::nullopt);
    EXPECT_EQ(defaults->integer("real"), std::nullopt);
    EXPECT_EQ(defaults->doubleValue("number"), 1.0); // integers read as doubles
    EXPECT_EQ(defaults->data("text"), std::nullopt);
    EXPECT_EQ(defaults->date("real"), std::nullopt);
    EXPECT_EQ(defaults->dictionary("text"), std::nullopt);
    // Binary data is stored as an object with a "$data" key holding base64. This value has the
    // right shape, but "!" is outside the base64 alphabet, so it reads as absent.
    defaults->set("notBase64", nlohmann::json{{"$data", "!!"}});
    EXPECT_EQ(defaults->data("notBase64"), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStored) {
    auto defaults = UserDefaults::standard();
    defaults->registerDefaults({{"style", "medium"}, {"size", 3}});
    EXPECT_EQ(defaults->string("style"), "medium");
    defaults->set("style", "short");
    EXPECT_EQ(defaults->string("style"), "short");
    // The combined view holds stored values over registered ones: "style" is the stored "short",
    // "size" the registered 3.
    auto all = defaults->dictionaryRepresentation();
    EXPECT_EQ(all["style"], "short");
    EXPECT_EQ(all["size"], 3);
    // Registered values are not written to the file.
    auto stored = foundation::JSONValue::parse(FileManager::contents(defaults->filePath()));
    EXPECT_FALSE(stored.contains("size"));
}

// A value over its limit (17 MB) costs only itself at the next start: every other setting reads, and the
// file is not set aside.
TEST_F(UserDefaultsTest, AValueOverItsLimitReadsAsUnsetAndTheOthersStay) {
    auto defaults = UserDefaults::standard();
    defaults->set("kept", 7);
    // The oversized value is set between two ordinary ones, both of which must survive the reload.
    defaults->set("huge", std::string(17 * 1024 * 1024, 'h'));
    defaults->set("also", "here");
    UserDefaults::resetForTesting();
    auto reread = UserDefaults::standard();
    EXPECT_EQ(reread->integer("kept"), 7);
    EXPECT_EQ(reread->string("also"), "here");
    EXPECT_EQ(reread->string("huge"), std::nullopt);
    // A file judged bad is set aside at the next write, so the listing below proves something only
    // after this set.
    reread->set("more", true);
    EXPECT_EQ(settingsFiles(), (std::vector<std::string>{"standard.json"})) << "nothing set aside";
}

TEST_F(UserDefaultsTest, AnUnreadableFileReadsAsDefaultsAndIsKeptAsideOnTheNextWrite) {
    FileManager::createDirectory(m_folder.file("velloran"));
    // The text stops inside the word true, so it is not valid JSON.
    const std::string broken = "{\"kept\": tru";
    FileManager::writeAtomically(settingsFile("standard.json"), std::string_view(broken));

    auto defaults = UserDefaults::standard();
    defaults->registerDefaults({{"kept", false}});
    // The false comes from the registered defaults, since nothing could be read from the file.
    EXPECT_EQ(defaults->boolValue("kept"), false);
    // Reading alone does not touch the file.
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json"))), broken);

    // The first write moves the broken file to standard.json.bad and then saves a new one in its
    // place.
    defaults->set("fresh", 1);
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad"))), broken);
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::standard()->integer("fresh"), 1);

    // A second bad file does not overwrite the first backup.
    FileManager::writeAtomically(settingsFile("standard.json"), std::string_view("[1, 2]"));
    // The reset makes the next instance read the planted file. "[1, 2]" is valid JSON but an array
    // and not an object, so it counts as bad as well.
    UserDefaults::resetForTesting();
    UserDefaults::standard()->set("again", true);
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad"))), broken);
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad.1"))),
              "[1, 2]");
}

// A second, third or hundredth failure never replaces an earlier backup: the next free number is taken.
TEST_F(UserDefaultsTest, EveryBadFileGetsABackupOfItsOwn) {
    FileManager::createDirectory(m_folder.file("velloran"));
    FileManager::writeAtomically(settingsFile("standard.json.bad"), std::string_view("first"));
    // Together with the plain .bad file this takes every name up to .bad.99, so the next backup
    // must be .bad.100.
    for (int n = 1; n <= 99; ++n)
        FileManager::writeAtomically(settingsFile("standard.json.bad." + std::to_string(n)),
                                     "backup " + std::to_string(n));
    FileManager::writeAtomically(settingsFile("standard.json"), std::string_view("not json"));
    UserDefaults::standard()->set("k", 1);
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad.100"))),
              "not json");
    // The first and last of the earlier backups stand for the whole series and must keep their
    // content.
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad"))), "first");
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(settingsFile("standard.json.bad.99"))),
              "backup 99");
}

// A settings file that is there but cannot be opened may be perfectly good: it is neither set aside nor
// replaced by the next write, which stays in memory.
TEST_F(UserDefaultsTest, AFileThatCannotBeOpenedIsNeverMovedOrReplaced) {
    // The make function puts the obstacle at the settings path; the name labels failures and picks
    // out the permission case.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Each obstacle fails in its own way: the link loop can never be resolved, an ordinary
    // blocking open of a FIFO for reading waits for a writer, and mode 0 refuses a normal user.
    // Loading must therefore return without waiting on the FIFO.
    const Case cases[] = {
        {"a link that loops", [](const std::string& path) { ::symlink(path.c_str(), path.c_str()); }},
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }},
        {"a file without read permission",
         [](const std::string& path) {
             FileManager::writeAtomically(path, std::string_view("{\"mine\": true}"));
             ::chmod(path.c_str(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions do not stop the superuser.
        if (std::string(c.name).find("permission") != std::string::npos && ::geteuid() == 0) continue;
        // Each case starts with no shared instance and an empty folder, so nothing carries over
        // from the obstacle before it.
        UserDefaults::resetForTesting();
        FileManager::removeItem(m_folder.path());
        FileManager::createDirectory(m_folder.file("velloran"));
        const std::string path = settingsFile("standard.json");
        c.make(path);
        struct stat before {};
        // lstat describes the link itself, whereas stat would follow the loop and fail.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        auto defaults = UserDefaults::standard();
        EXPECT_EQ(defaults->boolValue("mine"), std::nullopt);
        defaults->set("k", 1);
        EXPECT_EQ(defaults->integer("k"), 1);
        // The value can be read from memory, but false tells the caller that it has not been
        // saved.
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_EQ(settingsFiles(), (std::vector<std::string>{"standard.json"}));
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // Saving by renaming a new file over the path would change the inode, so an equal number
        // shows that the same entry is still there.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

TEST_F(UserDefaultsTest, SuitesAreSeparateFilesAndBadNamesAreRefused) {
    // The suite name becomes the file name, with .json added, so suites with different names do
    // not share keys.
    auto group = UserDefaults::suite("group.velloran.shared");
    ASSERT_TRUE(group);
    group->set("k", "group");
    UserDefaults::standard()->set("k", "standard");
    // Asking again for the same name returns the same instance, and "standard" is simply the name
    // of the standard suite.
    EXPECT_EQ(UserDefaults::suite("group.velloran.shared"), group);
    EXPECT_EQ(UserDefaults::suite("standard"), UserDefaults::standard());
    EXPECT_EQ(group->string("k"), "group");
    EXPECT_TRUE(FileManager::fileExists(settingsFile("group.velloran.shared.json")));
    // Since the name goes into a path, an empty name, a separator, a leading dot and a control
    // character are refused with nullptr.
    for (const char* bad : {"", "../escape", "a/b", ".hidden", "tab\tname"})
        EXPECT_EQ(UserDefaults::suite(bad), nullptr) << bad;
}

TEST_F(UserDefaultsTest, ASuiteWhoseFolderCannotBeMadeIsReported) {
    // The settings root is a file, so the folder inside it cannot exist (whoever runs the test).
    std::string blocker = m_folder.file("not-a-folder");
    FileManager::writeAtomically(blocker, std::string_view("x"));
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    // Without the reset, an instance made for the earlier root could still answer.
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::suite("group.velloran.shared"), nullptr);
    // The standard defaults still work, in memory.
    auto standard = UserDefaults::standard();
    ASSERT_TRUE(standard);
    standard->set("k", 1);
    EXPECT_EQ(standard->integer("k"), 1);
    // Unlike a named suite, the standard defaults are returned even without a folder, so
    // synchronize is where the caller learns that nothing was saved.
    EXPECT_FALSE(standard->synchronize());
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheFileAndIsRetried) {
    auto defaults = UserDefaults::standard();
    // The first set creates the file, which is then swapped for a folder of the same name.
    defaults->set("a", 1);
    // A folder in the way of the file makes the rename fail.
    std::string path = defaults->filePath();
    FileManager::removeItem(path);
    FileManager::createDirectory(path);
    defaults->set("b", 2);
    // The failed save leaves "b" in memory and still pending, which is why synchronize reports
    // false.
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(defaults->integer("b"), 2);
    // The one name listed is the blocking folder, so the failed rename left no temporary file
    // behind.
    EXPECT_EQ(settingsFiles(), (std::vector<std::string>{"standard.json"}));
    FileManager::removeItem(path);
    // With the path free again, the same call saves the pending values without another set, and
    // the fresh instance below reads "b" from disk.
    EXPECT_TRUE(defaults->synchronize());
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::standard()->integer("b"), 2);
}
