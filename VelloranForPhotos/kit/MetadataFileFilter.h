#pragma once

#include <ledgerine/tables/StringConstraint.h>

#include <foundation/RegularExpression.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>
#include <type_traits>

namespace velloran {

class MetadataFile;

// Which files of the file list pass a filter: six independent constraints, each letting every file
// through at its default. Stored in the settings in its JSON form (one key per field, one key per case).
struct MetadataFileFilter {
    // No constraint, or a text the file name or a tag value must hold (`contains`: its words, in order)
    // or a pattern it must match (`matches`, case-sensitive unless the pattern says otherwise).
    using StringConstraint = ledgerine::StringConstraint;

    enum class FileEditionConstraint { ignore, edited, unedited };
    enum class FileMediaConstraint { ignore, files, folders };
    enum class GpsEditionConstraint { ignore, edited, unedited };
    enum class GpsValueConstraint { ignore, with, without };

    StringConstraint filenameConstraint;
    FileEditionConstraint fileEditionConstraint{FileEditionConstraint::ignore};
    FileMediaConstraint fileMediaConstraint{FileMediaConstraint::ignore};
    StringConstraint tagValueConstraint;
    GpsEditionConstraint gpsEditionConstraint{GpsEditionConstraint::ignore};
    GpsValueConstraint gpsValueConstraint{GpsValueConstraint::ignore};

    // True for the default filter only; a `contains` or `matches` constraint counts even with no text.
    bool isEmpty() const;

    // True when the file passes every constraint, tested in field order up to the first that fails. A
    // failed search (a pattern that does not compile or runs out of time) is a failed test. For many
    // files use one Matcher, which prepares the constraints once.
    bool filter(const MetadataFile& file) const;

    class Matcher;

    bool operator==(const MetadataFileFilter&) const = default;
};

// One run of a filter over a list of files. The words of the texts are split and the patterns compiled
// once for the run. Every search of a pattern has the time limit; a pattern that ran out of time fails
// every later file of the run without being searched again, so a hostile pattern costs one time limit
// per run instead of one per file and tag value.
class MetadataFileFilter::Matcher {
public:
    explicit Matcher(const MetadataFileFilter& filter,
                     double timeLimitSeconds = foundation::RegularExpression::defaultTimeLimit);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    bool filter(const MetadataFile& file);

private:
    MetadataFileFilter m_filter;
    StringConstraint::Matcher m_filenameTest;
    StringConstraint::Matcher m_tagValueTest;
};

// The constraints shown as a choice of three, and their cases in order.
template <class Constraint>
concept FileFilterChoice = std::is_same_v<Constraint, MetadataFileFilter::FileEditionConstraint> ||
    std::is_same_v<Constraint, MetadataFileFilter::FileMediaConstraint> ||
    std::is_same_v<Constraint, MetadataFileFilter::GpsEditionConstraint> ||
    std::is_same_v<Constraint, MetadataFileFilter::GpsValueConstraint>;

template <FileFilterChoice Constraint> constexpr std::array<Constraint, 3> allCases() {
    return {Constraint(0), Constraint(1), Constraint(2)};
}
std::string localizedTitle(MetadataFileFilter::FileEditionConstraint constraint);
std::string localizedTitle(MetadataFileFilter::FileMediaConstraint constraint);
std::string localizedTitle(MetadataFileFilter::GpsEditionConstraint constraint);
std::string localizedTitle(MetadataFileFilter::GpsValueConstraint constraint);

// Reading throws foundation::Error for a missing field, a value of the wrong type or a constraint that
// does not name exactly one of its cases ("Invalid number of keys found, expected one.").
void to_json(nlohmann::json& json, const MetadataFileFilter& filter);
void from_json(const nlohmann::json& json, MetadataFileFilter& filter);

} // namespace velloran
