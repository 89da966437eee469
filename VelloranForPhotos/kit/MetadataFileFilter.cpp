/*
 * Decides whether a file passes six constraints, and turns those constraints into JSON, back again
 * and into titles for display. A single check builds a Matcher for one call, while a run over many
 * files keeps one Matcher, whose two text tests carry state from file to file. Inside it the
 * constraints are joined by "and": the first that fails ends the check, and one that is switched
 * off asks nothing of the file or its editor. Writing and reading JSON share the same tables of
 * case names.
 */
#include <VelloranForPhotos/kit/MetadataFileFilter.h>

#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/model/TagEditor.h>

#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

namespace velloran {

namespace {

using Filter = MetadataFileFilter;

// The strings, not the enum's numbers, are what gets stored. Changing one makes filters saved with
// it fail to decode.
constexpr std::array kFileEditionCases{
    std::pair{std::string_view("ignore"), Filter::FileEditionConstraint::ignore},
    std::pair{std::string_view("edited"), Filter::FileEditionConstraint::edited},
    std::pair{std::string_view("unedited"), Filter::FileEditionConstraint::unedited}};
constexpr std::array kFileMediaCases{
    std::pair{std::string_view("ignore"), Filter::FileMediaConstraint::ignore},
    std::pair{std::string_view("files"), Filter::FileMediaConstraint::files},
    std::pair{std::string_view("folders"), Filter::FileMediaConstraint::folders}};
constexpr std::array kGpsEditionCases{
    std::pair{std::string_view("ignore"), Filter::GpsEditionConstraint::ignore},
    std::pair{std::string_view("edited"), Filter::GpsEditionConstraint::edited},
    std::pair{std::string_view("unedited"), Filter::GpsEditionConstraint::unedited}};
constexpr std::array kGpsValueCases{
    std::pair{std::string_view("ignore"), Filter::GpsValueConstraint::ignore},
    std::pair{std::string_view("with"), Filter::GpsValueConstraint::with},
    std::pair{std::string_view("without"), Filter::GpsValueConstraint::without}};

// Reads one enum field. A missing key throws with the key's name rather than falling back to
// `ignore`, so an incomplete filter is refused as a whole. For example, {"edited": {}} under
// "fileEditionConstraint" gives FileEditionConstraint::edited.
template <class Enum, class Table>
Enum decodeChoice(const nlohmann::json& object, std::string_view key, const Table& cases) {
    auto it = object.find(std::string(key));
    if (it == object.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, std::string(key));
    // The case is the first half of the result; the rest is dropped, since these cases carry no
    // values of their own.
    return foundation::JSONCoding::decodeCaseKey<Enum>(*it, cases).first;
}

// Follows the same rule for a missing key as decodeChoice(), but leaves the content to the JSON
// reading of StringConstraint, whose exceptions pass through to the caller.
Filter::StringConstraint decodeStringConstraint(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(std::string(key));
    if (it == object.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, std::string(key));
    return it->get<Filter::StringConstraint>();
}

} // namespace

bool MetadataFileFilter::isEmpty() const {
    // The defaulted == compares every field, so a field added later counts here without a change,
    // provided its default means no constraint.
    return *this == MetadataFileFilter{};
}

// Builds the Matcher anew on each call, with the default time limit, so a pattern that ran out of
// time in one call is searched again in the next.
bool MetadataFileFilter::filter(const MetadataFile& file) const {
    return Matcher(*this).filter(file);
}

// m_filter is a copy, so the enum choices stay fixed for the run even if the caller changes its
// filter. The two text tests are separate objects with the same limit, each applying it to its own
// searches.
MetadataFileFilter::Matcher::Matcher(const MetadataFileFilter& filter, double timeLimitSeconds)
    : m_filter(filter),
      m_filenameTest(filter.filenameConstraint, {StringConstraint::PatternCase::sensitive, timeLimitSeconds}),
      m_tagValueTest(filter.tagValueConstraint,
                     {StringConstraint::PatternCase::sensitive, timeLimitSeconds}) {}

MetadataFileFilter::Matcher::~Matcher() = default;

// Not const, because the text tests may change as they search. The file's editor must not be null,
// as it is dereferenced at once. Example: with `edited` for the file and `with` for GPS values, a
// file that has edits but no location passes the first switch and is turned away by the last.
bool MetadataFileFilter::Matcher::filter(const MetadataFile& file) {
    const ledgerine::TagEditor& editor = *file.editor();

    // isNone() comes first because filename() builds a URL on each call, which a run without a
    // name constraint can save.
    if (!m_filenameTest.isNone() && !m_filenameTest.matches(file.filename())) return false;

    switch (m_filter.fileEditionConstraint) {
    case FileEditionConstraint::ignore:
        break;
    case FileEditionConstraint::edited:
        if (!editor.hasEdits()) return false;
        break;
    case FileEditionConstraint::unedited:
        if (editor.hasEdits()) return false;
        break;
    }

    // The kind is told from the name alone: "a.jpg" has an extension and counts as a file, "Trip"
    // has none and counts as a folder, whatever is on disk.
    switch (m_filter.fileMediaConstraint) {
    case FileMediaConstraint::ignore:
        break;
    case FileMediaConstraint::files:
        if (file.isFolderReference()) return false;
        break;
    case FileMediaConstraint::folders:
        if (!file.isFolderReference()) return false;
        break;
    }

    if (!m_tagValueTest.isNone()) {
        // The tags that hold a value, in the editor's order, read at once: a tag without a value is
        // skipped, and a file without tag values fails.
        const auto values = editor.currentValues();
        // One matching value is enough, and the search stops there. With the values "Paris" and
        // "Lyon" and the text "Lyon", the first fails and the second qualifies the file.
        const bool qualifies = std::any_of(values.begin(), values.end(), [this](const auto& value) {
            return m_tagValueTest.matches(value.second);
        });
        if (!qualifies) return false;
    }

    // Independent of the file edition test above: a file whose only edit is to a title passes
    // `edited` there and `unedited` here.
    switch (m_filter.gpsEditionConstraint) {
    case GpsEditionConstraint::ignore:
        break;
    case GpsEditionConstraint::edited:
        if (!editor.oneOrMoreExifGPSTagsAreEdited()) return false;
        break;
    case GpsEditionConstraint::unedited:
        if (editor.oneOrMoreExifGPSTagsAreEdited()) return false;
        break;
    }

    switch (m_filter.gpsValueConstraint) {
    case GpsValueConstraint::ignore:
        break;
    case GpsValueConstraint::with:
        if (!editor.hasOneOrMoreExifGPSLocationValues()) return false;
        break;
    case GpsValueConstraint::without:
        if (editor.hasOneOrMoreExifGPSLocationValues()) return false;
        break;
    }
    return true;
}

// Without a default label, a compiler can warn when a new case has no title. The empty string
// after the switch is reached only by a number outside the enum; the three overloads below work
// the same way.
std::string localizedTitle(MetadataFileFilter::FileEditionConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::FileEditionConstraint::ignore:
        return localized("EditionFileFilterIgnoreFileEditionTitle");
    case MetadataFileFilter::FileEditionConstraint::edited:
        return localized("EditionFileFilterEditedFileEditionTitle");
    case MetadataFileFilter::FileEditionConstraint::unedited:
        return localized("EditionFileFilterUneditedFileEditionTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::FileMediaConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::FileMediaConstraint::ignore:
        return localized("EditionFileFilterIgnoreFileMediaTitle");
    case MetadataFileFilter::FileMediaConstraint::files:
        return localized("EditionFileFilterFilesMediaTitle");
    case MetadataFileFilter::FileMediaConstraint::folders:
        return localized("EditionFileFilterFoldersMediaTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::GpsEditionConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::GpsEditionConstraint::ignore:
        return localized("EditionFileFilterIgnoreGpsEditionTitle");
    case MetadataFileFilter::GpsEditionConstraint::edited:
        return localized("EditionFileFilterEditedGpsEditionTitle");
    case MetadataFileFilter::GpsEditionConstraint::unedited:
        return localized("EditionFileFilterUneditedGpsEditionTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::GpsValueConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::GpsValueConstraint::ignore:
        return localized("EditionFileFilterIgnoreGpsValueTitle");
    case MetadataFileFilter::GpsValueConstraint::with:
        return localized("EditionFileFilterWithGpsValueTitle");
    case MetadataFileFilter::GpsValueConstraint::without:
        return localized("EditionFileFilterWithoutGpsValueTitle");
    }
    return {};
}

void to_json(nlohmann::json& json, const MetadataFileFilter& filter) {
    // nlohmann keeps object keys sorted, so the written order is the library's; readers take any order.
    json = nlohmann::json::object();
    // All six fields are written even at their defaults, because from_json() throws for a missing
    // one.
    json["filenameConstraint"] = filter.filenameConstraint;
    json["fileEditionConstraint"] =
        foundation::JSONCoding::encodeCaseKey(filter.fileEditionConstraint, kFileEditionCases);
    json["fileMediaConstraint"] =
        foundation::JSONCoding::encodeCaseKey(filter.fileMediaConstraint, kFileMediaCases);
    json["tagValueConstraint"] = filter.tagValueConstraint;
    json["gpsEditionConstraint"] =
        foundation::JSONCoding::encodeCaseKey(filter.gpsEditionConstraint, kGpsEditionCases);
    json["gpsValueConstraint"] =
        foundation::JSONCoding::encodeCaseKey(filter.gpsValueConstraint, kGpsValueCases);
}

void from_json(const nlohmann::json& json, MetadataFileFilter& filter) {
    // Comes before the lookups because find() on an array or a number just returns end(), which
    // would be reported as a missing key instead of a wrong type.
    foundation::JSONCoding::requireObject(json, "MetadataFileFilter");
    // Decoding goes into a local filter, so an exception from any field leaves the caller's filter
    // as it was.
    MetadataFileFilter decoded;
    decoded.filenameConstraint = decodeStringConstraint(json, "filenameConstraint");
    decoded.fileEditionConstraint =
        decodeChoice<Filter::FileEditionConstraint>(json, "fileEditionConstraint", kFileEditionCases);
    decoded.fileMediaConstraint =
        decodeChoice<Filter::FileMediaConstraint>(json, "fileMediaConstraint", kFileMediaCases);
    decoded.tagValueConstraint = decodeStringConstraint(json, "tagValueConstraint");
    decoded.gpsEditionConstraint =
        decodeChoice<Filter::GpsEditionConstraint>(json, "gpsEditionConstraint", kGpsEditionCases);
    decoded.gpsValueConstraint =
        decodeChoice<Filter::GpsValueConstraint>(json, "gpsValueConstraint", kGpsValueCases);
    filter = std::move(decoded);
}

} // namespace velloran
