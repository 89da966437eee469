/*
 * Reads a keyword text in two stages. read() walks it line by line into plain nodes, with path
 * holding the chain of keywords that the next line may hang under; after the last line has passed,
 * makeItem() turns the nodes into KeywordItem trees. Format errors leave through fail() during the
 * first stage, so no keyword is built from a faulty text. The UTF-8 check is shared with
 * ThesaurusWriter.
 */
#include <ledgerine/keywords/ThesaurusReader.h>

#include <ledgerine/keywords/ThesaurusFormat_p.h>

#include <foundation/Data.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/URL.h>

#include <unicode/utf8.h>

#include <memory>
#include <string>
#include <utility>

namespace ledgerine {

namespace thesaurus {

// U8_NEXT moves i past one sequence and sets c below zero for an ill-formed one, so the loop
// always advances. The length must fit in 32 signed bits; a line of a text within maximumBytes
// does.
bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

} // namespace thesaurus

namespace {

using foundation::Error;
using foundation::Ref;
namespace format = thesaurus;

// A keyword as read, before any KeywordItem exists: the items are made only from a whole file.
struct Node {
    std::string name;
    bool isHeader{false};
    bool isPerson{false};
    std::vector<std::string> synonyms;
    // Held by pointer so that a node stays at its address when the list grows; path in read()
    // points straight at the nodes.
    std::vector<std::unique_ptr<Node>> children;
};

[[noreturn]] void fail(std::size_t line, const std::string& what) {
    throw Error(Error::Code::corruptData, "keyword file, line " + std::to_string(line) + ": " + what);
}

std::string unescaped(std::string_view text, std::size_t line) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != format::escape) {
            result += text[i];
            continue;
        }
        // Steps onto the character after the backslash, so a pair is used up at once: two
        // backslashes and a t give a backslash and a t, not a tab.
        if (++i == text.size()) fail(line, "a backslash at the end of the line");
        switch (text[i]) {
        case '\\':
            result += '\\';
            break;
        case 't':
            result += '\t';
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case '0':
            result += '\0';
            break;
        case format::headerMarker:
        case format::personMarker:
        case format::synonymMarker:
            result += text[i];
            break;
        case 'e':
            break;
        default:
            fail(line, std::string("an unknown escape \"\\") + text[i] + "\"");
        }
    }
    return result;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Empties the nodes as it goes and makes the children first, since the KeywordItem constructor
// takes them complete.
Ref<KeywordItem> makeItem(Node& node) {
    std::vector<Ref<KeywordItem>> children;
    children.reserve(node.children.size());
    for (auto& child : node.children)
        children.push_back(makeItem(*child));
    return foundation::make<KeywordItem>(std::move(node.name), node.isHeader, node.isPerson,
                                         std::move(node.synonyms), std::move(children));
}

} // namespace

std::vector<Ref<KeywordItem>> ThesaurusReader::read(const foundation::URL& url) const {
    const auto data = foundation::FileManager::contents(url.path(), maximumBytes);
    return read(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::vector<Ref<KeywordItem>> ThesaurusReader::read(std::string_view bytes) const {
    if (bytes.size() > maximumBytes)
        throw Error(Error::Code::fileTooLarge, "keyword file of " + std::to_string(bytes.size()) + " bytes");
    if (bytes.substr(0, format::byteOrderMark.size()) == format::byteOrderMark)
        bytes.remove_prefix(format::byteOrderMark.size());

    Node root;
    // The keywords of the current line's ancestors, the top-level one first.
    std::vector<Node*> path;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        // Blank lines count too, so an error names the line an editor shows.
        ++lineNumber;
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) fail(lineNumber, "a carriage return inside the line");
        if (line.find('\0') != std::string_view::npos) fail(lineNumber, "a NUL byte");
        if (!format::isValidUTF8(line)) fail(lineNumber, "text that is not UTF-8");
        // A line of only tabs and spaces is as empty as an empty one: editors leave such lines, and taken
        // as a keyword it would be a nameless one, or one deeper than the rule allows.
        if (isBlank(line)) continue;

        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        std::string_view rest = line.substr(depth);

        // path.size() is the depth of the last keyword plus one, which is exactly where its
        // synonyms must stand: after a keyword at two tabs, three tabs. Once a child is read, a
        // synonym meant for the parent is too shallow and gets the first message.
        if (!rest.empty() && rest.front() == format::synonymMarker) {
            // Only the keyword of the line before (or of the synonyms before) can take it.
            if (depth >= 1 && depth < path.size())
                fail(lineNumber, "a synonym that does not follow its keyword's line");
            if (path.empty() || depth != path.size())
                fail(lineNumber, "a synonym that is not one tab deeper than a keyword");
            path.back()->synonyms.push_back(unescaped(rest.substr(1), lineNumber));
            continue;
        }

        if (depth > path.size()) fail(lineNumber, "a keyword more than one tab deeper than the one before");
        // Depth counts from 0, so 99 is the last one allowed, which is level 100.
        if (depth >= KeywordItem::maximumDepth)
            fail(lineNumber,
                 "keywords nested deeper than " + std::to_string(KeywordItem::maximumDepth) + " levels");
        auto node = std::make_unique<Node>();
        if (!rest.empty() && rest.front() == format::headerMarker) {
            node->isHeader = true;
            rest.remove_prefix(1);
        }
        // The order of the markers is fixed: "@#x" is a person named "#x", not a header.
        if (!rest.empty() && rest.front() == format::personMarker) {
            node->isPerson = true;
            rest.remove_prefix(1);
        }
        node->name = unescaped(rest, lineNumber);
        // Cuts the chain back to the parent. Depth is at most path.size() here, so resize() adds
        // no null pointer. After a keyword at two tabs path holds three; a line at one tab cuts it
        // to one, and that keyword becomes the parent.
        path.resize(depth);
        Node* parent = path.empty() ? &root : path.back();
        parent->children.push_back(std::move(node));
        path.push_back(parent->children.back().get());
    }

    std::vector<Ref<KeywordItem>> items;
    items.reserve(root.children.size());
    for (auto& node : root.children)
        items.push_back(makeItem(*node));
    return items;
}

} // namespace ledgerine
