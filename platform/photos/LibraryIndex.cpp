/*
 * Saves the records of a folder scan as one text file and reads them back, so that a later start
 * can show the library before its folder has been walked. The file is a signature line, the
 * folder's path, then the fields of each record; the writer and the reader have to name those
 * fields in the same order, since nothing in the file labels them. Reading is all or nothing: one
 * field that does not parse or is out of range drops the whole index.
 */
#include <photos/LibraryIndex_p.h>

#include <foundation/AppFolders.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace photos {

namespace fs = std::filesystem;

namespace {

// The first line; a file that starts otherwise is from another version and is scanned anew.
constexpr std::string_view kSignature = "velloran photo library index 1\n";
// An index larger than this is no index of ours.
constexpr std::uintmax_t kMaxIndexBytes = 256u << 20;

// 64-bit FNV-1a; the multiplication wraps as unsigned arithmetic does. Unlike std::hash, its
// result is fixed by the algorithm, so a folder finds its index file again in the next run.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Reads the fields of one record in the order they are written; every read checks what it takes.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_text.empty(); }
    // Takes a number and the one space that ends it. A number that runs to the end of the text is
    // refused, since it may have been cut short. The text moves on only on success.
    template <typename Number> bool number(Number& value) {
        auto [end, error] = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
        if (error != std::errc() || end == m_text.data() || end == m_text.data() + m_text.size() ||
            *end != ' ')
            return false;
        m_text.remove_prefix(std::size_t(end - m_text.data()) + 1);
        return true;
    }
    // A length, a colon, that many bytes and a line end: names may hold any byte.
    bool text(std::string& value) {
        std::size_t length = 0;
        auto [end, error] = std::from_chars(m_text.data(), m_text.data() + m_text.size(), length);
        if (error != std::errc() || end == m_text.data() + m_text.size() || *end != ':') return false;
        std::size_t start = std::size_t(end - m_text.data()) + 1;
        // Bounding the length first keeps start + length from overflowing. For "5:a.jpg\n" the
        // length is 5 and start is 2, so the line end is expected at index 7, the last of the 8
        // bytes.
        if (length > 4096 || start + length >= m_text.size() || m_text[start + length] != '\n') return false;
        value.assign(m_text.substr(start, length));
        m_text.remove_prefix(start + length + 1);
        return true;
    }

private:
    // What is still unread: a view into the caller's buffer, which has to outlive the parser.
    std::string_view m_text;
};

// An identifier is a path below the library's folder: one that is absolute or climbs out of it (a planted
// or damaged index) would show and thumbnail a file from elsewhere.
bool isInsideTheLibrary(std::string_view identifier) {
    if (identifier.empty() || identifier.front() == '/' || identifier.find('\0') != std::string_view::npos)
        return false;
    // Compares whole components: "a/../b" is refused at its second one, while "a..b/c" passes.
    for (std::size_t start = 0; start <= identifier.size();) {
        auto end = std::min(identifier.find('/', start), identifier.size());
        if (identifier.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void appendText(std::string& out, const std::string& value) {
    out += std::to_string(value.size());
    out += ':';
    out += value;
    out += '\n';
}

// Without a precision, to_chars writes the shortest text that from_chars turns back into the same
// value, so a creation date comes back exactly, whatever the locale.
template <typename Number> void appendNumber(std::string& out, Number value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
    out += ' ';
}

} // namespace

std::string libraryIndexPath(const std::string& root) {
    char name[32];
    // Two folders whose paths hash alike would share this name; the path stored inside the file
    // tells them apart when it is read.
    std::snprintf(name, sizeof name, "%016llx.index", static_cast<unsigned long long>(fnv1a(root)));
    return foundation::AppFolders::dataFolder() + "/LibraryIndex/" + name;
}

std::optional<std::vector<Asset::Record>> readLibraryIndex(const std::string& path, const std::string& root) {
    std::error_code error;
    auto size = fs::file_size(path, error);
    // Checked before the contents are read into memory in one piece.
    if (error || size > kMaxIndexBytes) return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::string_view text(contents);
    if (!text.starts_with(kSignature)) return std::nullopt;
    Parser parser(text.substr(kSignature.size()));
    std::string indexedRoot;
    if (!parser.text(indexedRoot) || indexedRoot != root) return std::nullopt;
    std::vector<Asset::Record> records;
    while (!parser.atEnd()) {
        Asset::Record record;
        int mediaType = 0, sourceType = 0, hidden = 0, favorite = 0;
        double created = 0;
        if (!parser.number(mediaType) || !parser.number(sourceType) || !parser.number(hidden) ||
            !parser.number(favorite) || !parser.number(record.rating) || !parser.number(record.fileSize) ||
            !parser.number(record.modificationNanoseconds) || !parser.number(created) ||
            !parser.text(record.localIdentifier))
            return std::nullopt;
        // The ranges are checked while the values are still plain integers: a media type of 4 or a
        // rating of 6 voids the file before the casts below.
        if (mediaType < 0 || mediaType > 3 || sourceType < 0 || sourceType > 0xFF || record.rating < 0 ||
            record.rating > 5 || !isInsideTheLibrary(record.localIdentifier))
            return std::nullopt;
        record.mediaType = static_cast<AssetMediaType>(mediaType);
        record.sourceType = static_cast<AssetSourceType>(sourceType);
        record.isHidden = hidden != 0;
        record.isFavorite = favorite != 0;
        record.creationDate = foundation::Date::fromTimeIntervalSince1970(created);
        records.push_back(std::move(record));
    }
    return records;
}

void writeLibraryIndex(const std::string& path, const std::string& root,
                       const std::vector<Asset::Record>& records) {
    std::string out(kSignature);
    appendText(out, root);
    for (const auto& record : records) {
        appendNumber(out, static_cast<int>(record.mediaType));
        appendNumber(out, static_cast<int>(record.sourceType));
        appendNumber(out, record.isHidden ? 1 : 0);
        appendNumber(out, record.isFavorite ? 1 : 0);
        appendNumber(out, record.rating);
        appendNumber(out, record.fileSize);
        appendNumber(out, record.modificationNanoseconds);
        appendNumber(out, record.creationDate.timeIntervalSince1970());
        appendText(out, record.localIdentifier);
    }
    std::error_code error;
    // A folder that already exists is no error here. A real failure is turned into
    // foundation::Error, the type that PhotoLibrary::scan() catches.
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        throw foundation::Error(foundation::Error::Code::fileWriteFailed, path + ": " + error.message());
    // The index is ours: whatever stands at its name is replaced, never written through.
    foundation::FileManager::writeAtomically(path, out, foundation::FileManager::Keeping::nothing);
}

} // namespace photos
