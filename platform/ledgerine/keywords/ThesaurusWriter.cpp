#include <ledgerine/keywords/ThesaurusWriter.h>

#include <ledgerine/keywords/ThesaurusFormat_p.h>
#include <ledgerine/keywords/ThesaurusReader.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/URL.h>

#include <sys/stat.h>

#include <cerrno>

namespace ledgerine {

namespace {

using foundation::Error;
namespace format = thesaurus;

void appendEscaped(std::string& out, std::string_view text) {
    if (!format::isValidUTF8(text))
        throw Error(Error::Code::invalidArgument, "a keyword or synonym that is not UTF-8 text");
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
}

void appendName(std::string& out, const std::string& name) {
    // An empty name, or one of spaces only, would make a line the reader skips: "\e" keeps it a keyword.
    if (name.find_first_not_of(' ') == std::string::npos) {
        out += "\\e";
        out += name;
        return;
    }
    const char first = name.front();
    if (first == format::headerMarker || first == format::personMarker || first == format::synonymMarker)
        out += format::escape;
    appendEscaped(out, name);
}

void appendItem(std::string& out, const KeywordItem& item, std::size_t depth) {
    if (depth >= KeywordItem::maximumDepth)
        throw Error(Error::Code::invalidArgument, "keywords nested deeper than the file can hold");
    out.append(depth, '\t');
    if (item.isHeader()) out += format::headerMarker;
    if (item.isPerson()) out += format::personMarker;
    appendName(out, item.name());
    out += '\n';
    for (const auto& synonym : item.synonyms()) {
        out.append(depth + 1, '\t');
        out += format::synonymMarker;
        appendEscaped(out, synonym);
        out += '\n';
    }
    for (const auto& child : item.children())
        appendItem(out, *child, depth + 1);
}

} // namespace

std::string ThesaurusWriter::encode(const std::vector<foundation::Ref<KeywordItem>>& items) const {
    std::string out;
    // The reader drops one mark at the start of the file; a first name that starts with one keeps it.
    if (!items.empty() && items.front() && !items.front()->isHeader() && !items.front()->isPerson() &&
        std::string_view(items.front()->name()).starts_with(format::byteOrderMark))
        out += format::byteOrderMark;
    for (const auto& item : items) {
        if (!item) throw Error(Error::Code::invalidArgument, "keyword file: no keyword");
        appendItem(out, *item, 0);
        if (out.size() > ThesaurusReader::maximumBytes)
            throw Error(Error::Code::fileTooLarge, "keywords that take more than " +
                                                       std::to_string(ThesaurusReader::maximumBytes) +
                                                       " bytes");
    }
    return out;
}

void ThesaurusWriter::write(const std::vector<foundation::Ref<KeywordItem>>& items,
                            const foundation::URL& url) const {
    const std::string& path = url.path();
    if (path.empty()) throw Error(Error::Code::invalidPath, path);
    const std::string text = encode(items);
    // Only a regular file (or a link, which the rename replaces without touching its target) may be
    // replaced; a folder or a device at the address is the user's and stays.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        throw Error(Error::Code::fileExists, path, S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
    foundation::FileManager::writeAtomically(path, text);
}

} // namespace ledgerine
