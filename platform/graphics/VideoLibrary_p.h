#pragma once

// Private to the video decoder: FFmpeg's libraries, reached through pointers bound at first use. Not a
// public header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace graphics {

// FFmpeg's libraries, loaded when the first movie is opened rather than with the program: they bring a
// hundred libraries of their own (every codec's), whose loading would otherwise be paid by every start,
// also by the many that never show a movie. The names are the versions of the headers built against.
struct VideoLibrary {
    // libavutil
    AVFrame* (*frame_alloc)();
    void (*frame_free)(AVFrame** frame);
    void (*frame_unref)(AVFrame* frame);
    void (*frame_move_ref)(AVFrame* destination, AVFrame* source);
    void* (*malloc)(size_t size);
    void (*free)(void* pointer);
    char* (*strdup)(const char* text);
    void (*log_set_level)(int level);
    double (*display_rotation_get)(const int32_t matrix[9]);
    int (*dict_set)(AVDictionary** dictionary, const char* key, const char* value, int flags);
    void (*dict_free)(AVDictionary** dictionary);
    // libavcodec
    AVCodecContext* (*codec_alloc_context3)(const AVCodec* codec);
    void (*codec_free_context)(AVCodecContext** context);
    int (*codec_parameters_to_context)(AVCodecContext* context, const AVCodecParameters* parameters);
    int (*codec_open2)(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);
    int (*codec_send_packet)(AVCodecContext* context, const AVPacket* packet);
    int (*codec_receive_frame)(AVCodecContext* context, AVFrame* frame);
    void (*codec_flush_buffers)(AVCodecContext* context);
    AVPacket* (*packet_alloc)();
    void (*packet_free)(AVPacket** packet);
    void (*packet_unref)(AVPacket* packet);
    // libavformat
    AVFormatContext* (*format_alloc_context)();
    void (*format_free_context)(AVFormatContext* context);
    int (*format_open_input)(AVFormatContext** context, const char* url, const AVInputFormat* format,
                             AVDictionary** options);
    int (*format_find_stream_info)(AVFormatContext* context, AVDictionary** options);
    int (*find_best_stream)(AVFormatContext* context, enum AVMediaType type, int wanted, int related,
                            const AVCodec** decoder, int flags);
    int (*format_seek_file)(AVFormatContext* context, int stream, int64_t minimum, int64_t timestamp,
                            int64_t maximum, int flags);
    int (*read_frame)(AVFormatContext* context, AVPacket* packet);
    void (*format_close_input)(AVFormatContext** context);
    AVIOContext* (*io_alloc_context)(unsigned char* buffer, int size, int writable, void* opaque,
                                     int (*read)(void*, uint8_t*, int), int (*write)(void*, uint8_t*, int),
                                     int64_t (*seek)(void*, int64_t, int));
    void (*io_context_free)(AVIOContext** context);
    uint8_t* (*stream_get_side_data)(const AVStream* stream, enum AVPacketSideDataType type, size_t* size);
    // libswscale
    SwsContext* (*sws_get_cached_context)(SwsContext* context, int sourceWidth, int sourceHeight,
                                          enum AVPixelFormat sourceFormat, int width, int height,
                                          enum AVPixelFormat format, int flags, SwsFilter* sourceFilter,
                                          SwsFilter* filter, const double* parameters);
    int (*sws_scale)(SwsContext* context, const uint8_t* const source[], const int sourceStride[], int top,
                     int rows, uint8_t* const destination[], const int destinationStride[]);
    void (*sws_free_context)(SwsContext* context);
    const int* (*sws_get_coefficients)(int colorspace);
    int (*sws_set_colorspace_details)(SwsContext* context, const int inverse[4], int sourceRange,
                                      const int table[4], int range, int brightness, int contrast,
                                      int saturation);

    // The libraries, loaded once; null when they cannot be, and then `error` says why.
    static const VideoLibrary* shared(std::string& error);
};

} // namespace graphics
