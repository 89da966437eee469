#pragma once

namespace graphics {

enum class TextAlignment { left, right, center, justified, natural };

enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

// Wrapping modes flow a paragraph over as many lines as it needs; clipping and the truncating modes
// keep each paragraph on one line.
constexpr bool isWrapping(LineBreakMode mode) {
    return mode == LineBreakMode::byWordWrapping || mode == LineBreakMode::byCharWrapping;
}

struct ParagraphStyle {
    TextAlignment alignment{TextAlignment::natural};
    LineBreakMode lineBreakMode{LineBreakMode::byWordWrapping};
    // Extra points between lines.
    double lineSpacing{0};

    static ParagraphStyle defaultStyle() { return {}; }
    bool operator==(const ParagraphStyle&) const = default;
};

} // namespace graphics
