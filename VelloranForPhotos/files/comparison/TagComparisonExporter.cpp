/*
 * Renders a comparison table as text, rich text or CSV and writes the result to a URL. exportAs
 * only dispatches to the method of the chosen format. The three renderings walk the groups and
 * their entries in the same way and share the helpers for padding and joining, but differ in when
 * they write the titles and how wide they pad. Text and CSV are built by txtText and csvText,
 * which touch no file.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonExporter.h>

#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/StringHelpers.h>
#include <quillet/ui/DrawingHelpers.h>

#include <foundation/FileManager.h>
#include <foundation/Joined.h>

#include <graphics/AttributedString.h>

namespace velloran {

namespace {

// The title line and the rows below it pad with the same widths, which keeps their columns
// aligned.
constexpr std::size_t labelWidth = 40;
constexpr std::size_t valueWidth = 80;

std::string pad(std::string_view text, std::size_t width) {
    return quillet::minPadding(text, width);
}

std::string tagsTitle() {
    return localized("TagComparisonTagsTitle");
}

// The items each padded to the width and joined with "; ".
template <class Items, class Text> std::string joined(const Items& items, std::size_t width, Text&& text) {
    return foundation::joined(items, "; ", [&](const auto& item) { return pad(text(item), width); });
}

std::string valueText(const TagComparatorValue& value) {
    // An absent value still takes its place, so later files keep their column: a, none and c
    // become "a; ; c" in CSV.
    return value.string.value_or("");
}

std::string identity(const std::string& text) {
    return text;
}

// The faces of the rich text, made once per export; a face the system cannot make falls back to the
// regular system font.
struct RichFonts {
    graphics::Font bold12 = named("Menlo-Bold", 12);
    graphics::Font bold15 = named("Menlo-Bold", 15);
    graphics::Font regular12 = named("Menlo", 12);

    static graphics::Font named(std::string_view name, double size) {
        // The fallback has the regular control size, not the size asked for.
        return graphics::Font::named(name, size)
            .value_or(quillet::systemFont(graphics::ControlSize::regular));
    }
};

void appendRun(graphics::AttributedString& string, std::string_view text, const graphics::Font& font) {
    graphics::TextAttributes attributes;
    attributes.font = font;
    string.append(graphics::AttributedString(text, attributes));
}

} // namespace

std::string_view TagComparisonExporter::rawValue(Format format) {
    switch (format) {
    case Format::txt:
        return "txt";
    case Format::rtf:
        return "rtf";
    case Format::csv:
        return "csv";
    }
    return {};
}

std::optional<TagComparisonExporter::Format>
TagComparisonExporter::formatFromRawValue(std::string_view rawValue) {
    // Searching allFormats through rawValue keeps the names in one place; a new format must be in
    // the array to be found.
    for (Format format : allFormats)
        if (TagComparisonExporter::rawValue(format) == rawValue) return format;
    return std::nullopt;
}

TagComparisonExporter::TagComparisonExporter(foundation::Ref<const TagComparisonTable> tagsTable)
    : m_tagsTable(std::move(tagsTable)) {}

void TagComparisonExporter::exportAs(Format format, const foundation::URL& url) const {
    switch (format) {
    case Format::txt:
        return exportAsTXT(url);
    case Format::rtf:
        return exportAsRTF(url);
    case Format::csv:
        return exportAsCSV(url);
    }
}

std::string TagComparisonExporter::txtText() const {
    const TagComparisonTable& table = *m_tagsTable;
    const std::size_t columns = table.multiValuesCount();
    std::string out;
    // The title line is written from two files on; with one file the rows go without it.
    if (columns >= 2)
        out += pad(tagsTitle(), labelWidth) + " : " + joined(table.titles(), valueWidth, identity) + "\n\n";
    // With one file no value follows another, so width 0 leaves out padding that would only trail
    // the line.
    const std::size_t width = columns == 1 ? 0 : valueWidth;
    for (const auto& group : table) {
        out += group->name().text() + "\n";
        for (const auto& entry : *group)
            out += pad(entry.key.text(), labelWidth) + " : " + joined(entry.values, width, valueText) + "\n";
        out += "\n";
    }
    return out;
}

void TagComparisonExporter::exportAsTXT(const foundation::URL& url) const {
    foundation::FileManager::writeAtomically(url.path(), txtText());
}

void TagComparisonExporter::exportAsRTF(const foundation::URL& url) const {
    const TagComparisonTable& table = *m_tagsTable;
    const RichFonts fonts;
    graphics::AttributedString string;
    if (table.multiValuesCount() >= 2)
        appendRun(string,
                  pad(tagsTitle(), labelWidth) + " : " + joined(table.titles(), valueWidth, identity) +
                      "\n\n",
                  fonts.bold12);
    for (const auto& group : table) {
        appendRun(string, group->name().text() + "\n", fonts.bold15);
        for (const auto& entry : *group) {
            // The line is split into two runs so that the label and its colon are bold and the
            // values regular.
            appendRun(string, pad(entry.key.text(), labelWidth) + " :", fonts.bold12);
            // Rich text pads every value, also for one file.
            appendRun(string, " " + joined(entry.values, valueWidth, valueText) + "\n", fonts.regular12);
        }
        appendRun(string, "\n", fonts.bold15);
    }
    auto data = quillet::rtf(string);
    // Without rich text data the method returns before the write, and nothing is put at the URL.
    if (!data) return;
    foundation::FileManager::writeAtomically(url.path(), *data);
}

std::string TagComparisonExporter::csvText() const {
    const TagComparisonTable& table = *m_tagsTable;
    // The titles go out for one file too, and this line has no end yet: the line end before the
    // first group's name closes it, and the one before each later group leaves an empty line.
    std::string out = tagsTitle() + "; " + joined(table.titles(), 0, identity);
    for (const auto& group : table) {
        out += "\n" + group->name().text() + "\n";
        for (const auto& entry : *group)
            out += entry.key.text() + "; " + joined(entry.values, 0, valueText) + "\n";
    }
    return out;
}

void TagComparisonExporter::exportAsCSV(const foundation::URL& url) const {
    foundation::FileManager::writeAtomically(url.path(), csvText());
}

} // namespace velloran
