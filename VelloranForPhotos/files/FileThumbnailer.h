#pragma once

#include <avkit/Forward.h>

#include <foundation/Forward.h>
#include <foundation/URL.h>

#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <functional>
#include <optional>

namespace velloran {

class MetadataFile;

// Something to show in place of one file: a thumbnail for a grid cell or a preview for the Quick Look
// panel. Every call reads the file again and blocks until its sources answer, so it runs on background
// queues only. Pictures come in stored orientation; callers turn them with Content::oriented().
class FileThumbnailer {
public:
    class Content {
    public:
        enum class Kind { image, video, icon };

        static Content image(graphics::Image picture) { return Content(Kind::image, std::move(picture), {}); }
        static Content video(foundation::Ref<avkit::Player> player) {
            return Content(Kind::video, {}, std::move(player));
        }
        static Content icon(graphics::Image picture) { return Content(Kind::icon, std::move(picture), {}); }

        Kind kind() const { return m_kind; }
        // The picture of an image or an icon; empty for a video.
        const graphics::Image& picture() const { return m_picture; }
        const foundation::Ref<avkit::Player>& player() const { return m_player; }

        // An image turned for the EXIF orientation (1...8); videos and icons as they are.
        Content oriented(int orientation) const;

        friend bool operator==(const Content&, const Content&) = default;

    private:
        Content(Kind kind, graphics::Image picture, foundation::Ref<avkit::Player> player)
            : m_kind(kind), m_picture(std::move(picture)), m_player(std::move(player)) {}

        Kind m_kind;
        graphics::Image m_picture;
        foundation::Ref<avkit::Player> m_player;
    };

    enum class QuickLookKind { thumbnail, icon };

    // Where pictures and players come from; each answers none when it has nothing. Tests replace them.
    struct Sources {
        // A picture from the Quick Look generator, for a box in points at scale 2, as it shows it.
        std::function<std::optional<graphics::Image>(const foundation::URL&, graphics::Size, QuickLookKind)>
            quickLook;
        // The decoded file at most this many pixels on its larger side, in stored orientation.
        std::function<std::optional<graphics::Image>(const foundation::URL&, int maxPixelSize)>
            imageThumbnailer;
        // A camera raw file's preview, turned as the file is shown, made for this many pixels on its
        // larger side (it may come larger).
        std::function<std::optional<graphics::Image>(const foundation::URL&, int maxPixelSize)> rawPreview;
        std::function<foundation::Ref<avkit::Player>(const foundation::URL&)> player;

        static Sources standard();
    };

    // No picture ever passes this on its larger side, however large the box asked for.
    static constexpr int kMaxPixelSize = 4096;
    // The longest a call waits for the generator before it gives up on that source.
    static constexpr double kAnswerTimeLimit = 30;

    explicit FileThumbnailer(foundation::Ref<MetadataFile> file, Sources sources = Sources::standard());

    const foundation::Ref<MetadataFile>& file() const { return m_file; }

    std::optional<Content> generateThumbnail() const;
    std::optional<Content> generatePreview() const;

private:
    enum class Form { thumbnail, preview };
    std::optional<Content> generate(Form form) const;

    foundation::Ref<MetadataFile> m_file;
    Sources m_sources;
};

} // namespace velloran
