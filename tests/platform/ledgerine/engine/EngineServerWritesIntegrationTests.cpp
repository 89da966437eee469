// What a write does to the photo beyond its tags: whom it belongs to, its links and attributes, what it
// leaves beside it, and what it says when it cannot be done.
#include "FileTags.h"
#include "Fixtures.h"
#include "WriteStopPoint.h"

#include <ledgerine/engine/ChildProcess.h>
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineHandoff.h>
#include <ledgerine/engine/ExifToolEngine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace engine_server_writes_integration_tests {

using namespace ledgerine;
namespace fs = std::filesystem;

namespace {

EngineError failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EngineError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation did not fail";
    return EngineError(EngineError::Code::failedBySetup);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// A fresh folder that every user may enter, outside the checkout (which may lie under a folder only its
// owner may enter, as a home folder often is), removed with the guard; none where the system's temporary
// folder is not open to all.
struct FolderForEveryone {
    fs::path path;

    FolderForEveryone() {
        for (fs::path folder = fs::temp_directory_path(); !folder.empty(); folder = folder.parent_path()) {
            struct stat status {};
            if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return;
            if (folder == folder.root_path()) break;
        }
        std::string name = (fs::temp_directory_path() / "velloran-everyone-XXXXXX").string();
        if (!::mkdtemp(name.data())) return;
        path = name;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    ~FolderForEveryone() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    FolderForEveryone(const FolderForEveryone&) = delete;
    FolderForEveryone& operator=(const FolderForEveryone&) = delete;
};

class EngineServerWrites : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fixtures::freshFolder(std::string("writes-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_photo = photo("a.jpg");
    }

    fs::path photo(const std::string& name) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        engine().write(path, {TagAssignment::set("IFD0", "Artist", "Ann")});
        return path;
    }

    ExifToolEngine& engine() {
        if (!m_engine) {
            ExifToolEngine::Options options;
            options.poolSize = 1;
            m_engine = std::make_unique<ExifToolEngine>(options);
        }
        return *m_engine;
    }

    std::string artist(const fs::path& path) {
        const FileMetadata metadata = engine().read(path);
        const EngineTag* tag = metadata.find("IFD0:Artist");
        return tag ? tag->raw.text : "";
    }

    WriteResult setArtist(const fs::path& path, const std::string& name) {
        return engine().write(path, {TagAssignment::set("IFD0", "Artist", name)});
    }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
    fs::path m_photo;
    std::unique_ptr<ExifToolEngine> m_engine;
};

} // namespace

// A write killed earlier leaves its temporary beside the photo. A server's first write in the folder
// removes what is provably such a leftover (our name, the user's own regular file, locked by no live
// process) and nothing else, and no write is ever stopped by what it finds there.
TEST_F(EngineServerWrites, aWriteRemovesOnlyLeftoversThatAreProvablyAbandoned) {
    const fs::path victim = m_folder.string() + "-victim";
    fs::remove(victim);
    const auto plant = [&](const std::string& name) {
        fixtures::writeFile(m_folder / name, "left over");
        return m_folder / name;
    };
    const fs::path abandoned = plant(".velloran-write-Abandoned123.tmp");
    const fs::path locked = plant(".velloran-write-LockedByLive.tmp");
    const int lock = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const fs::path unlike = plant(".velloran-write-short.tmp");
    const fs::path linked = m_folder / ".velloran-write-PlantedLink1.tmp";
    fs::create_symlink(victim, linked);
    // The library's own temporary name, planted as a link: it once stopped every write, or led it away.
    fs::create_symlink(victim, m_folder / "a.jpg_exiftool_tmp");
    fs::path foreign;
    if (::geteuid() == 0) {
        foreign = plant(".velloran-write-OtherUser12.tmp");
        ASSERT_EQ(::chown(foreign.c_str(), 12345, 12345), 0);
    }

    EXPECT_TRUE(setArtist(m_photo, "Bo").changed) << "a server that wrote here before";
    ExifToolEngine::Options options;
    options.poolSize = 1;
    EXPECT_TRUE(ExifToolEngine(options).write(m_photo, {TagAssignment::set("IFD0", "Artist", "Cy")}).changed);
    EXPECT_EQ(artist(m_photo), "Cy");
    EXPECT_TRUE(S_ISREG(statusOf(m_photo).st_mode));
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(locked)) << "a live process holds it";
    EXPECT_TRUE(fs::exists(unlike));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_TRUE(fs::is_symlink(m_folder / "a.jpg_exiftool_tmp"));
    EXPECT_FALSE(fs::exists(victim)) << "no link was followed";
    if (!foreign.empty()) {
        EXPECT_TRUE(fs::exists(foreign)) << "another user's file";
    }
    ::close(lock);
}

// The server checks for itself what it may write: a file its owner locked, and, for a user who could
// not write the file itself, a file in a folder open to all, which a renamed copy would take over.
TEST_F(EngineServerWrites, refusesFilesItMayNotWriteWhateverTheClientChecked) {
    fs::permissions(m_photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = fixtures::readFile(m_photo);
    const EngineError locked = failureOf([&] { setArtist(m_photo, "Bo"); });
    EXPECT_EQ(locked.code(), EngineError::Code::writeFailed);
    EXPECT_EQ(locked.details(), std::vector<std::string>{"The file is read-only"});
    EXPECT_EQ(fixtures::readFile(m_photo), before);

    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "another user's server needs the super-user and setpriv";
    const FolderForEveryone everyone;
    if (everyone.path.empty()) GTEST_SKIP() << "no folder here that another user may enter";
    // That user reads the server and its modules from a copy of their own, as from an install.
    const fs::path server = everyone.path / "engine";
    fs::create_directory(server);
    fs::permissions(server, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path source = fs::path(EngineHandoff::arguments().front()).parent_path();
    for (const char* name :
         {EngineHandoff::serverName, EngineHandoff::safeReplacementName, EngineHandoff::serverPoolName}) {
        fs::copy_file(source / name, server / name);
        fs::permissions(server / name, fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
    }
    const fs::path shared = everyone.path / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    const fs::path theirs = shared / "theirs.jpg";
    fs::copy_file(m_photo, theirs);
    fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    ExifToolEngine::Options options;
    options.poolSize = 1;
    options.program = "setpriv";
    options.programArguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "perl",
                                (server / EngineHandoff::serverName).string()};
    ExifToolEngine nobody(options);
    const std::string theirBytes = fixtures::readFile(theirs);
    const EngineError refused =
        failureOf([&] { nobody.write(theirs, {TagAssignment::set("IFD0", "Artist", "Bo")}); });
    EXPECT_EQ(refused.code(), EngineError::Code::writeFailed) << refused.what();
    EXPECT_EQ(refused.details(), std::vector<std::string>{"The file is read-only"});
    EXPECT_EQ(fixtures::readFile(theirs), theirBytes);
    EXPECT_EQ(statusOf(theirs).st_uid, 0u);
    EXPECT_EQ(fs::directory_iterator(shared)->path(), theirs) << "nothing left beside it";

    // Open to all for writing, it still is not theirs: a renamed copy would take it over.
    fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const EngineError taken =
        failureOf([&] { nobody.write(theirs, {TagAssignment::set("IFD0", "Artist", "Bo")}); });
    EXPECT_EQ(taken.code(), EngineError::Code::writeFailed) << taken.what();
    EXPECT_EQ(taken.details(), std::vector<std::string>{"The file belongs to another user"});
    EXPECT_EQ(fixtures::readFile(theirs), theirBytes);
    EXPECT_EQ(statusOf(theirs).st_uid, 0u);
    EXPECT_EQ(fs::directory_iterator(shared)->path(), theirs) << "nothing left beside it";
}

// A write changes the photo's tags and nothing else about it: through a link it writes the photo the
// link leads to, and the photo keeps its owner, permissions and extended attributes. A photo with two
// names (hard links) cannot keep both through a renamed copy, so it is refused with a clear message.
TEST_F(EngineServerWrites, writesThroughLinksAndKeepsWhatTheFileIsBeyondItsTags) {
    const fs::path link = m_folder / "link.jpg";
    fs::create_symlink("a.jpg", link);
    EXPECT_TRUE(setArtist(link, "Bo").changed);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(artist(m_photo), "Bo");

    const bool attributes = ::setxattr(m_photo.c_str(), "user.xdg.tags", "holiday", 7, 0) == 0;
    fs::permissions(m_photo, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const bool superUser = ::geteuid() == 0;
    if (superUser) {
        ASSERT_EQ(::chown(m_photo.c_str(), 12345, 12346), 0);
    }
    const struct stat before = statusOf(m_photo);
    EXPECT_TRUE(setArtist(m_photo, "Cy").changed);
    const struct stat after = statusOf(m_photo);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new copy took the photo's place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(m_photo.c_str(), "user.xdg.tags", value, sizeof value), 7);
        EXPECT_STREQ(value, "holiday");
    }
    EXPECT_EQ(artist(m_photo), "Cy");

    const fs::path second = m_folder / "second-name.jpg";
    fs::create_hard_link(m_photo, second);
    const std::string bytes = fixtures::readFile(m_photo);
    const EngineError refused = failureOf([&] { setArtist(second, "Di"); });
    EXPECT_EQ(refused.code(), EngineError::Code::writeFailed);
    EXPECT_EQ(refused.details(),
              std::vector<std::string>{"The file has 2 names (hard links), which a write would split into "
                                       "separate files"});
    EXPECT_EQ(fixtures::readFile(m_photo), bytes);
    EXPECT_EQ(statusOf(second).st_nlink, 2u);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.jpg", "link.jpg", "second-name.jpg"}));
}

// Another program saves the photo while the write runs: its save is kept, and the write says why it
// failed instead of answering ok.
TEST_F(EngineServerWrites, aSaveByAnotherProgramDuringAWriteIsKept) {
    fixtures::WriteStopPoint stop(m_folder.string() + "-pipes", "half");
    ExifToolEngine stopping(stop.options());
    stopping.warmUp();
    const fs::path saved = m_folder.string() + "-saved.jpg";
    fixtures::writeFile(saved, fixtures::bytes(fixtures::jpeg8x8));
    engine().write(saved, {TagAssignment::set("IFD0", "Artist", "Saved elsewhere")});
    const std::string theirs = fixtures::readFile(saved);

    stop.arm([&](pid_t) {
        // As editors save: a new file renamed over the old one.
        fs::rename(saved, m_photo);
        stop.resume();
    });
    const EngineError error =
        failureOf([&] { stopping.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Bo")}); });
    ASSERT_TRUE(stop.reached());
    EXPECT_EQ(error.code(), EngineError::Code::writeFailed);
    EXPECT_EQ(
        error.details(),
        std::vector<std::string>{
            "The file was changed by another program during the write; it keeps what that program saved"});
    EXPECT_EQ(fixtures::readFile(m_photo), theirs);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.jpg"});
}

// A full disk names itself, and leaves the photo and its folder as they were.
TEST_F(EngineServerWrites, aFullDiskSaysSoAndLosesNothing) {
    const fs::path disk = m_folder / "disk";
    fs::create_directory(disk);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "a small disk needs the super-user";
    struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    // Room for the photo, not for its copy.
    const fs::path large = disk / "large.jpg";
    fixtures::writeFile(large,
                        std::string(fixtures::bytes(fixtures::jpeg8x8)) + std::string(150u << 10, '\0'));
    const std::string before = fixtures::readFile(large);
    ASSERT_EQ(before.size(), fs::file_size(large));

    const EngineError error = failureOf([&] { setArtist(large, "Bo"); });
    EXPECT_EQ(error.code(), EngineError::Code::writeFailed);
    ASSERT_FALSE(error.details().empty());
    EXPECT_EQ(error.details().front(),
              "The new copy of the file could not be written: No space left on device")
        << joined(error.details());
    EXPECT_EQ(fixtures::readFile(large), before);
    EXPECT_EQ(fs::directory_iterator(disk)->path(), large) << "nothing left beside it";
}

// What the server says about a failure is for the user: its script's path and line go to the debug log.
TEST_F(EngineServerWrites, theServersErrorsNameNoScriptOrLine) {
    ChildProcess server;
    server.start("perl", {EngineHandoff::arguments().front()});
    const std::string garbage = "{\"op\": nope}";
    ASSERT_TRUE(server.writeInput(std::to_string(garbage.size()) + "\n" + garbage,
                                  ChildProcess::Clock::now() + std::chrono::seconds(20)));
    std::string output, errors;
    server.readUntil(output, errors, 1u << 20, ChildProcess::Clock::now() + std::chrono::seconds(20),
                     [](const std::string& out, const std::string&) {
                         const size_t end = out.find('\n');
                         return end != std::string::npos &&
                                out.size() >= end + 1 + std::stoul(out.substr(0, end));
                     });
    EXPECT_NE(output.find("\"kind\":\"engine\""), std::string::npos) << output;
    EXPECT_NE(output.find("at character offset 7"), std::string::npos) << output;
    EXPECT_EQ(output.find("engine-server.pl"), std::string::npos) << output;
    EXPECT_EQ(output.find(" line "), std::string::npos) << output;
}

// Reading needs nothing of what writing loads: a server found without its writing module beside it still
// reads, and a write says what is missing instead of touching the photo.
TEST_F(EngineServerWrites, aServerWithoutItsWritingModuleReadsAndSaysWhyItCannotWrite) {
    const fs::path alone = m_folder / "alone";
    fs::create_directories(alone);
    const fs::path source = fs::path(EngineHandoff::arguments().front()).parent_path();
    for (const char* name : {EngineHandoff::serverName, EngineHandoff::serverPoolName})
        fs::copy_file(source / name, alone / name);
    ExifToolEngine::Options options;
    options.poolSize = 1;
    options.programArguments = {(alone / EngineHandoff::serverName).string()};
    ExifToolEngine server(options);

    EXPECT_EQ(ledgerine::testing::tagIn(server.read(m_photo), "IFD0:Artist").raw.text, "Ann");
    const EngineError error =
        failureOf([&] { server.write(m_photo, {TagAssignment::set("IFD0", "Artist", "Bo")}); });
    EXPECT_NE(joined(error.details()).find(EngineHandoff::safeReplacementName), std::string::npos)
        << error.what();
    EXPECT_EQ(artist(m_photo), "Ann");
}

} // namespace engine_server_writes_integration_tests
