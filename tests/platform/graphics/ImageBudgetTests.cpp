// Images that claim far more than they hold: decoding stays within the pixels and the memory it is given,
// shrinking large images as they are read and refusing what cannot be shrunk.
#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include "platform/graphics/ForgedImages.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace image_budget_tests {

using namespace graphics;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t MiB = 1024 * 1024;

// Four solid quarters: red, blue over green, white.
std::uint32_t quarters(int x, int y, int width, int height) {
    bool left = x < width / 2;
    bool top = y < height / 2;
    return left ? (top ? 0xFF0000FF : 0x00FF00FF) : (top ? 0x0000FFFF : 0xFFFFFFFF);
}

Bitmap quartersBitmap(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setRGBA(x, y, quarters(x, y, width, height));
    return bitmap;
}

void expectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& what) {
    for (int shift : {24, 16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, tolerance) << what << " channel shift " << shift;
    }
}

void expectQuarters(const Bitmap& bitmap, int tolerance, const std::string& what) {
    int w = bitmap.width, h = bitmap.height;
    expectNear(bitmap.rgba(w / 4, h / 4), 0xFF0000FF, tolerance, what + " top left");
    expectNear(bitmap.rgba(3 * w / 4, h / 4), 0x0000FFFF, tolerance, what + " top right");
    expectNear(bitmap.rgba(w / 4, 3 * h / 4), 0x00FF00FF, tolerance, what + " bottom left");
    expectNear(bitmap.rgba(3 * w / 4, 3 * h / 4), 0xFFFFFFFF, tolerance, what + " bottom right");
}

ImageError::Code failure(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const ImageError& error) {
        return error.code();
    }
    ADD_FAILURE() << "decoding succeeded";
    return ImageError::Code::encodeFailed;
}

void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A little-endian RGB TIFF, uncompressed or PackBits, in strips of `rows` rows or in square tiles.
struct TiffLayout {
    int width{0};
    int height{0};
    int rows{0};
    int tile{0};
    int orientation{1};
    bool packBits{false};
    std::function<std::uint32_t(int, int)> pixel{};
    // The directory claims the strips at their full size, but the file ends before them.
    bool dataMissing{false};
    // Every row is the first one (which makes large images quick to write).
    bool uniform{false};
};

Bytes packBits(const Bytes& row) {
    Bytes out;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run > 1) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[i]);
        } else {
            out.push_back(0);
            out.push_back(row[i]);
        }
        i += run;
    }
    return out;
}

Bytes makeTIFF(const TiffLayout& layout) {
    // The chunks: strips of rows, or tiles row by row; each encoded a row at a time.
    const int chunkWidth = layout.tile ? layout.tile : layout.width;
    const int chunkHeight = layout.tile ? layout.tile : layout.rows;
    const int across = layout.tile ? (layout.width + layout.tile - 1) / layout.tile : 1;
    const int down = (layout.height + chunkHeight - 1) / chunkHeight;
    std::vector<Bytes> chunks;
    std::vector<std::uint32_t> claimed;
    for (int cy = 0; cy < down; ++cy) {
        for (int cx = 0; cx < across; ++cx) {
            Bytes chunk;
            if (layout.dataMissing) {
                claimed.push_back(static_cast<std::uint32_t>(
                    chunkWidth * std::min(chunkHeight, layout.height - cy * chunkHeight) * 3));
                chunks.emplace_back();
                continue;
            }
            int rowsHere =
                layout.tile ? chunkHeight : std::min(chunkHeight, layout.height - cy * chunkHeight);
            Bytes first;
            for (int r = 0; r < rowsHere; ++r) {
                if (layout.uniform && !first.empty()) {
                    chunk.insert(chunk.end(), first.begin(), first.end());
                    continue;
                }
                Bytes row;
                for (int c = 0; c < chunkWidth; ++c) {
                    int x = cx * chunkWidth + c, y = cy * chunkHeight + r;
                    std::uint32_t rgba = x < layout.width && y < layout.height ? layout.pixel(x, y) : 0;
                    row.push_back(static_cast<std::uint8_t>(rgba >> 24));
                    row.push_back(static_cast<std::uint8_t>(rgba >> 16));
                    row.push_back(static_cast<std::uint8_t>(rgba >> 8));
                }
                Bytes encoded = layout.packBits ? packBits(row) : row;
                chunk.insert(chunk.end(), encoded.begin(), encoded.end());
                if (layout.uniform) first = encoded;
            }
            chunks.push_back(std::move(chunk));
        }
    }
    const std::uint32_t count = static_cast<std::uint32_t>(chunks.size());
    struct Entry {
        unsigned tag;
        unsigned type; // 3 short, 4 long
        std::uint32_t count;
        std::vector<std::uint32_t> values;
    };
    std::vector<std::uint32_t> offsets(count), sizes(count);
    for (std::uint32_t i = 0; i < count; ++i)
        sizes[i] = layout.dataMissing ? claimed[i] : static_cast<std::uint32_t>(chunks[i].size());
    std::vector<Entry> entries = {
        {256, 4, 1, {std::uint32_t(layout.width)}},
        {257, 4, 1, {std::uint32_t(layout.height)}},
        {258, 3, 3, {8, 8, 8}},
        {259, 3, 1, {layout.packBits ? 32773u : 1u}},
        {262, 3, 1, {2}},
        {0, 0, 0, {}}, // the offsets, placed by tag order below
        {274, 3, 1, {std::uint32_t(layout.orientation)}},
        {277, 3, 1, {3}},
        {284, 3, 1, {1}},
    };
    if (layout.tile) {
        entries[5] = {322, 3, 1, {std::uint32_t(layout.tile)}};
        entries.push_back({323, 3, 1, {std::uint32_t(layout.tile)}});
        entries.push_back({324, 4, count, offsets});
        entries.push_back({325, 4, count, sizes});
    } else {
        entries[5] = {273, 4, count, offsets};
        entries.push_back({278, 4, 1, {std::uint32_t(layout.rows)}});
        entries.push_back({279, 4, count, sizes});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    // Header, the directory, the arrays that do not fit an entry, then the data.
    std::uint32_t extra = 8 + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    std::uint32_t data = extra;
    for (const Entry& entry : entries) {
        std::uint32_t size = entry.count * (entry.type == 3 ? 2 : 4);
        if (size > 4) data += size;
    }
    std::uint32_t at = data;
    for (std::uint32_t i = 0; i < count; ++i) {
        offsets[i] = at;
        at += static_cast<std::uint32_t>(chunks[i].size());
    }
    for (Entry& entry : entries) {
        if (entry.tag == 273 || entry.tag == 324) entry.values = offsets;
        if (entry.tag == 279 || entry.tag == 325) entry.values = sizes;
    }

    Bytes out = {'I', 'I', 42, 0};
    put32(out, 8);
    put16(out, static_cast<unsigned>(entries.size()));
    Bytes arrays;
    for (const Entry& entry : entries) {
        put16(out, entry.tag);
        put16(out, entry.type);
        put32(out, entry.count);
        Bytes values;
        for (std::uint32_t value : entry.values)
            entry.type == 3 ? put16(values, value) : put32(values, value);
        if (values.size() <= 4) {
            values.resize(4, 0);
            out.insert(out.end(), values.begin(), values.end());
        } else {
            put32(out, extra + static_cast<std::uint32_t>(arrays.size()));
            arrays.insert(arrays.end(), values.begin(), values.end());
        }
    }
    put32(out, 0);
    out.insert(out.end(), arrays.begin(), arrays.end());
    for (const Bytes& chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes forgedPNG(std::uint32_t width, std::uint32_t height, bool interlaced) {
    return forged_images::forgedPNG(quartersBitmap(8, 8), width, height, interlaced);
}

using forged_images::findMarker;

Bytes forgedJPEG(bool progressive) {
    return forged_images::forgedJPEG(quartersBitmap(64, 48), progressive);
}

// A progressive JPEG, written by the library itself with its standard progression.
Bytes progressiveJPEG(const Bitmap& bitmap) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < bitmap.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x) * 3 + c] =
                    bitmap.pixel(x, static_cast<int>(info.next_scanline))[c];
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes result(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

std::filesystem::path freshBudgetFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(VL_TEST_TMP) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// Whatever the format, an image asked for at a smaller size is shrunk by a whole factor as it is read
// (the smallest size still covering the request), or fitted exactly; the picture stays the same.
TEST(ImageBudget, EveryFormatShrinksAsItIsRead) {
    const int w = 64, h = 48;
    auto pixel = [&](int x, int y) { return quarters(x, y, w, h); };
    struct Case {
        const char* name;
        Bytes data;
        int tolerance;
    };
    const Case formats[] = {
        {"PNG", encodePNG(quartersBitmap(w, h)), 1},
        {"JPEG", encodeJPEG(quartersBitmap(w, h), 0.95), 12},
        {"progressive JPEG", progressiveJPEG(quartersBitmap(w, h)), 12},
        {"TIFF in strips", makeTIFF({.width = w, .height = h, .rows = 5, .pixel = pixel}), 1},
        {"TIFF in PackBits strips",
         makeTIFF({.width = w, .height = h, .rows = 7, .packBits = true, .pixel = pixel}), 1},
        {"TIFF in PackBits tiles",
         makeTIFF({.width = w, .height = h, .tile = 16, .packBits = true, .pixel = pixel}), 1},
    };
    struct Size {
        int maxPixelSize;
        bool exactFit;
        int width;
        int height;
    };
    const Size sizes[] = {{0, true, 64, 48}, {16, false, 16, 12}, {12, true, 12, 9}, {100, false, 64, 48}};
    for (const Case& format : formats) {
        for (const Size& size : sizes) {
            std::string what = std::string(format.name) + " at " + std::to_string(size.maxPixelSize);
            Bitmap bitmap;
            try {
                bitmap = decodeImage(format.data, {size.maxPixelSize, size.exactFit});
            } catch (const ImageError& error) {
                FAIL() << what << ": " << error.what();
            }
            ASSERT_EQ(bitmap.width, size.width) << what;
            ASSERT_EQ(bitmap.height, size.height) << what;
            expectQuarters(bitmap, format.tolerance, what);
        }
    }
    // A factor that does not divide the size: the last block averages what it has.
    Bitmap odd = decodeImage(encodePNG(quartersBitmap(w, h)), {20, false});
    EXPECT_EQ(odd.width, 22);
    EXPECT_EQ(odd.height, 16);
}

// A TIFF read a strip at a time keeps its stored rows in order, whatever orientation it declares: the
// picture is turned only when it is shown.
TEST(ImageBudget, ATiffReadInStripsKeepsItsStoredRowOrder) {
    auto rowNumber = [](int, int y) { return std::uint32_t(y * 10) << 24 | 0x000000FF; };
    for (int orientation : {1, 4}) {
        Bitmap bitmap = decodeImage(
            makeTIFF({.width = 3, .height = 12, .rows = 5, .orientation = orientation, .pixel = rowNumber}));
        ASSERT_EQ(bitmap.height, 12);
        for (int y = 0; y < 12; ++y) {
            EXPECT_EQ(bitmap.rgba(1, y) >> 24, std::uint32_t(y * 10))
                << "orientation " << orientation << " row " << y;
        }
    }
}

// The bombs: tiny files that declare 16384 x 16384 pixels. Each ends in an error or a small picture,
// within the budget, without ever holding the whole image.
TEST(ImageBudget, DecompressionBombsStayWithinTheBudget) {
    const DecodeOptions preview{600, false, 64 * MiB};
    auto solid = [](int, int) { return 0x336699FFu; };
    struct Case {
        const char* name;
        Bytes data;
        DecodeOptions options;
        ImageError::Code code;
    };
    const Case cases[] = {
        // 16384 x 16384 of RGB in one strip the file does not hold.
        {"TIFF whose strip is missing",
         makeTIFF({.width = 16384, .height = 16384, .rows = 16384, .dataMissing = true}), preview,
         ImageError::Code::corruptData},
        {"PNG whose data ends after a few rows", forgedPNG(16384, 16384, false), preview,
         ImageError::Code::corruptData},
        {"interlaced PNG larger than the budget", forgedPNG(16384, 16384, true), preview,
         ImageError::Code::tooLarge},
        {"progressive JPEG whose coefficients exceed the budget", forgedJPEG(true), preview,
         ImageError::Code::tooLarge},
        // 1024 x 1024 in one PackBits strip of 4 MB once decoded.
        {"TIFF strip larger than the budget",
         makeTIFF({.width = 1024,
                   .height = 1024,
                   .rows = 1024,
                   .packBits = true,
                   .pixel = solid,
                   .uniform = true}),
         {256, false, MiB},
         ImageError::Code::tooLarge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { decodeImage(c.data, c.options); }), c.code) << c.name;
    EXPECT_LT(cases[0].data.size(), 200u);

    // A JPEG whose data ends after a few rows is shown as far as it goes, at the reduced scale that fits.
    Bitmap partial = decodeImage(forgedJPEG(false), preview);
    EXPECT_EQ(partial.width, 2048);
    EXPECT_EQ(partial.height, 2048);

    // The same picture in strips of 16 rows fits that budget, shrunk as it comes.
    Bitmap strips = decodeImage(
        makeTIFF(
            {.width = 1024, .height = 1024, .rows = 16, .packBits = true, .pixel = solid, .uniform = true}),
        {256, false, MiB});
    EXPECT_EQ(strips.width, 256);
    EXPECT_EQ(strips.rgba(100, 100), 0x336699FFu);
}

// A preview must come within its time: decoding goes through no more pixels than it is given, a JPEG
// read at the reduced scale that keeps within them, a PNG or a TIFF, which are read whole, refused before
// any pixel is read; the 16,000 x 16,000 PNG of a couple of megabytes that took half a minute is refused
// at once.
TEST(ImageBudget, APreviewDecodesNoMorePixelsThanItsBudget) {
    const int w = 64, h = 48;
    auto pixel = [&](int x, int y) { return quarters(x, y, w, h); };
    const Bytes png = encodePNG(quartersBitmap(w, h));
    const Bytes jpeg = encodeJPEG(quartersBitmap(w, h), 0.95);
    const Bytes tiff = makeTIFF({.width = w, .height = h, .rows = 5, .pixel = pixel});
    struct Case {
        const char* name;
        const Bytes& data;
        std::int64_t budget;
        int width; // 0: refused
    };
    const Case cases[] = {
        {"PNG at the budget", png, w * h, w},
        {"PNG past it", png, w * h - 1, 0},
        {"TIFF at the budget", tiff, w * h, w},
        {"TIFF past it", tiff, w * h - 1, 0},
        {"JPEG at the budget", jpeg, w * h, w},
        {"JPEG past it, read at half the scale", jpeg, w * h - 1, w / 2},
        {"JPEG at an eighth of the scale", jpeg, (w / 8) * (h / 8), w / 8},
        {"JPEG past even that", jpeg, (w / 8) * (h / 8) - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeOptions options;
        options.maxDecodedPixels = c.budget;
        try {
            Bitmap bitmap = decodeImage(c.data, options);
            EXPECT_EQ(bitmap.width, c.width);
            expectQuarters(bitmap, 12, c.name);
        } catch (const ImageError& error) {
            EXPECT_EQ(c.width, 0) << error.what();
            EXPECT_EQ(error.code(), ImageError::Code::tooLarge);
            EXPECT_NE(std::string(error.what()).find("more than a preview decodes"), std::string::npos)
                << error.what();
        }
    }

    DecodeOptions preview{600, false, 64 * MiB};
    preview.maxDecodedPixels = kPreviewDecodePixelBudget;
    for (bool interlaced : {false, true}) {
        try {
            decodeImage(forgedPNG(16000, 16000, interlaced), preview);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError& error) {
            EXPECT_EQ(error.code(), ImageError::Code::tooLarge);
            EXPECT_NE(std::string(error.what()).find("16000 x 16000 pixels, more than a preview decodes"),
                      std::string::npos)
                << error.what();
        }
    }
}

// Each scan of a progressive JPEG passes over the whole image again: a small file of thousands of scans
// is refused instead of keeping the decoder busy.
TEST(ImageBudget, AJpegOfThousandsOfScansIsRefused) {
    Bytes jpeg = progressiveJPEG(quartersBitmap(64, 48));
    ASSERT_EQ(decodeImage(jpeg).width, 64);
    // The last scan, repeated: every copy is read again in full.
    std::size_t last = std::string::npos;
    for (std::size_t at = findMarker(jpeg, 0xDA); at != std::string::npos;
         at = findMarker(jpeg, 0xDA, at + 2))
        last = at;
    std::size_t end = findMarker(jpeg, 0xD9, last);
    ASSERT_NE(end, std::string::npos);
    Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(last),
               jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    Bytes many(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < 1000; ++i)
        many.insert(many.end(), scan.begin(), scan.end());
    many.insert(many.end(), {0xFF, 0xD9});
    EXPECT_EQ(failure([&] { decodeImage(many); }), ImageError::Code::corruptData);
}

// A file is read where the decoder asks, never whole: a photo followed by a gigabyte it never needs
// decodes as the photo; anything but a regular file is refused at once.
TEST(ImageBudget, FilesAreReadOnlyAsFarAsTheDecoderGoes) {
    auto folder = freshBudgetFolder("image-budget-files");
    const auto photo = folder / "photo.jpg";
    writeFile(photo, encodeJPEG(quartersBitmap(64, 48), 0.95));
    // Sparse: the gigabyte takes no room on the disk.
    ASSERT_EQ(::truncate(photo.c_str(), 1 << 30), 0);
    Bitmap bitmap = decodeImageFile(photo.string(), {32, false, 64 * MiB});
    EXPECT_EQ(bitmap.width, 32);
    expectQuarters(bitmap, 12, "the photo before the gigabyte");
    EXPECT_EQ(readImagePrefix(photo.string(), 100).size(), 100u);
    std::filesystem::remove(photo);

    for (const char* name : {"photo.png", "photo.tif"}) {
        const auto path = folder / name;
        Bytes data = std::string(name).ends_with("png")
                         ? encodePNG(quartersBitmap(64, 48))
                         : makeTIFF({.width = 64, .height = 48, .rows = 8, .pixel = [](int x, int y) {
                                         return quarters(x, y, 64, 48);
                                     }});
        writeFile(path, data);
        EXPECT_EQ(decodeImageFile(path.string(), {16, true}), decodeImage(data, {16, true})) << name;
    }

    const auto fifo = folder / "fifo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(failure([&] { decodeImageFile(fifo.string()); }), ImageError::Code::fileReadFailed);
    EXPECT_EQ(failure([&] { decodeImageFile(folder.string()); }), ImageError::Code::fileReadFailed);
}

} // namespace image_budget_tests
