#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/VideoBuffer_p.h>
#include <graphics/VideoDecoder.h>

#include "platform/graphics/MovieFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using graphics::ImageError;
using graphics::VideoDecoder;
using movie_fixtures::PatternMarks;

class VideoDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        movies = std::make_unique<movie_fixtures::SuiteFolder>("VideoDecoderMovies");
        auto pattern = movie_fixtures::makePattern(at("pattern.mp4"));
        movie_fixtures::remux(pattern, at("turned.mov"), {"-metadata:s:v", "rotate=270"});
        movie_fixtures::remux(pattern, at("pattern.mkv"));
        movie_fixtures::remux(pattern, at("pattern.ts"));
        movie_fixtures::remux(pattern, at("pattern.m4v"));
        // A second video stream after the pattern, larger and of a far higher bit rate, which the
        // library's own pick of a stream would prefer.
        movie_fixtures::ffmpeg({"-f", "lavfi", "-i",
                                "testsrc2=size=320x180:rate=10:duration=3,noise=alls=30:allf=t", "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", at("other.mp4")});
        movie_fixtures::ffmpeg({"-i", pattern, "-i", at("other.mp4"), "-map", "0:v", "-map", "1:v", "-c",
                                "copy", at("two-videos.mp4")});
        movie_fixtures::ffmpeg({"-i", pattern, "-c:v", "mpeg4", "-q:v", "2", at("pattern.avi")});
        // Cut inside the key frame at 1 s: what comes before it still plays.
        auto keyFrames = movie_fixtures::keyFrameOffsets(pattern);
        ASSERT_GE(keyFrames.size(), 2u);
        movie_fixtures::truncated(pattern, at("cut.mp4"), keyFrames[1] + 40);
        // Without its index at the start, a cut movie keeps none of it.
        movie_fixtures::ffmpeg({"-i", pattern, "-c", "copy", at("index-at-end.mp4")});
        movie_fixtures::truncated(at("index-at-end.mp4"), at("cut-index.mp4"),
                                  std::filesystem::file_size(at("index-at-end.mp4")) / 2);
        movie_fixtures::makeOneFrame(at("one-frame.mp4"));
        movie_fixtures::makeAudioOnly(at("audio.m4a"));
        movie_fixtures::makeCounter(at("counter.mp4"));
        movie_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=4200x16:d=0.2", "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p", at("wide.mp4")});
        std::ofstream(at("not-a-movie.mp4")) << "just some text, not a movie at all";
        // The sizes at which frames are converted past the end of a buffer of their own size: a portrait
        // phone movie, odd sides in 4:4:4 and 4:2:0, one pixel, a strip, and the portrait movie turned by
        // its container.
        auto sized = [](const std::string& size, const char* format, const char* codec,
                        const std::string& path) {
            movie_fixtures::ffmpeg({"-f", "lavfi", "-i",
                                    // Made in RGB, which the source gives at any size, then converted.
                                    "color=c=orange:s=" + size + ":r=10:d=0.2,format=rgb24,format=" + format,
                                    "-c:v", codec, "-pix_fmt", format, path});
        };
        sized("1080x1440", "yuv420p", "libx264", at("portrait.mp4"));
        sized("1081x1441", "yuv444p", "libx264", at("odd.mp4"));
        sized("1081x1441", "yuv420p", "ffv1", at("odd-420.mkv"));
        sized("1x1", "yuv444p", "libx264", at("dot.mp4"));
        sized("8192x8", "yuv420p", "libx264", at("strip.mp4"));
        movie_fixtures::remux(at("portrait.mp4"), at("portrait-turned.mov"), {"-metadata:s:v", "rotate=90"});
        movie_fixtures::makeCoveredMovies(pattern, *movies);
    }
    static void TearDownTestSuite() { movies.reset(); }
    static std::string at(const std::string& name) { return movies->file(name); }

    static inline std::unique_ptr<movie_fixtures::SuiteFolder> movies;
};

TEST_F(VideoDecoderTest, thumbnailIsTheKeyFrameAtOneSecondTurnedAsShownOrTheFirstFrame) {
    struct Case {
        const char* movie;
        int maxPixelSize;
        int width, height;
        PatternMarks marks;
    } cases[] = {
        {"pattern.mp4", 800, 160, 90, {"top left", "top right", true}},
        {"pattern.mp4", 80, 80, 45, {"top left", "top right", true}},
        {"turned.mov", 800, 90, 160, {"top right", "bottom right", true}},
        {"pattern.mkv", 800, 160, 90, {"top left", "top right", true}},
        {"pattern.ts", 800, 160, 90, {"top left", "top right", true}},
        {"pattern.avi", 800, 160, 90, {"top left", "top right", true}},
        {"pattern.m4v", 800, 160, 90, {"top left", "top right", true}},
        // The first of two video streams.
        {"two-videos.mp4", 800, 160, 90, {"top left", "top right", true}},
        // Shorter than a second, or damaged after its start: the first frame, without the white mark.
        {"one-frame.mp4", 800, 160, 90, {"top left", "top right", false}},
        {"cut.mp4", 800, 160, 90, {"top left", "top right", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.movie) + " at " + std::to_string(c.maxPixelSize));
        auto bitmap = graphics::decodeVideoThumbnail(at(c.movie), c.maxPixelSize);
        EXPECT_EQ(bitmap.width, c.width);
        EXPECT_EQ(bitmap.height, c.height);
        EXPECT_EQ(movie_fixtures::patternMarks(bitmap), c.marks);
    }
}

TEST_F(VideoDecoderTest, framesKeepToThePixelBudgetOfImages) {
    // Asked for its own size, a frame wider than the budget's side is scaled to it.
    auto bitmap = graphics::decodeVideoThumbnail(at("wide.mp4"), 0);
    EXPECT_EQ(bitmap.width, VideoDecoder::kMaxFrameSide);
    EXPECT_EQ(bitmap.height, 16);
    VideoDecoder decoder(at("wide.mp4"), {});
    EXPECT_EQ(decoder.width(), VideoDecoder::kMaxFrameSide);
}

// A movie is outside input: a frame that declares a size past the movie frames' budget is never decoded,
// whether the container declares that size too or a small one.
TEST_F(VideoDecoderTest, aMovieFramePastThePixelBudgetIsRefusedBeforeItIsDecoded) {
    constexpr int limitWidth = 8192, limitHeight = 4320;
    static_assert(int64_t(limitWidth) * limitHeight == VideoDecoder::kMaxFramePixels);
    struct Case {
        const char* movie;
        int declaredWidth, declaredHeight;
        uint32_t frameWidth, frameHeight;
        const char* refusal; // none: it shows
    } cases[] = {
        {"bomb.mov", 16000, 16000, 16000, 16000, "16000 x 16000 pixels"},
        {"bomb-in-small.mov", 16, 16, 16000, 16000, "no picture size"},
        {"at-limit.mov", limitWidth, limitHeight, 16, 16, nullptr},
        {"past-limit.mov", limitWidth + 1, limitHeight, 16, 16, "8193 x 4320 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        auto movie = movie_fixtures::makePNGFrameMovie(at(c.movie), c.declaredWidth, c.declaredHeight,
                                                       c.frameWidth, c.frameHeight);
        EXPECT_LT(std::filesystem::file_size(movie), 2000u);
        try {
            auto bitmap = graphics::decodeVideoThumbnail(movie, 800);
            EXPECT_FALSE(c.refusal) << "decoded";
            EXPECT_EQ(bitmap.width, 16);
        } catch (const ImageError& error) {
            ASSERT_TRUE(c.refusal) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
    }
}

// A movie whose frames cannot be decoded has its cover stand in for its thumbnail; a whole one shows its
// frame even with a cover, and a damaged one without a cover has no thumbnail and says why.
TEST_F(VideoDecoderTest, aMovieWhoseFramesCannotBeDecodedGivesItsCover) {
    struct Case {
        const char* movie;
        enum { frame, cover, none } shows;
    } const cases[] = {
        {"covered.mp4", Case::frame},
        {"covered-damaged.mp4", Case::cover},
        {"damaged.mp4", Case::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        EXPECT_TRUE(graphics::movieHasVideo(at(c.movie)));
        try {
            auto bitmap = graphics::decodeVideoThumbnail(at(c.movie), 32);
            ASSERT_NE(c.shows, Case::none) << "a thumbnail of nothing";
            if (c.shows == Case::frame) {
                EXPECT_EQ(movie_fixtures::patternMarks(graphics::Bitmap(bitmap)).red, "top left");
            } else {
                EXPECT_EQ(bitmap.width, 32);
                EXPECT_EQ(bitmap.height, 24);
                EXPECT_EQ(bitmap.rgba(16, 12), 0x00FF00FFu);
            }
        } catch (const ImageError& error) {
            EXPECT_EQ(c.shows, Case::none) << error.what();
            EXPECT_NE(std::string(error.what()).find(at(c.movie)), std::string::npos) << error.what();
        }
    }
    auto cover = graphics::decodeVideoCover(at("covered.mp4"), 0);
    EXPECT_EQ(cover.width, 64);
    EXPECT_THROW(graphics::decodeVideoCover(at("pattern.mp4"), 0), ImageError);
    EXPECT_FALSE(graphics::movieHasVideo(at("audio.m4a")));
    EXPECT_FALSE(graphics::movieHasVideo(at("not-a-movie.mp4")));
}

TEST_F(VideoDecoderTest, refusesWhatHoldsNoVideoWithItsReason) {
    ASSERT_EQ(::mkfifo(at("fifo.mp4").c_str(), 0600), 0);
    struct Case {
        const char* movie;
        ImageError::Code code;
        const char* reason;
    } cases[] = {
        {"audio.m4a", ImageError::Code::unsupportedFormat, "no video in the movie"},
        {"cut-index.mp4", ImageError::Code::unsupportedFormat, ""},
        {"not-a-movie.mp4", ImageError::Code::unsupportedFormat, ""},
        {"fifo.mp4", ImageError::Code::fileReadFailed, "not a regular file"},
        {"missing.mp4", ImageError::Code::fileReadFailed, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        try {
            graphics::decodeVideoThumbnail(at(c.movie), 800);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
            EXPECT_NE(std::string(error.what()).find(at(c.movie)), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST_F(VideoDecoderTest, givesFramesInTimeOrderAndSeeksToTheFrameShownAtATime) {
    VideoDecoder decoder(at("counter.mp4"), {});
    EXPECT_NEAR(decoder.duration(), 2, 0.01);
    EXPECT_NEAR(decoder.frameRate(), 10, 0.01);
    EXPECT_EQ(decoder.width(), 64);
    EXPECT_EQ(decoder.height(), 48);
    std::vector<int> frames;
    while (auto frame = decoder.nextFrame()) {
        EXPECT_NEAR(frame->time, frames.size() * 0.1, 1e-6);
        frames.push_back(movie_fixtures::counterFrame(frame->bitmap));
    }
    ASSERT_EQ(frames.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(frames[i], i);

    // Between two frames the earlier one shows; before the first, the first; past the end, the last.
    struct Seek {
        double seconds;
        int frame;
    } seeks[] = {{1.23, 12}, {0.7, 7}, {0, 0}, {1.9, 19}, {-1, 0}, {60, 19}};
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.seconds);
        decoder.seek(seek.seconds);
        auto frame = decoder.nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(movie_fixtures::counterFrame(frame->bitmap), seek.frame);
        if (seek.frame < 19) {
            auto next = decoder.nextFrame();
            ASSERT_TRUE(next);
            EXPECT_EQ(movie_fixtures::counterFrame(next->bitmap), seek.frame + 1);
        }
    }
}

// Buffers that end where a page nobody may touch begins: a write past the end stops the program there.
void* guardedBuffer(std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t span = (size + page - 1) / page * page;
    void* base = ::mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    ::mprotect(static_cast<char*>(base) + span, page, PROT_NONE);
    return static_cast<char*>(base) + (span - size);
}

void releaseGuardedBuffer(void* buffer, std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t span = (size + page - 1) / page * page;
    ::munmap(static_cast<char*>(buffer) - (span - size), span + page);
}

constexpr graphics::VideoBufferAllocator kGuardedBuffers{guardedBuffer, releaseGuardedBuffer};

struct GuardedBuffers {
    GuardedBuffers() { graphics::setVideoBufferAllocator(&kGuardedBuffers); }
    ~GuardedBuffers() { graphics::setVideoBufferAllocator(nullptr); }
};

// A portrait movie from a phone ended the program: the scaler wrote eight bytes past a buffer of the
// bitmap's own size, since it writes to a row's alignment past its last pixel. Each frame at the sizes
// that matter is converted in a child into buffers followed by a guard page, so that any write past the
// end stops the child, not the suite.
TEST_F(VideoDecoderTest, convertingAFrameWritesNothingPastTheBufferHandedToTheScaler) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            char* buffer = static_cast<char*>(guardedBuffer(100));
            buffer[99] = 1;
            buffer[100] = 1;
        },
        "")
        << "the guard page itself";
    struct Case {
        const char* movie;
        int width, height;
    } cases[] = {
        {"portrait.mp4", 1080, 1440}, {"odd.mp4", 1081, 1441},
        {"odd-420.mkv", 1081, 1441},  {"dot.mp4", 1, 1},
        {"strip.mp4", 4096, 4},       {"portrait-turned.mov", 1440, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        const std::string movie = at(c.movie);
        EXPECT_EXIT(
            {
                GuardedBuffers guarded;
                VideoDecoder decoder(movie, {});
                int frames = 0;
                bool sized = true;
                while (auto frame = decoder.nextFrame()) {
                    sized = sized && frame->bitmap.width == c.width && frame->bitmap.height == c.height;
                    ++frames;
                }
                std::_Exit(frames > 0 && sized ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
        // And with the buffers FFmpeg allocates itself, which a memory checker (CI runs these tests under
        // valgrind) watches for writes past their end.
        VideoDecoder decoder(movie, {});
        auto frame = decoder.nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bitmap.width, c.width);
        EXPECT_EQ(frame->bitmap.height, c.height);
    }
}

TEST_F(VideoDecoderTest, anInterruptedDecoderFailsAtOnce) {
    std::atomic<bool> interrupt{false};
    VideoDecoder::Options options;
    options.interrupt = &interrupt;
    VideoDecoder decoder(at("counter.mp4"), options);
    ASSERT_TRUE(decoder.nextFrame());
    interrupt = true;
    EXPECT_THROW(
        {
            while (decoder.nextFrame()) {
            }
        },
        ImageError);
    EXPECT_THROW(VideoDecoder(at("counter.mp4"), options), ImageError);
}

} // namespace
