#pragma once

// Private to the video decoder: the buffer a frame is converted into before it becomes a bitmap. Not a
// public header.

#include <cstddef>

namespace graphics {

// FFmpeg's scaler writes whole blocks of its widest vector: as its documentation asks of every buffer
// handed to it, each row starts on a multiple of this many bytes and runs to one, and as many bytes again
// follow the last row.
inline constexpr int kVideoBufferAlignment = 64;

struct VideoBufferLayout {
    int stride{0};
    std::size_t size{0};
};

VideoBufferLayout videoBufferLayout(int width, int height);

// Where those buffers come from: FFmpeg's aligned allocator, unless a test hands one of its own (one that
// puts a page nobody may touch right after each buffer, say). Both functions are called on the decoding
// thread; `release` gets the size `allocate` was asked for.
struct VideoBufferAllocator {
    void* (*allocate)(std::size_t size);
    void (*release)(void* buffer, std::size_t size);
};

// None goes back to FFmpeg's. Set while no movie is being decoded.
void setVideoBufferAllocator(const VideoBufferAllocator* allocator);

} // namespace graphics
