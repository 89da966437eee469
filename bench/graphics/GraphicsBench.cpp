#include <graphics/AttributedString.h>
#include <graphics/Bitmap.h>
#include <graphics/CairoContext.h>
#include <graphics/Image.h>
#include <graphics/ImageCodec.h>

#include <benchmark/benchmark.h>

using namespace graphics;

// Row heights measure two or three strings per row, on the main thread.
static void BM_BoundingRectWrapped(benchmark::State& state) {
    AttributedString text(
        "A caption long enough to wrap over a few lines of the value column in the tag table",
        {.font = Font::systemFont(13), .foregroundColor = Color::labelColor()});
    for (auto _ : state)
        benchmark::DoNotOptimize(text.boundingRect({220, 1e6}, DrawingOptions::usesLineFragmentOrigin));
}
BENCHMARK(BM_BoundingRectWrapped);

static void BM_DecodeJpegScaled(benchmark::State& state) {
    Bitmap bitmap(2048, 1536);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            bitmap.setRGBA(x, y, (std::uint32_t(x & 0xFF) << 24) | (std::uint32_t(y & 0xFF) << 16) | 0x80FF);
    }
    std::vector<std::uint8_t> jpeg = encodeJPEG(bitmap, 0.85);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJPEG(jpeg, {static_cast<int>(state.range(0)), state.range(1) != 0}));
}
BENCHMARK(BM_DecodeJpegScaled)->Args({0, 1})->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMillisecond);

// A player draws each new frame of a 1080p movie: a frame of 1920 x 1080 opaque pixels into a view of
// 960 x 540 points at two pixels a point, within the 33 ms of a frame at 30 a second.
static void BM_DrawMovieFrame(benchmark::State& state) {
    Bitmap frame(1920, 1080);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            frame.setRGBA(x, y, (std::uint32_t(x & 0xFF) << 24) | (std::uint32_t(y & 0xFF) << 16) | 0x80FF);
    Image image(std::move(frame));
    auto context = CairoContext::createImageSurface(960, 540, 2);
    for (auto _ : state)
        context->drawImage(image, {0, 0, 960, 540});
}
BENCHMARK(BM_DrawMovieFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
