/*
 * Finds places by coordinate and by the beginnings of the words in their names, over a list held
 * in memory. fromPlaces sorts the places into one-degree grid cells and folds their names into one
 * string with a sorted table of word starts. nearest walks the cells that a circle may touch and
 * search looks up runs in the word table; both answer with indices into the place list, which
 * placemark and regionName turn into text to show. Names and queries must be folded alike or they
 * would not meet. The shared list is loaded on first use, and a failure to load is kept in its
 * place.
 */
#include <mapkit/Gazetteer.h>

#include <mapkit/GazetteerSupport.h>
#include <mapkit/Location.h>
#include <mapkit/PlaceListReader.h>

#include <foundation/FileManager.h>
#include <foundation/InstallFolders.h>
#include <foundation/Locale.h>
#include <foundation/Log.h>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <type_traits>

#ifndef VL_GAZETTEER_DEFAULT_PATH
#define VL_GAZETTEER_DEFAULT_PATH ""
#endif

namespace mapkit {

using foundation::Error;

namespace {

// MARK: Folding

void appendUTF8(std::string& out, UChar32 c) {
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool failed = false;
    // U8_APPEND sets failed for a value that UTF-8 cannot hold, such as a surrogate, and then
    // nothing is appended.
    U8_APPEND(buffer, length, U8_MAX_LENGTH, c, failed);
    if (!failed) out.append(buffer, static_cast<std::size_t>(length));
}

// Letters whose mark is part of the letter, so that no decomposition takes it off.
const char* plainSpelling(UChar32 c) {
    // Lower-case forms are enough, because foldCodePoint folds case before it asks: Ø arrives here
    // as ø.
    switch (c) {
    case 0x00E6:
        return "ae"; // æ
    case 0x00F0:
        return "d"; // ð
    case 0x00F8:
        return "o"; // ø
    case 0x00FE:
        return "th"; // þ
    case 0x0111:
        return "d"; // đ
    case 0x0127:
        return "h"; // ħ
    case 0x0131:
        return "i"; // ı
    case 0x0140:
        return "l"; // ŀ
    case 0x0142:
        return "l"; // ł
    case 0x0153:
        return "oe"; // œ
    case 0x0167:
        return "t"; // ŧ
    default:
        return nullptr;
    }
}

// Writes words with single spaces between them. A separator is only remembered, and written when
// the next letter comes, so runs of them collapse and none stands at either end: " St.  Ives "
// becomes "st ives". wordsOf and the word starts in the index count on this.
class Folder {
public:
    explicit Folder(std::string& out) : m_out(out) {}

    void separator() { m_pendingSpace = !m_out.empty(); }
    void letter(char c) {
        flush();
        m_out.push_back(c);
    }
    void letters(const char* text) {
        flush();
        m_out.append(text);
    }
    // Overloads tell a byte from a code point by type alone, so callers cast to char for ASCII and
    // pass a UChar32 for what needs encoding.
    void letter(UChar32 c) {
        flush();
        appendUTF8(m_out, c);
    }

private:
    void flush() {
        if (m_pendingSpace) m_out.push_back(' ');
        m_pendingSpace = false;
    }
    std::string& m_out;
    bool m_pendingSpace{false};
};

// Decomposing first makes a mark a code point of its own, which can then be dropped: é becomes e
// and an acute, and only e is written. Case folding can lengthen the text, as ß gives ss, hence
// the loop over the result.
void foldCodePoint(UChar32 c, const icu::Normalizer2* nfd, Folder& folder) {
    icu::UnicodeString piece;
    if (nfd == nullptr || !nfd->getDecomposition(c, piece)) piece = icu::UnicodeString(c);
    piece.foldCase(U_FOLD_CASE_DEFAULT);
    for (int32_t i = 0; i < piece.length();) {
        UChar32 part = piece.char32At(i);
        i += U16_LENGTH(part);
        int8_t type = u_charType(part);
        // Skipped without a separator, so that a mark does not break the word in two.
        if (type == U_NON_SPACING_MARK) continue;
        if (part < 0x80) {
            if (std::isalnum(static_cast<unsigned char>(part)))
                folder.letter(static_cast<char>(part));
            else
                folder.separator();
        } else if (const char* plain = plainSpelling(part)) {
            // Asked before the general test below, which would accept these letters as they stand
            // and keep ø apart from o.
            folder.letters(plain);
        } else if (u_isalnum(part) || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
                   type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) {
            // u_isalnum covers letters and decimal digits only; the marks and number types are
            // named beside it so that they stay in their word instead of splitting it.
            folder.letter(part);
        } else {
            folder.separator();
        }
    }
}

// The words are views into foldedText, which must outlive them. Empty text gives no words, and
// text from folded gives no empty ones.
std::vector<std::string_view> wordsOf(std::string_view foldedText) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < foldedText.size()) {
        std::size_t end = foldedText.find(' ', start);
        if (end == std::string_view::npos) end = foldedText.size();
        words.push_back(foldedText.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Tries the beginning of the name and the position after each space: "new york" matches "yor" but
// not "ork". A word longer than what is left of the name simply compares unequal.
bool startsAWord(std::string_view name, std::string_view word) {
    for (std::size_t at = 0; at < name.size();) {
        if (name.compare(at, word.size(), word) == 0) return true;
        std::size_t space = name.find(' ', at);
        if (space == std::string_view::npos) return false;
        at = space + 1;
    }
    return false;
}

// MARK: The coordinate grid

constexpr int kRows = 180;
// A cell's number is row * kColumns + column, counted from the south-west corner of the world.
constexpr int kColumns = 360;

// Latitude 90 would give row 180, so the clamp puts it in the last row, 179. nearest also passes
// edges beyond the poles and relies on the clamp.
int rowOf(double latitude) {
    return std::clamp(static_cast<int>(std::floor(latitude + 90)), 0, kRows - 1);
}
// Longitude 180 likewise falls in column 359, while -180 falls in column 0.
int columnOf(double longitude) {
    return std::clamp(static_cast<int>(std::floor(longitude + 180)), 0, kColumns - 1);
}

// MARK: The shared list

struct SharedState {
    // Written only inside the call_once and read after it, so readers need no lock. After a load
    // that failed with an Error, gazetteer is null and error says why.
    std::once_flag once;
    std::shared_ptr<const Gazetteer> gazetteer;
    std::optional<Error> error;
};

SharedState& sharedState() {
    // Never destroyed: background queries may still run while the program exits.
    static auto* state = new SharedState;
    return *state;
}

const SharedState& loadedSharedState() {
    SharedState& state = sharedState();
    // Threads that arrive during the load wait for it. An Error is caught and stored, so the load
    // counts as done and is not tried again in this process.
    std::call_once(state.once, [&state] {
        std::string path = Gazetteer::defaultPath();
        bool isDirectory = false;
        if (path.empty() || !foundation::FileManager::fileExists(path, isDirectory)) {
            state.error = gazetteer_support::notInstalledError(path);
            return;
        }
        RegionNames regions;
        try {
            // Region names only add to a placemark, so failing to read them must not cost the
            // places: the load goes on with the default-constructed value.
            regions = RegionNames::load(RegionNames::defaultPath());
        } catch (const Error& error) {
            foundation::Log::warning("Places are found without their region: the region names could not be "
                                     "read (" +
                                     error.description() + "); run scripts/setup to install them");
        }
        try {
            state.gazetteer = Gazetteer::load(path, std::move(regions));
        } catch (const Error& error) {
            state.error = error;
        }
    });
    return state;
}

} // namespace

// Filled by fromPlaces and only read afterwards. cellStart and nameStart hold one entry more than
// there are cells and names, so that the last range has an end too.
struct Gazetteer::Index {
    // Places by grid cell: those of cell c are cellPlaces[cellStart[c] ..< cellStart[c + 1]].
    std::vector<std::uint32_t> cellStart;
    std::vector<std::uint32_t> cellPlaces;

    // Every folded name end to end; place i's is folded[nameStart[i] ..< nameStart[i + 1]].
    std::string folded;
    std::vector<std::uint32_t> nameStart;
    // Each word start of each name, ordered by the text from there to the end of the name, so that the
    // names with a word starting with some text form one run.
    struct Word {
        // The first eight bytes from the word on, big end first, so that most comparisons need no text.
        std::uint64_t key;
        // Counted from the beginning of folded, not from the beginning of the place's own name.
        std::uint32_t offset;
        std::uint32_t place;
    };
    std::vector<Word> words;
    // Beside the names, so that ranking many matches stays in the cache.
    std::vector<long long> population;

    std::string_view name(std::uint32_t place) const {
        return std::string_view(folded).substr(nameStart[place], nameStart[place + 1] - nameStart[place]);
    }
    std::string_view suffix(const Word& word) const {
        return std::string_view(folded).substr(word.offset, nameStart[word.place + 1] - word.offset);
    }
};

Gazetteer::Gazetteer() = default;
Gazetteer::~Gazetteer() = default;

// VL_GAZETTEER wins even when no file is there, so that a wrong setting shows up as an error
// naming its path. The installed list is taken only if it exists.
std::string Gazetteer::defaultPath() {
    if (const char* path = std::getenv("VL_GAZETTEER"); path != nullptr && *path != '\0') return path;
    if (std::string data = foundation::InstallFolders::dataFolder(); !data.empty()) {
        std::string installed = data + "/gazetteer/cities.pbf";
        if (foundation::FileManager::fileExists(installed)) return installed;
    }
    return VL_GAZETTEER_DEFAULT_PATH;
}

// The first call does the whole load; null means it failed, and sharedLoadError has the reason.
std::shared_ptr<const Gazetteer> Gazetteer::shared() {
    return loadedSharedState().gazetteer;
}

// Starts the load itself if none has run, so it may be asked before shared.
std::string Gazetteer::sharedLoadError() {
    const auto& state = loadedSharedState();
    return state.error ? state.error->description() : std::string();
}

std::shared_ptr<const Gazetteer> Gazetteer::load(const std::string& path, RegionNames regions) {
    foundation::Data data = foundation::FileManager::contents(path);
    return fromPlaces(PlaceListReader::read(data.data(), data.size(), path), std::move(regions));
}

// The order of the places is kept, since a place's position is its identity in the index and in
// the results. Both checks come before anything is built.
std::shared_ptr<const Gazetteer> Gazetteer::fromPlaces(std::vector<Place> places, RegionNames regions) {
    // The index stores place numbers and counts in 32 bits.
    if (places.size() >= std::numeric_limits<std::uint32_t>::max())
        throw Error(Error::Code::invalidArgument, "too many places for a gazetteer");
    for (std::size_t i = 0; i < places.size(); ++i)
        if (!places[i].coordinate.isValid())
            throw Error(Error::Code::invalidArgument,
                        "place " + std::to_string(i) + " has no valid coordinate");

    std::shared_ptr<Gazetteer> gazetteer(new Gazetteer);
    gazetteer->m_places = std::move(places);
    gazetteer->m_regions = std::move(regions);
    // Read from the member from here on, because the parameter has been moved from.
    const auto& all = gazetteer->m_places;
    auto index = std::make_unique<Index>();
    auto count = static_cast<std::uint32_t>(all.size());

    // A counting sort by cell. Each count goes one slot up, so that the running sum turns slot c
    // into the start of cell c: counts 2, 0, 3 stand as 0 2 0 3 and become 0 2 2 5.
    index->cellStart.assign(kRows * kColumns + 1, 0);
    std::vector<std::uint32_t> cells(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Latitude 48.85 and longitude 2.35 give row 138 and column 182, so cell 138 * 360 + 182 =
        // 49862.
        cells[i] = static_cast<std::uint32_t>(rowOf(all[i].coordinate.latitude) * kColumns +
                                              columnOf(all[i].coordinate.longitude));
        ++index->cellStart[cells[i] + 1];
    }
    for (std::size_t c = 1; c < index->cellStart.size(); ++c)
        index->cellStart[c] += index->cellStart[c - 1];
    index->cellPlaces.resize(count);
    // The next free slot of each cell, in a copy because cellStart must keep the starts. Places
    // within a cell stay in rising order.
    std::vector<std::uint32_t> fill(index->cellStart.begin(), index->cellStart.end() - 1);
    for (std::uint32_t i = 0; i < count; ++i)
        index->cellPlaces[fill[cells[i]]++] = i;

    index->population.reserve(count);
    for (const auto& place : all)
        index->population.push_back(place.population);
    index->nameStart.reserve(count + 1);
    index->folded.reserve(all.size() * 12);
    index->words.reserve(all.size() * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto start = static_cast<std::uint32_t>(index->folded.size());
        index->nameStart.push_back(start);
        index->folded += gazetteer_support::folded(all[i].name);
        if (index->folded.size() >= std::numeric_limits<std::uint32_t>::max())
            throw Error(Error::Code::invalidArgument, "the names are too long for a gazetteer");
        auto end = static_cast<std::uint32_t>(index->folded.size());
        // Names follow each other without a gap, so the byte before a name belongs to the previous
        // one and the name's start needs its own test. A name that folds to nothing adds no word:
        // nearest can find it, search cannot.
        for (std::uint32_t at = start; at < end; ++at)
            if (at == start || index->folded[at - 1] == ' ') index->words.push_back({0, at, i});
    }
    // Must come before the first call of suffix, which reads the entry after the word's own place.
    index->nameStart.push_back(static_cast<std::uint32_t>(index->folded.size()));
    const Index& built = *index;
    for (auto& word : index->words) {
        std::string_view text = built.suffix(word);
        // A text shorter than eight bytes is filled up with zeros: "ab" gives 0x6162000000000000.
        for (std::size_t k = 0; k < 8; ++k)
            word.key = word.key << 8 | (k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0);
    }
    // Folded names hold no zero byte, so the padded keys order as the texts do.
    std::sort(index->words.begin(), index->words.end(), [&built](const Index::Word& a, const Index::Word& b) {
        // Equal keys mean equal first eight bytes, so the texts are compared from there on; min
        // keeps substr within a shorter text. Equal texts go by place, and two starts within one
        // name differ in length, so no two entries tie.
        if (a.key != b.key) return a.key < b.key;
        std::string_view left = built.suffix(a), right = built.suffix(b);
        int order = left.substr(std::min<std::size_t>(8, left.size()))
                        .compare(right.substr(std::min<std::size_t>(8, right.size())));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    gazetteer->m_index = std::move(index);
    return gazetteer;
}

std::size_t Gazetteer::size() const {
    return m_places.size();
}

// Throws for an index past the end, which regionName and placemark rely on for their own argument.
// The reference lives as long as the gazetteer.
const Gazetteer::Place& Gazetteer::place(std::size_t index) const {
    if (index >= m_places.size())
        throw Error(Error::Code::invalidArgument, "place " + std::to_string(index) + " of a gazetteer of " +
                                                      std::to_string(m_places.size()));
    return m_places[index];
}

std::optional<std::size_t> Gazetteer::nearest(LocationCoordinate2D coordinate, double maximumMetres) const {
    // Written as a negated comparison so that a NaN distance is turned away as well.
    if (!coordinate.isValid() || !(maximumMetres >= 0) || m_places.empty()) return std::nullopt;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    auto consider = [&](std::uint32_t i) {
        double distance = greatCircleDistance(coordinate, m_places[i].coordinate);
        // The comparison is strict, so of two places equally far the one considered first stays.
        if (distance <= maximumMetres && (!best || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    };
    auto considerCell = [&](int row, int column) {
        std::size_t cell = static_cast<std::size_t>(row * kColumns + column);
        for (std::uint32_t k = m_index->cellStart[cell]; k < m_index->cellStart[cell + 1]; ++k)
            consider(m_index->cellPlaces[k]);
    };

    // The cells that the circle may touch, with a hair to spare for rounding.
    constexpr double degrees = 180 / std::numbers::pi;
    constexpr double spare = 1e-6;
    // The radius as an angle at the earth's centre, in radians: 100 km is about 0.0157, or 0.9
    // degrees. From pi on, the circle covers the globe and the grid would save nothing.
    double angle = maximumMetres / earthMeanRadius;
    if (angle >= std::numbers::pi) {
        for (std::uint32_t i = 0; i < m_places.size(); ++i)
            consider(i);
        return best;
    }
    double south = coordinate.latitude - angle * degrees - spare;
    double north = coordinate.latitude + angle * degrees + spare;
    // A circle that reaches a pole meets all meridians, so longitude cannot narrow the search.
    bool allAround = south <= -90 || north >= 90;
    double halfWidth = 180;
    if (!allAround) {
        // The widest longitude of a circle that holds no pole.
        double ratio = std::sin(angle) / std::cos(coordinate.latitude / degrees);
        // The half width is asin(sin(angle) / cos(latitude)): one degree of radius at latitude 60
        // reaches about two degrees of longitude to either side. Close to a pole rounding can push
        // the ratio to 1 or above, where asin gives no usable width.
        if (ratio >= 1)
            allAround = true;
        else
            halfWidth = std::asin(ratio) * degrees + spare;
    }
    int firstRow = rowOf(south), lastRow = rowOf(north);
    int firstColumn = 0, columnCount = kColumns;
    if (!allAround && halfWidth < 180) {
        // Left unclamped so that the circle can cross the 180th meridian: longitude 179.5 with a
        // half width of 1 gives columns 358 to 360, and 360 becomes 0 in the loop below.
        firstColumn = static_cast<int>(std::floor(coordinate.longitude - halfWidth + 180));
        int lastColumn = static_cast<int>(std::floor(coordinate.longitude + halfWidth + 180));
        // Never more than one full turn, or a column would be visited twice.
        columnCount = std::min(kColumns, lastColumn - firstColumn + 1);
    }
    // In C++ -1 % 360 is -1, so kColumns is added before the second remainder to reach column 359.
    for (int row = firstRow; row <= lastRow; ++row)
        for (int k = 0; k < columnCount; ++k)
            considerCell(row, ((firstColumn + k) % kColumns + kColumns) % kColumns);
    return best;
}

// Each query word must start some word of the name, in whatever order: "york new" finds New York.
// The result holds place indices, best match first, and is empty when the text folds to nothing.
std::vector<std::size_t> Gazetteer::search(std::string_view text, std::size_t limit) const {
    if (limit == 0) return {};
    std::string query = gazetteer_support::folded(text);
    auto queryWords = wordsOf(query);
    if (queryWords.empty()) return {};

    // The narrowest word's run of names gives the candidates; the others are checked name by name.
    const Index& index = *m_index;
    using Iterator = std::vector<Index::Word>::const_iterator;
    std::pair<Iterator, Iterator> narrowest{index.words.end(), index.words.end()};
    bool first = true;
    for (std::string_view word : queryWords) {
        // Cutting each suffix to the word's length makes all entries that begin with the word
        // compare equal, and the table's order keeps them together. equal_range calls the
        // comparison with the entry on either side, so the lambda tells entry from text by type.
        auto range = std::equal_range(
            index.words.begin(), index.words.end(), word, [&index](const auto& a, const auto& b) {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Index::Word>)
                    return index.suffix(a).substr(0, b.size()) < b;
                else
                    return a < index.suffix(b).substr(0, a.size());
            });
        // The starting pair is an empty range that nothing could undercut, so the first word's
        // range is taken regardless. An empty range wins from then on, rightly, as no name has all
        // the words.
        if (first || range.second - range.first < narrowest.second - narrowest.first) narrowest = range;
        first = false;
    }

    struct Candidate {
        std::uint32_t place;
        bool exact;
        long long population;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(narrowest.second - narrowest.first));
    // A name may have the word twice ("San Sebastián de los Reyes" for "s").
    std::vector<bool> seen(m_places.size());
    for (auto it = narrowest.first; it != narrowest.second; ++it) {
        std::uint32_t place = it->place;
        if (seen[place]) continue;
        seen[place] = true;
        std::string_view name = index.name(place);
        // With a single word, being in the run already proves the match.
        if (queryWords.size() > 1 &&
            !std::all_of(queryWords.begin(), queryWords.end(),
                         [name](std::string_view word) { return startsAWord(name, word); }))
            continue;
        // Both sides are folded, so "Zurich" counts as an exact match for Zürich.
        candidates.push_back({place, name == query, index.population[place]});
    }
    // For "york", York comes before New York however many people each has; after that the larger
    // population leads. The place index settles the rest, because partial_sort does not keep equal
    // elements in order.
    auto better = [](const Candidate& a, const Candidate& b) {
        if (a.exact != b.exact) return a.exact;
        if (a.population != b.population) return a.population > b.population;
        return a.place < b.place;
    };
    std::size_t kept = std::min(limit, candidates.size());
    // Only the part that is returned gets sorted, which matters when a single letter matches much
    // of the list.
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                      candidates.end(), better);
    std::vector<std::size_t> result;
    result.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        result.push_back(candidates[i].place);
    return result;
}

std::optional<std::string_view> Gazetteer::regionName(std::size_t index) const {
    const Place& source = place(index);
    return m_regions.name(source.countryCode, source.adminCode);
}

Placemark Gazetteer::placemark(std::size_t index) const {
    const Place& source = place(index);
    Placemark placemark;
    placemark.location = Location(source.coordinate, 0, 0, -1, foundation::Date());
    placemark.name = source.name;
    // A place has just one name, which serves as both the name and the locality.
    placemark.locality = source.name;
    // The region's code is no name a person would write as the state.
    if (auto region = regionName(index)) placemark.administrativeArea = std::string(*region);
    if (!source.countryCode.empty()) {
        placemark.isoCountryCode = source.countryCode;
        // Named in the user's current locale. When no name is found the country stays unset, and
        // the code set above still identifies it.
        std::string country =
            gazetteer_support::countryName(source.countryCode, foundation::Locale::current().identifier);
        if (!country.empty()) placemark.country = std::move(country);
    }
    placemark.population = source.population;
    return placemark;
}

namespace gazetteer_support {

// Index and queries both come through here. Letters lose case and non-spacing marks, and whatever
// is neither letter, number nor mark parts words: "São Paulo" becomes "sao paulo" and "L'Aquila"
// becomes "l aquila".
std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Folder folder(out);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Malformed UTF-8 is read as U+FFFD, which is no letter and so ends up as a separator
        // instead of failing.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        // Plain ASCII, most names, needs no normalizer.
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                folder.letter(static_cast<char>(c + ('a' - 'A')));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                folder.letter(static_cast<char>(c));
            else
                folder.separator();
            continue;
        }
        // Fetched at the first character beyond ASCII. Should ICU have none to give, the text is
        // still case-folded, but composed letters keep their marks.
        if (nfd == nullptr) {
            nfd = icu::Normalizer2::getNFDInstance(status);
            if (U_FAILURE(status)) nfd = nullptr;
        }
        foldCodePoint(c, nfd, folder);
    }
    return out;
}

// Both texts must already be folded. A query without words matches any name.
bool matchesWordStarts(std::string_view name, std::string_view query) {
    for (std::string_view word : wordsOf(query))
        if (!startsAWord(name, word)) return false;
    return true;
}

// Names are cached by locale and code, as in "de_DE/FR", and returned by value, so no reference
// into the map leaves the lock.
std::string countryName(std::string_view isoCode, const std::string& localeIdentifier) {
    static std::mutex mutex;
    static auto* names = new std::map<std::string, std::string, std::less<>>;
    std::string key = localeIdentifier + '/' + std::string(isoCode);
    {
        // Held for the lookup only, so that ICU works outside the lock. Two threads may then look
        // up the same name at once, and emplace keeps whichever came first.
        std::lock_guard lock(mutex);
        if (auto it = names->find(key); it != names->end()) return it->second;
    }
    std::string code(isoCode);
    icu::Locale region("", code.c_str());
    icu::UnicodeString display;
    region.getDisplayCountry(icu::Locale(localeIdentifier.c_str()), display);
    std::string name;
    display.toUTF8String(name);
    // ICU hands the code back for a region it cannot name.
    if (name == code) name.clear();
    std::lock_guard lock(mutex);
    // An empty name is stored too, so that an unknown code is not looked up again.
    names->emplace(std::move(key), name);
    return name;
}

// error is overwritten in either case, so a value left from an earlier call is cleared when the
// list did load.
std::shared_ptr<const Gazetteer> sharedGazetteer(std::optional<Error>& error) {
    const auto& state = loadedSharedState();
    error = state.error;
    return state.gazetteer;
}

// An empty path means there was no file to look for, so the bracket naming it is left out.
Error notInstalledError(const std::string& path) {
    return Error(Error::Code::fileNotFound,
                 "the place list is not installed" +
                     (path.empty() ? std::string() : " (no file at " + path + ")") +
                     "; run scripts/setup to install it");
}

} // namespace gazetteer_support

} // namespace mapkit
