// The task monitor on a real X server, used as a person uses it: a long edit started by hand from the
// edit-values sheet over 500 photos, cancelled from its row's menu while it writes. Checked in the files:
// no write starts after the cancel, every written file is whole and holds the new value, the others are
// as they were.
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ProcessWait.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <platform/foundation/AffinityGuard.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

using screentest::fileBytes;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::writeScreenPicture;

// Long enough for the sanitised program to read 500 files on a busy machine.
constexpr double monitorStartLimitSeconds = 180;
constexpr int photoCount = 500;

std::string monitorFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/task-monitor/" + name;
}

// Where a JPEG's image data begins: its first start-of-scan segment, found by walking the segments
// before it. A write changes the segments before it and copies the rest byte for byte.
std::size_t scanOffset(const std::string& jpeg) {
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xDA) return at;
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    }
    return std::string::npos;
}

// The changes of a folder, in the order the kernel saw them: files made in it and renames inside it. A
// write of the engine begins by making its new copy beside the photo (a hidden temporary, made again if
// another process's clean-up took it) and ends by renaming that copy over the photo.
class FolderChanges {
public:
    struct Write {
        // The position of the making of its copy, and of its rename, among the changes.
        std::size_t made{0};
        std::size_t renamed{0};
    };

    explicit FolderChanges(const std::string& folder) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 &&
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderChanges() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    bool isWatching() const { return m_fd >= 0; }
    bool overflowed() const { return m_overflowed; }
    std::size_t count() const { return m_count; }
    // The photos written, by name.
    const std::map<std::string, Write>& writes() const { return m_writes; }

    // Takes what the kernel has queued so far.
    void drain() {
        alignas(inotify_event) char buffer[16384];
        ssize_t length;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) m_overflowed = true;
                if (!event->len) continue;
                const std::string name = event->name;
                const std::size_t position = m_count++;
                if (event->mask & IN_CREATE) {
                    m_made[name] = position;
                } else if (event->mask & IN_MOVED_FROM) {
                    m_movedFrom[event->cookie] = name;
                } else if (auto from = m_movedFrom.find(event->cookie); from != m_movedFrom.end()) {
                    m_writes[name] = {m_made[from->second], position};
                }
            }
        }
    }
    // Waits, within the time, until the photos written number at least `count`.
    bool waitForWrites(std::size_t count, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (drain(); m_writes.size() < count; drain()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
        }
        return true;
    }

private:
    int m_fd{-1};
    bool m_overflowed{false};
    std::size_t m_count{0};
    std::map<std::string, std::size_t> m_made;
    std::map<std::uint32_t, std::string> m_movedFrom;
    std::map<std::string, Write> m_writes;
};

bool isTemporaryName(const std::string& name) {
    return name.starts_with(".velloran-write-");
}

// The first view of the class below the node, depth first; null when none is.
const nlohmann::json* firstBelow(const nlohmann::json& node, const std::string& className) {
    auto subviews = node.find("subviews");
    if (subviews == node.end()) return nullptr;
    for (const auto& subview : *subviews) {
        if (subview.value("class", std::string()) == className) return &subview;
        if (const auto* found = firstBelow(subview, className)) return found;
    }
    return nullptr;
}

// The edit's engine processes, held where they are (SIGSTOP) while the person cancels, so that the edit
// cannot run to its end before the click reaches the program, however fast the machine; let go (SIGCONT)
// with the object at the latest.
class HeldEngines {
public:
    explicit HeldEngines(std::vector<pid_t> engines) : m_engines(std::move(engines)) {
        for (pid_t engine : m_engines)
            ::kill(engine, SIGSTOP);
    }
    ~HeldEngines() { release(); }
    HeldEngines(const HeldEngines&) = delete;
    HeldEngines& operator=(const HeldEngines&) = delete;
    void release() {
        for (pid_t engine : m_engines)
            ::kill(engine, SIGCONT);
        m_engines.clear();
    }

private:
    std::vector<pid_t> m_engines;
};

// The more button of the monitor's first row, once the row shows.
const nlohmann::json* moreButton(const ScreenDump& dump) {
    const auto* cell = dump.find(ScreenDump::ofClass("TaskMoreTableCellView").in("sheet"));
    return cell ? firstBelow(*cell, "Button") : nullptr;
}

} // namespace

TEST(TaskMonitorJourney, anEditCancelledFromItsRowStartsNoWriteAfterTheCancelAndLeavesNoFileHalfWritten) {
    // The person types a new artist for 500 photos in the edit-values sheet and presses Apply. The task
    // monitor comes up while the edit writes; the person opens its row's menu, watches a tenth of the
    // photos go, and chooses Cancel Task. From the moment the screen shows the cancel, no write starts
    // but those the engine had in hand; each photo is then either as it was, byte for byte, or whole with
    // the new artist. The engine is held still from just before the click until the screen shows the
    // cancel, so that the edit is sure to be under way when the cancel comes.
    const std::string folder = monitorFolder("cancel");
    const std::string photos = folder + "/photos";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(photos);
    // Photos with few tags, so that reading 500 of them costs little.
    const std::string fixture = folder + "/fixture.jpg";
    const auto making = screentest::runCommand(
        {"exiftool", "-q", "-all=", "-Artist=Before", "-o", fixture, screentest::samplePhotoPath},
        screentest::Errors::inOutput);
    ASSERT_TRUE(making.succeeded) << making.output;
    const std::string original = fileBytes(fixture);
    const std::size_t originalScan = scanOffset(original);
    ASSERT_NE(originalScan, std::string::npos);
    std::vector<std::string> arguments{"--window", "EditorEditValuesWindow"};
    std::vector<std::string> names;
    for (int index = 0; index < photoCount; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.jpg", index);
        names.emplace_back(name);
        std::filesystem::copy_file(fixture, photos + "/" + name);
        arguments.push_back(photos + "/" + name);
    }
    arguments.insert(arguments.end(), {"--tag", "EXIF:Artist"});
    FolderChanges changes(photos);
    ASSERT_TRUE(changes.isWatching());

    screentest::XServer server;
    // The program, and so its engine, is held to two processors, so that a machine of many processors runs
    // few engine processes for it.
    const auto held = [&] {
        const AffinityGuard two(2);
        return std::make_unique<ScreenProgram>(server, folder + "/run",
                                               ScreenProgram::Options{arguments, {{"VL_HIDE_CARET", "1"}}});
    }();
    ScreenProgram& program = *held;
    auto sheet = program.waitForDump(
        [](const ScreenDump& dump) {
            return dump.find(ScreenDump::outlet("customValueTextView").in("sheet")) &&
                   dump.find(ScreenDump::outlet("continueButton").in("sheet"));
        },
        monitorStartLimitSeconds);
    ASSERT_TRUE(sheet) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(sheet->at(ScreenDump::outlet("customValueTextView").in("sheet"))));
    display.key("a", {"Control_L"});
    display.type("After");
    auto typed = program.waitForNewerDump(*sheet, [](const ScreenDump& dump) {
        const auto* text = dump.find(ScreenDump::outlet("customValueTextView").in("sheet"));
        return text && text->value("text", std::string()) == "After";
    });
    ASSERT_TRUE(typed) << "the typed artist does not show\n" << program.log();
    display.click(ScreenDump::clickPoint(typed->at(ScreenDump::outlet("continueButton").in("sheet"))));

    auto monitor = program.waitForNewerDump(*typed, [](const ScreenDump& dump) {
        const auto* sheet = dump.window("sheet");
        return sheet && sheet->value("title", std::string()) == "Tasks" && moreButton(dump);
    });
    ASSERT_TRUE(monitor) << "the task monitor did not show the edit\n" << program.log();
    const auto monitorFrame = ScreenDump::frame(monitor->windowAt("sheet"));
    writeScreenPicture(display, monitorFrame, folder + "/monitor.png");
    display.click(ScreenDump::clickPoint(*moreButton(*monitor)));
    auto menu = program.waitForNewerDump(*monitor, [](const ScreenDump& dump) {
        const auto* item = dump.menuItem("Cancel Task");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(menu) << "the row's menu did not open\n" << program.log();
    const auto* cancelItem = menu->menuItem("Cancel Task");
    EXPECT_EQ((*cancelItem)["enabled"], true);
    writeScreenPicture(display, monitorFrame.unionWith(ScreenDump::frame(menu->menus()[0])),
                       folder + "/row-menu.png");
    ASSERT_TRUE(changes.waitForWrites(photoCount / 10, 120))
        << "the edit wrote " << changes.writes().size() << " photos, and no more\n"
        << program.log();
    // The pool's later servers are forked from its first one: each process below the program may hold a
    // write in hand.
    const auto engines = program.descendants();
    HeldEngines gate(engines);
    display.click(ScreenDump::clickPoint(*cancelItem));

    // The cancel has been handled once the menu it was chosen from has gone from the screen, or at the
    // latest once the program has ended.
    std::optional<int> status;
    std::optional<ScreenDump> shown;
    for (int second = 0; second < 120 && !shown && !status; ++second) {
        shown = program.waitForNewerDump(
            *menu, [](const ScreenDump& dump) { return dump.menus().empty(); }, 1);
        if (!shown) status = program.waitForExit(0);
    }
    ASSERT_TRUE(shown || status) << program.log();
    changes.drain();
    const std::size_t cancelSeen = changes.count();
    gate.release();
    if (shown) writeScreenPicture(display, monitorFrame, folder + "/cancelled.png");

    if (!status) status = program.waitForExit(120);
    ASSERT_TRUE(status) << "the program did not end once the edit had stopped\n" << program.log();
    EXPECT_EQ(*status, 0) << program.log();
    for (pid_t engine : engines)
        EXPECT_TRUE(screentest::waitForExit(engine, 30)) << "engine process " << engine << " was left behind";
    changes.drain();
    ASSERT_FALSE(changes.overflowed());

    // Only a write that an engine process had in hand may go on after the cancel.
    std::size_t startedAfter = 0;
    for (const auto& [name, write] : changes.writes())
        if (write.made >= cancelSeen) ++startedAfter;
    EXPECT_LE(startedAfter, engines.size()) << startedAfter << " writes started after the cancel showed";
    EXPECT_LT(changes.writes().size(), std::size_t(photoCount))
        << "every photo was written: the cancel stopped nothing";

    // Each photo as it was, or whole with the new artist, read back by the engine's own command.
    const auto read = screentest::runCommand(
        {"exiftool", "-j", "-q", "-Artist", "-Error", "-Warning", photos}, screentest::Errors::inOutput);
    const auto listing = nlohmann::json::parse(read.output, nullptr, false);
    ASSERT_TRUE(read.succeeded && listing.is_array()) << read.output;
    std::map<std::string, nlohmann::json> tags;
    for (const auto& file : listing)
        tags[std::filesystem::path(file.value("SourceFile", std::string())).filename().string()] = file;
    std::size_t written = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = fileBytes(photos + "/" + name);
        const auto& file = tags[name];
        EXPECT_FALSE(file.contains("Error") || file.contains("Warning")) << file;
        if (bytes == original) {
            EXPECT_FALSE(changes.writes().contains(name)) << "written, yet as it was";
            continue;
        }
        ++written;
        EXPECT_TRUE(changes.writes().contains(name)) << "changed, but not by a write of the engine's";
        EXPECT_EQ(file.value("Artist", std::string()), "After");
        const std::size_t scan = scanOffset(bytes);
        EXPECT_TRUE(scan != std::string::npos &&
                    bytes.compare(scan, std::string::npos, original, originalScan) == 0)
            << "the image data is not the photo's";
    }
    EXPECT_EQ(written, changes.writes().size());
    for (const auto& entry : std::filesystem::directory_iterator(photos))
        EXPECT_FALSE(isTemporaryName(entry.path().filename().string())) << entry.path() << " was left";
    std::printf("photos written: %zu of %d, %zu of them started after the cancel showed (%s); %zu engine "
                "processes\n",
                written, photoCount, startedAfter, shown ? "on the screen" : "at the program's end",
                engines.size());
}
