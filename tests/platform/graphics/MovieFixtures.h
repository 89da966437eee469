#pragma once

// Short movies made by the ffmpeg command, for the tests of everything that shows a movie.
//
// The pattern is 160 x 90 at 10 frames a second for 3 s, with a key frame every second: blue, with a red
// mark in its top-left corner and a green one in its top-right corner, and from 1 s on a white mark in
// its bottom-left corner, so that a picture tells both how it is turned and whether it was taken from
// the start or from one second on. The counter is 64 x 48 at 10 frames a second for 2 s, with B-frames:
// frame N is grey of level 10 + 12 N, so that a picture tells which frame it is.

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace movie_fixtures {

// Runs a command without a shell, its output thrown away; false when it fails or outlasts the limit. The
// wait is for the end of its output pipe, which closes when it ends.
inline bool run(const std::vector<std::string>& arguments, double limitSeconds = 60) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        ended = read(pipeEnds[0], buffer, sizeof buffer) <= 0;
    }
    close(pipeEnds[0]);
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder for the movies of a whole suite, made once: each movie costs an ffmpeg run.
class SuiteFolder {
public:
    explicit SuiteFolder(const std::string& suite)
        : m_path(std::filesystem::path(VL_TEST_TMP) / (suite + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~SuiteFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    SuiteFolder(const SuiteFolder&) = delete;
    SuiteFolder& operator=(const SuiteFolder&) = delete;
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline bool ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    return run(arguments);
}

inline const char* const kPatternSource = "color=c=blue:s=160x90:r=10:d=3,"
                                          "drawbox=x=0:y=0:w=40:h=30:color=red:t=fill,"
                                          "drawbox=x=120:y=0:w=40:h=30:color=lime:t=fill,"
                                          "drawbox=x=0:y=60:w=40:h=30:color=white:t=fill:enable='gte(t,1)'";

// The pattern as an MPEG-4 movie whose index comes first, so that a cut keeps it readable.
inline std::string makePattern(const std::string& path) {
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", kPatternSource, "-c:v", "libx264", "-preset", "ultrafast", "-g",
                        "10", "-pix_fmt", "yuv420p", "-movflags", "+faststart", path}))
        << "ffmpeg could not make " << path;
    return path;
}

// The same stream in another container, or with a display matrix: `rotate` is the ffmpeg command's
// tag, whose 270 turns the picture a quarter clockwise.
inline std::string remux(const std::string& source, const std::string& path,
                         std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {"-i", source, "-c", "copy"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(path);
    EXPECT_TRUE(ffmpeg(arguments)) << "ffmpeg could not make " << path;
    return path;
}

inline std::string makeCounter(const std::string& path) {
    EXPECT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=10:d=2,format=gray,geq=lum='10+12*N'", "-c:v",
                "libx264", "-preset", "veryfast", "-bf", "2", "-g", "5", "-pix_fmt", "yuv420p", path}))
        << "ffmpeg could not make " << path;
    return path;
}

inline std::string makeOneFrame(const std::string& path) {
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", kPatternSource, "-frames:v", "1", "-c:v", "libx264", "-pix_fmt",
                        "yuv420p", path}))
        << "ffmpeg could not make " << path;
    return path;
}

inline std::string makeAudioOnly(const std::string& path) {
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", path}))
        << "ffmpeg could not make " << path;
    return path;
}

// A QuickTime movie of one PNG frame, 16-bit RGBA, whose container declares one size for its video and
// whose frame declares another: a few hundred bytes whatever the sizes, since the frame holds the pixels
// of a 16 x 16 picture only.
inline std::string makePNGFrameMovie(const std::string& path, int declaredWidth, int declaredHeight,
                                     uint32_t frameWidth, uint32_t frameHeight) {
    std::string small = path + ".small.mov";
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16x16:d=0.1", "-frames:v", "1", "-c:v", "png",
                        "-pix_fmt", "rgba64be", small}))
        << "ffmpeg could not make " << small;
    std::string bytes;
    {
        std::ifstream in(small, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove(small);
    auto put32 = [&](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    auto put16 = [&](std::size_t at, int value) {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value);
    };
    auto ihdr = bytes.find("IHDR");
    auto stsd = bytes.find("stsd");
    EXPECT_NE(ihdr, std::string::npos);
    EXPECT_NE(stsd, std::string::npos);
    if (ihdr == std::string::npos || stsd == std::string::npos) return path;
    put32(ihdr + 4, frameWidth);
    put32(ihdr + 8, frameHeight);
    put32(ihdr + 17, tiff_fixtures::pngCRC(reinterpret_cast<const std::uint8_t*>(bytes.data()) + ihdr, 17));
    // The first sample entry: its size and type, then sixteen bytes, then the width and the height.
    std::size_t entry = stsd + 12;
    EXPECT_EQ(bytes.substr(entry + 4, 4), "png ");
    put16(entry + 32, declaredWidth);
    put16(entry + 34, declaredHeight);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Where in the file each key frame of the video starts, as the ffprobe command reads it.
inline std::vector<std::uintmax_t> keyFrameOffsets(const std::string& path) {
    std::string listing = path + ".packets";
    std::vector<std::uintmax_t> offsets;
    EXPECT_TRUE(run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pos,flags",
                     "-of", "csv=p=0", "-o", listing, path}));
    std::ifstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        auto comma = line.find(',');
        if (comma != std::string::npos && line.find('K', comma) != std::string::npos)
            offsets.push_back(std::stoull(line.substr(0, comma)));
    }
    std::filesystem::remove(listing);
    return offsets;
}

// The first `keep` bytes of a file.
inline std::string truncated(const std::string& source, const std::string& path, std::uintmax_t keep) {
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, keep);
    return path;
}

// The movie with a cover picture (a PNG file) in its container, as a music or phone app writes one.
inline std::string withCover(const std::string& source, const std::string& coverPNG,
                             const std::string& path) {
    EXPECT_TRUE(ffmpeg({"-i", source, "-i", coverPNG, "-map", "0", "-map", "1", "-c", "copy",
                        "-disposition:v:1", "attached_pic", "-movflags", "+faststart", path}))
        << "ffmpeg could not make " << path;
    return path;
}

// An MPEG-4 movie whose index comes first (its cover with it) and whose media data is zeros: the container
// reads, and not one frame decodes.
inline std::string withMediaZeroed(const std::string& source, const std::string& path) {
    std::string bytes;
    {
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = size << 8 | std::uint8_t(bytes[at + i]);
        if (size < 8 || at + size > bytes.size()) size = bytes.size() - at;
        if (bytes.compare(at + 4, 4, "mdat") == 0)
            std::fill(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + size),
                      '\0');
        at += size;
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// In the folder, beside the pattern: a green 64 x 48 cover picture (cover.png), the pattern with it
// (covered.mp4), the same with every frame damaged (covered-damaged.mp4), and the pattern damaged with no
// cover (damaged.mp4).
inline void makeCoveredMovies(const std::string& pattern, const SuiteFolder& folder) {
    graphics::Bitmap green(64, 48);
    green.fill(0x00FF00FF);
    graphics::writeImageData(folder.file("cover.png"), graphics::encodePNG(green));
    withCover(pattern, folder.file("cover.png"), folder.file("covered.mp4"));
    withMediaZeroed(folder.file("covered.mp4"), folder.file("covered-damaged.mp4"));
    withMediaZeroed(pattern, folder.file("damaged.mp4"));
}

// Whether this process holds the file open: a movie being decoded is.
inline bool isOpenHere(const std::string& path) {
    auto file = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file) return true;
    }
    return false;
}

// The counter's frame that a picture shows, from its middle pixel.
inline int counterFrame(const graphics::Bitmap& bitmap) {
    const auto* pixel = bitmap.pixel(bitmap.width / 2, bitmap.height / 2);
    return int(std::lround((pixel[1] - 10) / 12.0));
}

// What the pattern's marks look like in a picture: which corners hold red and green, and whether the
// white mark of the later frames is there (in any corner).
struct PatternMarks {
    std::string red;
    std::string green;
    bool white{false};
    bool operator==(const PatternMarks&) const = default;
};

inline std::ostream& operator<<(std::ostream& stream, const PatternMarks& marks) {
    return stream << "red " << marks.red << ", green " << marks.green << (marks.white ? ", white" : "");
}

inline PatternMarks patternMarks(const graphics::Bitmap& bitmap) {
    PatternMarks marks;
    struct Corner {
        const char* name;
        int x, y;
    };
    const int w = bitmap.width, h = bitmap.height;
    const Corner corners[] = {{"top left", w / 16, h / 16},
                              {"top right", w - 1 - w / 16, h / 16},
                              {"bottom left", w / 16, h - 1 - h / 16},
                              {"bottom right", w - 1 - w / 16, h - 1 - h / 16}};
    for (const auto& corner : corners) {
        const auto* p = bitmap.pixel(corner.x, corner.y);
        if (p[0] > 180 && p[1] < 80 && p[2] < 80) marks.red = corner.name;
        if (p[1] > 180 && p[0] < 80 && p[2] < 80) marks.green = corner.name;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) marks.white = true;
    }
    return marks;
}

} // namespace movie_fixtures
