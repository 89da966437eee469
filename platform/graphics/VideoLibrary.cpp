/*
 * Opens four FFmpeg libraries at run time and collects the addresses of their functions in one
 * table of pointers. The first call to shared() does all the work: the libraries are opened from
 * the lowest up, then each function is looked up by name in its library's handle. The outcome,
 * good or bad, is kept in a static, so later calls only read it. The table is handed out only when
 * complete, so callers need not test single pointers.
 */
#include "graphics/VideoLibrary_p.h"

#include <dlfcn.h>

namespace graphics {

namespace {

// Two steps are needed because # does not expand its argument: VL_STRINGIFY expands the version
// macro first, so a major version of 58 gives "58" and the name "libavutil.so.58", not the macro's
// own name.
#define VL_STRINGIFY2(x) #x
#define VL_STRINGIFY(x) VL_STRINGIFY2(x)

// The cast takes its type from the field passed in. dlsym matches the name alone, so a field
// declared with the wrong signature still binds and goes wrong only when called.
template <typename Function> bool bindVideoFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

struct LoadedVideoLibraries {
    VideoLibrary library{};
    std::string error;
    bool ok{false};
};

// By their versioned names, through the system's own search path only; each brings the ones below it.
void* openVideoLibrary(const char* name, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here, not in a later call. RTLD_LOCAL keeps the
    // symbols out of the global scope, so they are looked up through the handle.
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, which must not reach the string, so the name stands in.
        const char* reason = ::dlerror();
        error = std::string("the video libraries could not be loaded: ") + (reason ? reason : name);
    }
    return library;
}

LoadedVideoLibraries loadVideoLibraries() {
    LoadedVideoLibraries loaded;
    auto& av = loaded.library;
    void* util = openVideoLibrary("libavutil.so." VL_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), loaded.error);
    // Each open depends on the one before, so after a failure the rest are skipped and the first
    // reason stays in the error.
    void* codec =
        util ? openVideoLibrary("libavcodec.so." VL_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), loaded.error)
             : nullptr;
    void* format =
        codec ? openVideoLibrary("libavformat.so." VL_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), loaded.error)
              : nullptr;
    void* scale =
        format ? openVideoLibrary("libswscale.so." VL_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), loaded.error)
               : nullptr;
    if (!scale) return loaded;
    // The chain stops at the first missing name, leaving later pointers null from the
    // initialisation of the struct. A new field needs its own line here, with the handle of the
    // library that exports it.
    const bool bound =
        bindVideoFunction(util, "av_frame_alloc", av.frame_alloc) &&
        bindVideoFunction(util, "av_frame_free", av.frame_free) &&
        bindVideoFunction(util, "av_frame_unref", av.frame_unref) &&
        bindVideoFunction(util, "av_frame_move_ref", av.frame_move_ref) &&
        bindVideoFunction(util, "av_malloc", av.malloc) && bindVideoFunction(util, "av_free", av.free) &&
        bindVideoFunction(util, "av_strdup", av.strdup) &&
        bindVideoFunction(util, "av_log_set_level", av.log_set_level) &&
        bindVideoFunction(util, "av_display_rotation_get", av.display_rotation_get) &&
        bindVideoFunction(util, "av_dict_set", av.dict_set) &&
        bindVideoFunction(util, "av_dict_free", av.dict_free) &&
        bindVideoFunction(codec, "avcodec_alloc_context3", av.codec_alloc_context3) &&
        bindVideoFunction(codec, "avcodec_free_context", av.codec_free_context) &&
        bindVideoFunction(codec, "avcodec_parameters_to_context", av.codec_parameters_to_context) &&
        bindVideoFunction(codec, "avcodec_open2", av.codec_open2) &&
        bindVideoFunction(codec, "avcodec_send_packet", av.codec_send_packet) &&
        bindVideoFunction(codec, "avcodec_receive_frame", av.codec_receive_frame) &&
        bindVideoFunction(codec, "avcodec_flush_buffers", av.codec_flush_buffers) &&
        bindVideoFunction(codec, "av_packet_alloc", av.packet_alloc) &&
        bindVideoFunction(codec, "av_packet_free", av.packet_free) &&
        bindVideoFunction(codec, "av_packet_unref", av.packet_unref) &&
        bindVideoFunction(format, "avformat_alloc_context", av.format_alloc_context) &&
        bindVideoFunction(format, "avformat_free_context", av.format_free_context) &&
        bindVideoFunction(format, "avformat_open_input", av.format_open_input) &&
        bindVideoFunction(format, "avformat_find_stream_info", av.format_find_stream_info) &&
        bindVideoFunction(format, "av_find_best_stream", av.find_best_stream) &&
        bindVideoFunction(format, "avformat_seek_file", av.format_seek_file) &&
        bindVideoFunction(format, "av_read_frame", av.read_frame) &&
        bindVideoFunction(format, "avformat_close_input", av.format_close_input) &&
        bindVideoFunction(format, "avio_alloc_context", av.io_alloc_context) &&
        bindVideoFunction(format, "avio_context_free", av.io_context_free) &&
        bindVideoFunction(format, "av_stream_get_side_data", av.stream_get_side_data) &&
        bindVideoFunction(scale, "sws_getCachedContext", av.sws_get_cached_context) &&
        bindVideoFunction(scale, "sws_scale", av.sws_scale) &&
        bindVideoFunction(scale, "sws_freeContext", av.sws_free_context) &&
        bindVideoFunction(scale, "sws_getCoefficients", av.sws_get_coefficients) &&
        bindVideoFunction(scale, "sws_setColorspaceDetails", av.sws_set_colorspace_details);
    if (!bound) {
        loaded.error = "the video libraries lack a function this program needs";
        return loaded;
    }
    // What goes wrong is reported through our own errors; the libraries print nothing.
    av.log_set_level(AV_LOG_QUIET);
    // Set last, once every pointer is bound.
    loaded.ok = true;
    return loaded;
}

} // namespace

// The static's initialisation runs once even when threads race, the others waiting for it. A
// failure is remembered too: later calls give the same error without trying again. On success
// `error` is left untouched.
const VideoLibrary* VideoLibrary::shared(std::string& error) {
    static const LoadedVideoLibraries loaded = loadVideoLibraries();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace graphics
