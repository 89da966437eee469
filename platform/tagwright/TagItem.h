#pragma once

#include <tagwright/TagName.h>
#include <tagwright/TagType.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tagwright {

// One entry of the catalogue. Items live as long as the program and are handed out as
// `const TagItem*` (or references); two items are the same item when their names are equal.
class TagItem {
public:
    struct Choice {
        std::string value;       // the stored value ("6")
        std::string description; // its title ("Rotate 90 CW")
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // The whole catalogue, in catalogue order (streams in `TagStream::allCases()` order).
    static std::span<const TagItem* const> allCases();
    // The item of a name, none for a tag outside the vocabulary.
    static const TagItem* item(const TagName& name);
    static const TagItem* item(std::string_view rawValue);
    // The item of a tag as the engine reports it when reading with family-1 groups
    // ("ExifIFD", "DateTimeOriginal"), none for a tag outside the vocabulary.
    static const TagItem* itemForEngineTag(std::string_view group, std::string_view tagName);

    const TagName& name() const { return m_name; }
    const TagName& tagName() const { return m_name; }
    TagStream stream() const { return m_name.stream(); }
    TagKey key() const { return m_name.key(); }
    // Position in `allCases()`.
    std::size_t index() const { return m_index; }

    // The engine's description ("Date/Time Original"): row titles and searches.
    const std::string& displayName() const { return m_displayName; }
    // The stored label of the item, its engine tag name ("DateTimeOriginal"): the label
    // column of comparisons and the name beside the stream in file sorts.
    std::string_view label() const { return m_name.keyText(); }
    std::string_view streamText() const { return m_name.streamText(); }

    TagType type() const { return m_type; }
    bool isWritable() const { return m_writable; }
    // The tag holds a list of values.
    bool isInSequence() const { return m_inSequence; }

    // Enumerated choices: stored values and, index for index, their titles. Empty for most
    // tags, and always empty for speed, country-code and Boolean tags.
    std::span<const std::string> choices() const { return m_choiceValues; }
    std::span<const std::string> choiceTitles() const { return m_choiceTitles; }
    // The choices one can pick, in display order: a title shown twice keeps its first value,
    // and the engine's "invalid"/"n/a" markers are left out.
    std::vector<Choice> makeFilteredChoices() const;
    std::optional<std::size_t> index(std::string_view choice) const;

    // For Boolean tags, how the engine stores false and true ("0"/"1", "False"/"True").
    std::optional<std::pair<std::string, std::string>> booleanSpellings() const;
    // The family-1 groups the engine reports this tag under when reading.
    std::span<const std::string> engineGroups() const { return m_engineGroups; }

    // Named items the system relies on.
    static const TagItem& itemFileFileName();
    static const TagItem& itemEXIFDateTimeOriginal();
    static const TagItem& itemEXIFOrientation();
    static const TagItem& itemEXIFImageDescription();
    static const TagItem& itemPLISTCast();
    static const TagItem& itemPLISTCodirectors();
    static const TagItem& itemPLISTDirectors();
    static const TagItem& itemPLISTProducers();
    static const TagItem& itemPLISTScreenwriters();
    static const TagItem& itemPLISTStudio();
    static const TagItem& itemQuickTimeName();
    static const TagItem& itemQuickTimeGenre();
    static const TagItem& itemQuickTimeReleaseDate();
    static const TagItem& itemQuickTimeDescription();
    static const TagItem& itemQuickTimeLongDescription();
    static const TagItem& itemQuickTimeRating();
    static const TagItem& itemQuickTimeWork();
    static const TagItem& itemQuickTimePerformer();
    static const TagItem& itemQuickTimeDirector();
    static const TagItem& itemQuickTimeProducer();
    static const TagItem& itemQuickTimeComposer();
    static const TagItem& itemQuickTimeExecutiveProducer();
    static const TagItem& itemQuickTimeCopyright();
    static const TagItem& itemQuickTimeMediaType();
    static const TagItem& itemQuickTimeContentRating();
    static const TagItem& itemQuickTimeContentID();
    static const TagItem& itemQuickTimeArtist();
    static const TagItem& itemQuickTimePlayListID();
    static const TagItem& itemQuickTimeAppleStoreCountry();
    static const TagItem& itemQuickTimeURL();
    static const TagItem& itemQuickTimeDisplayName();
    static const TagItem& itemQuickTimeStoreDescription();
    static const TagItem& itemQuickTimeTrackNumber();
    static const TagItem& itemQuickTimeDiskNumber();
    static const TagItem& itemQuickTimeTVEpisode();
    static const TagItem& itemQuickTimeTVEpisodeID();
    static const TagItem& itemQuickTimeTVSeason();
    static const TagItem& itemQuickTimeTVNetworkName();

    // The raw names behind the named items, in the order above (for checks and tools).
    static std::span<const std::string_view> namedItemRawValues();

    friend bool operator==(const TagItem& lhs, const TagItem& rhs) { return lhs.m_name == rhs.m_name; }

    struct Row;
    explicit TagItem(Row&& row);

private:
    TagName m_name;
    std::size_t m_index{0};
    std::string m_displayName;
    TagType m_type{TagType::string};
    bool m_writable{false};
    bool m_inSequence{false};
    std::vector<std::string> m_choiceValues;
    std::vector<std::string> m_choiceTitles;
    std::vector<std::string> m_booleanSpellings;
    std::vector<std::string> m_engineGroups;
};

} // namespace tagwright

template <> struct std::hash<tagwright::TagItem> {
    std::size_t operator()(const tagwright::TagItem& item) const noexcept {
        return std::hash<tagwright::TagName>()(item.name());
    }
};
