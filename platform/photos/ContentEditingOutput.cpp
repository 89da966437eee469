/*
 * Gives each finished edit its own path in the temporary folder, with the extension chosen from
 * the input's media type. Only the path is made here; no file is created.
 */
#include <photos/ContentEditingOutput.h>

#include <photos/ContentEditingInput.h>

#include <foundation/UUID.h>

#include <filesystem>
#include <system_error>

namespace photos {

namespace {
std::string renderedExtension(const ContentEditingInput* input) {
    if (!input) return "jpeg";
    switch (input->mediaType()) {
    case AssetMediaType::video:
        return "mov";
    case AssetMediaType::audio:
        return "m4a";
    case AssetMediaType::image:
    case AssetMediaType::unknown:
        return "jpeg";
    }
    // Reached only by a value outside the enumerators.
    return "jpeg";
}
} // namespace

ContentEditingOutput::ContentEditingOutput(const Ref<ContentEditingInput>& input) : m_input(input) {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    // The error_code overload does not throw for a missing temporary folder, so the fallback is
    // set here.
    if (error) folder = "/tmp";
    auto name = "rendered-" + foundation::UUID::random().uuidString() + "." + renderedExtension(input.get());
    m_renderedContentURL = foundation::URL::fileURL((folder / name).string(), false);
}

} // namespace photos
