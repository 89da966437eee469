#pragma once

#include <foundation/Forward.h>
#include <foundation/URL.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velloran {

class TagComparisonTable;

// Writes a comparison into a file: plain text in padded columns, rich text in monospaced faces, or
// values separated by "; ". Text and CSV go out as UTF-8. Widths count characters. CSV is written as it
// is, without quoting: a value holding "; " or a line end stays as it is.
class TagComparisonExporter {
public:
    enum class Format { txt, rtf, csv };
    static constexpr std::array<Format, 3> allFormats{Format::txt, Format::rtf, Format::csv};
    static std::string_view rawValue(Format format);
    // Exactly "txt", "rtf" or "csv".
    static std::optional<Format> formatFromRawValue(std::string_view rawValue);
    static std::string pathExtension(Format format) { return std::string(rawValue(format)); }

    explicit TagComparisonExporter(foundation::Ref<const TagComparisonTable> tagsTable);

    const foundation::Ref<const TagComparisonTable>& tagsTable() const { return m_tagsTable; }

    // Each throws the writing error (foundation::Error) unchanged.
    void exportAs(Format format, const foundation::URL& url) const;
    void exportAsTXT(const foundation::URL& url) const;
    void exportAsRTF(const foundation::URL& url) const;
    void exportAsCSV(const foundation::URL& url) const;

    // What the exports write.
    std::string txtText() const;
    std::string csvText() const;

private:
    const foundation::Ref<const TagComparisonTable> m_tagsTable;
};

} // namespace velloran
