/*
 * Runs the file operations on real files in temporary folders, so that modes, links, the umask and
 * size limits of the system take part. Most tests centre on writeAtomically: what it replaces,
 * what it keeps, and what is left when it fails. Failures arrive as Error exceptions, and some
 * tests check the code or the system error they carry. Several tests change state of the whole
 * process, such as the umask, a signal handler or environment variables, and put it back so that
 * later tests are not affected.
 */
#include <foundation/AppFolders.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

using foundation::Error;
using foundation::FileManager;

TEST(FileManager, CreatesListsAndRemovesFolders) {
    TempFolder folder;
    std::string nested = folder.file("a/b/c");
    FileManager::createDirectory(nested);
    FileManager::createDirectory(nested); // already there: fine
    FileManager::writeAtomically(folder.file("a/z.txt"), std::string_view("z"));
    // The listing gives bare names of one level only: c, inside b, does not appear.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder.file("a")), (std::vector<std::string>{"b", "z.txt"}));
    bool isDirectory = false;
    EXPECT_TRUE(FileManager::fileExists(nested, isDirectory));
    EXPECT_TRUE(isDirectory);
    // The folder still holds b/c and z.txt, so removal has to take the contents with it.
    FileManager::removeItem(folder.file("a"));
    EXPECT_FALSE(FileManager::fileExists(folder.file("a")));
    try {
        FileManager::removeItem(folder.file("a"));
        FAIL() << "removing a missing item must throw";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Code::fileNotFound);
    }
}

TEST(FileManager, ReadRefusesFilesOverTheLimit) {
    TempFolder folder;
    std::string path = folder.file("big.bin");
    FileManager::writeAtomically(path, std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass at 100 and fail at 99.
    EXPECT_EQ(FileManager::contents(path, 100).size(), 100u);
    try {
        FileManager::contents(path, 99);
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Code::fileTooLarge);
    }
    EXPECT_THROW(FileManager::contents(folder.file("missing")), Error);
    EXPECT_THROW(FileManager::contents(folder.path()), Error); // a folder is not a file
}

TEST(FileManager, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    TempFolder folder;
    std::string path = folder.file("settings.json");
    FileManager::writeAtomically(path, std::string_view("old"));
    FileManager::writeAtomically(path, std::string_view("new content"));
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(path)), "new content");
    EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()), (std::vector<std::string>{"settings.json"}));
}

// A write that fails part way (here: the file size limit, which holds even for root) leaves the old file
// as it was and no temporary file behind.
TEST(FileManager, FailedAtomicWriteKeepsTheOldFile) {
    TempFolder folder;
    std::string path = folder.file("settings.json");
    FileManager::writeAtomically(path, std::string_view("old"));

    // By default SIGXFSZ ends the process. Ignored, it lets the write over the limit fail with an
    // error code that can be turned into an exception.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. The 4096 bytes below run past 16, so the write can fail after it has begun.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and checked after the limit is lifted, because the output of a
    // failed expectation could itself hit the limit if it goes to a file.
    bool threw = false;
    try {
        FileManager::writeAtomically(path, std::string(4096, 'n'));
    } catch (const Error& error) {
        threw = error.code() == Error::Code::fileWriteFailed;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(foundation::stringFromData(FileManager::contents(path)), "old");
    EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()), (std::vector<std::string>{"settings.json"}));
}

// An unusable file set aside never replaces one set aside before.
TEST(FileManager, MoveAsideNeverReplacesAnEarlierBackup) {
    TempFolder folder;
    const std::string path = folder.file("store.json");
    // The names run store.json.bad, store.json.bad.1, store.json.bad.2. The file is written anew
    // in each round because moving it aside takes it away from its path.
    for (int round = 0; round < 3; ++round) {
        FileManager::writeAtomically(path, "round " + std::to_string(round));
        EXPECT_EQ(FileManager::moveAside(path),
                  path + (round == 0 ? ".bad" : ".bad." + std::to_string(round)));
    }
    EXPECT_FALSE(FileManager::fileExists(path));
    EXPECT_EQ(FileManager::contents(path + ".bad").size(), 7u);
    EXPECT_THROW(FileManager::moveAside(path), Error) << "nothing to set aside";
}

// A save keeps what the user set on the file: its mode (a locked file is refused and left whole), and a
// link, whose target takes the new content; a new file gets the umask's mode.
TEST(FileManager, WriteKeepsTheFilesModeAndLinks) {
    TempFolder folder;
    // stat follows links, so this gives the target's mode. The mask drops the file type and keeps
    // the permission, setuid, setgid and sticky bits.
    const auto mode = [](const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    // The mode is set with chmod, which the umask does not touch. 0664 matters most: under the
    // common umask 022 a newly made file would get 0644, so the mode has to be carried over.
    for (const mode_t kept : {0600u, 0640u, 0664u}) {
        // The number in the name is decimal: 0600 gives store-384.
        const std::string path = folder.file("store-" + std::to_string(kept));
        FileManager::writeAtomically(path, std::string_view("old"));
        ::chmod(path.c_str(), kept);
        FileManager::writeAtomically(path, std::string_view("new"));
        EXPECT_EQ(mode(path), kept);
        EXPECT_EQ(FileManager::contents(path).size(), 3u);
    }

    const std::string locked = folder.file("locked");
    FileManager::writeAtomically(locked, std::string_view("mine"));
    ::chmod(locked.c_str(), 0444);
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // file system alone would not refuse this.
    try {
        FileManager::writeAtomically(locked, std::string_view("replaced"));
        FAIL() << "a locked file is not replaced";
    } catch (const Error& error) {
        EXPECT_EQ(error.systemError(), EACCES);
    }
    EXPECT_EQ(FileManager::contents(locked).size(), 4u);
    EXPECT_EQ(mode(locked), 0444u);

    // New files start from 0666, and 0666 without the bits of 027 is 0640.
    const mode_t previous = ::umask(027);
    FileManager::writeAtomically(folder.file("fresh"), std::string_view("x"));
    ::umask(previous);
    EXPECT_EQ(mode(folder.file("fresh")), 0640u);

    FileManager::createDirectory(folder.file("real"));
    FileManager::writeAtomically(folder.file("real/store.json"), std::string_view("old"));
    // Relative targets are resolved from the link's own folder. chain.json leads through link.json
    // to real/store.json, while dangling.json points to a file that does not exist yet and that
    // the write has to create.
    std::filesystem::create_symlink("real/store.json", folder.file("link.json"));
    std::filesystem::create_symlink("link.json", folder.file("chain.json"));
    std::filesystem::create_symlink("real/later.json", folder.file("dangling.json"));
    FileManager::writeAtomically(folder.file("chain.json"), std::string_view("through two links"));
    FileManager::writeAtomically(folder.file("dangling.json"), std::string_view("made"));
    for (const char* link : {"link.json", "chain.json", "dangling.json"})
        EXPECT_TRUE(std::filesystem::is_symlink(folder.file(link))) << link;
    // The sizes tell the contents apart: "through two links" is 17 bytes, "made" is 4.
    EXPECT_EQ(FileManager::contents(folder.file("real/store.json")).size(), 17u);
    EXPECT_EQ(FileManager::contents(folder.file("real/later.json")).size(), 4u);
}

// A file that must replace whatever stands at its name keeps nothing of it and gets the umask's mode; a
// private one is its owner's alone whatever the umask and the old mode. Neither is ever written through a
// link planted where a temporary file would go.
TEST(FileManager, WriteThatKeepsNothingReplacesLinksAndAPrivateOneIsTheOwnersAlone) {
    TempFolder folder;
    // lstat does not follow links, so a link left at the path would show its own mode and not that
    // of its target.
    const auto mode = [](const std::string& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    const std::string victim = folder.file("victim");
    FileManager::writeAtomically(victim, std::string_view("the user's"));
    using Options = FileManager::WriteOptions;
    // The first two modes follow from the umask: 0666 without 077 is 0600, without 002 it is 0664.
    // The private cases run with umask 0, which would leave 0666, so 0600 can only come from the
    // access option.
    const struct {
        const char* name;
        Options options;
        mode_t umask;
        mode_t mode;
    } cases[] = {
        {"an export", {.keeping = FileManager::Keeping::nothing}, 077, 0600},
        {"an export under a lax umask", {.keeping = FileManager::Keeping::nothing}, 002, 0664},
        {"a private file", {FileManager::Keeping::nothing, FileManager::Access::ownerOnly, false}, 0, 0600},
        {"a private store", {FileManager::Keeping::modeAndLinks, FileManager::Access::ownerOnly}, 0, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string(c.name) + ".json");
        // Links where the target is and where a temporary file of a well-known name would be.
        std::filesystem::create_symlink(victim, path + ".tmp");
        // A store that keeps links would rightly write through one here and change the victim, so
        // only the cases that keep nothing get a link at the target.
        if (c.options.keeping == FileManager::Keeping::nothing) std::filesystem::create_symlink(victim, path);
        const mode_t previous = ::umask(c.umask);
        FileManager::writeAtomically(path, std::string_view("new"), c.options);
        ::umask(previous);
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(mode(path), c.mode);
        EXPECT_EQ(FileManager::contents(path).size(), 3u);
        // The victim's text is 10 bytes and the new content 3, so a write that reached it would
        // show in the size.
        EXPECT_EQ(FileManager::contents(victim).size(), 10u) << "written through a link";
        EXPECT_TRUE(std::filesystem::is_symlink(path + ".tmp"));
    }
}

TEST(FileManager, WriteIntoAMissingFolderThrows) {
    TempFolder folder;
    // The parent folder is not made on the way; createDirectory has to come first.
    EXPECT_THROW(FileManager::writeAtomically(folder.file("missing/x.json"), std::string_view("x")), Error);
}

TEST(AppFolders, FollowTheXDGVariablesWithHomeFallbacks) {
    // An empty optional marks a variable that was not set, so that the end of the test unsets it
    // again instead of leaving it as an empty string.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
        // The value is copied at once, since the pointer from getenv may not survive the setenv
        // calls below.
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("HOME", "/home/me", 1);
    ::setenv("XDG_CONFIG_HOME", "/x/config/", 1);
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    // The slash at the end of the variable's value is not doubled in the result.
    EXPECT_EQ(foundation::AppFolders::settingsFolder(), "/x/config/velloran");
    EXPECT_EQ(foundation::AppFolders::dataFolder(), "/x/data/velloran");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // relative values are ignored
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(foundation::AppFolders::settingsFolder(), "/home/me/.config/velloran");
    EXPECT_EQ(foundation::AppFolders::dataFolder(), "/home/me/.local/share/velloran");
    for (const auto& entry : saved) {
        if (entry.value)
            ::setenv(entry.name, entry.value->c_str(), 1);
        else
            ::unsetenv(entry.name);
    }
}
