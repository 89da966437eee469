/*
 * Decodes the first picture of a GIF into a Bitmap, with giflib pulling its bytes from an
 * ImageSource through a callback. The record loop remembers the transparent colour number from
 * extension records until it meets a picture. That frame's colour numbers are read whole, then
 * laid on the logical screen one row at a time and handed to a RowReducer, which shrinks them by a
 * whole factor. Failures leave as ImageError.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace graphics {

namespace {

// More blocks before the first picture than any writer puts there (comments, application data).
constexpr int kMaxRecords = 1 << 16;

// The callback is given no file position, so the running offset is kept here. giflib holds a
// pointer to this through UserData, so it must outlive the open file.
struct GifReaderState {
    const ImageSource* source{nullptr};
    std::uint64_t offset{0};
};

// A short read at the end of the source is returned as it is; giflib compares the count with what
// it asked for and reports the error itself.
int gifRead(GifFileType* gif, GifByteType* buffer, int count) {
    auto* state = static_cast<GifReaderState*>(gif->UserData);
    if (count <= 0) return 0;
    std::size_t read = state->source->read(state->offset, buffer, static_cast<std::size_t>(count));
    state->offset += read;
    return static_cast<int>(read);
}

// Closes the file on each way out of the decoder, exceptions included; an error from closing is
// dropped.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Running out of bytes becomes truncatedData and the rest corruptData. GifErrorString gives null
// for a code it doesn't know, hence the fallback text.
[[noreturn]] void failGif(int error) {
    const char* text = GifErrorString(error);
    throw ImageError(error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON
                         ? ImageError::Code::truncatedData
                         : ImageError::Code::corruptData,
                     std::string("GIF: ") + (text ? text : "unreadable"));
}

} // namespace

// The first frame, on the logical screen as a player shows it before the second: what lies outside the
// frame, and its transparent colour, are clear.
Bitmap decodeGIF(const ImageSource& source, const DecodeOptions& options) {
    GifReaderState state{&source, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&state, gifRead, &error);
    if (!gif) failGif(error);
    GifCloser closer{gif};
    // Pixel numbers run from 0 to 255, so -1 matches none of them.
    int transparent = -1;
    for (int records = 0; records < kMaxRecords; ++records) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) failGif(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) failGif(gif->Error);
            // block[0] is the length of the data after it, so at least 4 makes block[4] readable.
            // Bit 0 of block[1] says whether block[4] is a transparent colour number: the bytes 4,
            // 1, 10, 0, 7 make colour 7 clear. A later block without that bit sets -1 again.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks have to be consumed, up to the null that ends them, before
            // the next record type can be read.
            for (int blocks = 0; block && blocks < kMaxRecords; ++blocks)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) failGif(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) failGif(gif->Error);
        const GifImageDesc& frame = gif->Image;
        // The frame's own colour table wins over the one shared by the file.
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours || !colours->Colors || colours->ColorCount <= 0)
            throw ImageError(ImageError::Code::corruptData, "GIF: no colours");
        if (frame.Width <= 0 || frame.Height <= 0)
            throw ImageError(ImageError::Code::corruptData, "GIF: an empty frame");
        // A screen side of zero falls back to the frame's far edge: Left 10 and Width 50 give 60.
        const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
        const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
        const int factor = reductionFactor(width, height, options.maxPixelSize);
        // The frame's colour numbers, then one row of the screen.
        checkDecodeBudget("GIF", width, height, width, height,
                          std::uint64_t(frame.Width) * frame.Height + std::uint64_t(width) * 4, factor,
                          options);
        // The whole frame is held because interlaced rows arrive out of order, while the reducer
        // is fed from top to bottom.
        std::vector<GifPixelType> indices(static_cast<std::size_t>(frame.Width) * frame.Height);
        // The library hands out lines in file order; y only chooses where the line is stored.
        auto readRow = [&](int y) {
            if (DGifGetLine(gif, indices.data() + static_cast<std::size_t>(y) * frame.Width, frame.Width) ==
                GIF_ERROR)
                failGif(gif->Error);
        };
        if (frame.Interlace) {
            // For ten rows the four passes store 0 8, then 4, then 2 6, then 1 3 5 7 9.
            static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.Height; y += steps[pass])
                    readRow(y);
        } else {
            for (int y = 0; y < frame.Height; ++y)
                readRow(y);
        }
        RowReducer reducer(width, height, factor);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
        for (int y = 0; y < height; ++y) {
            // The buffer is reused, so clearing it is what leaves skipped pixels and rows outside
            // the frame transparent.
            std::fill(row.begin(), row.end(), 0);
            const int frameY = y - frame.Top;
            if (frameY >= 0 && frameY < frame.Height) {
                const GifPixelType* line = indices.data() + static_cast<std::size_t>(frameY) * frame.Width;
                // Keeps to the overlap of frame and screen: on a screen 100 wide, a frame 20 wide
                // at Left 90 fills x 90 to 99 from line[0] to line[9].
                for (int x = std::max(0, frame.Left); x < std::min(width, frame.Left + frame.Width); ++x) {
                    int index = line[x - frame.Left];
                    // A number past the end of the colour table is left clear too.
                    if (index == transparent || index >= colours->ColorCount) continue;
                    const GifColorType& colour = colours->Colors[index];
                    std::uint8_t* pixel = row.data() + static_cast<std::size_t>(x) * 4;
                    pixel[0] = colour.Red;
                    pixel[1] = colour.Green;
                    pixel[2] = colour.Blue;
                    pixel[3] = 255;
                }
            }
            reducer.addRow(row.data());
        }
        return std::move(reducer).finish();
    }
    // Reached when the terminator comes before a picture, or when the record limit runs out.
    throw ImageError(ImageError::Code::corruptData, "GIF: no picture in the file");
}

} // namespace graphics
