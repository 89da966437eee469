/*
 * Turns the engine's JSON answer into an EngineAnswer, and throws EngineError when it is malformed
 * or passes a limit. parse() checks the size, lets Builder make a tree from the parser's events,
 * and then reads the fields from that tree. Most texts go through textAt, which first restores the
 * bytes the wire form stands for and then replaces what is not valid UTF-8. wireString goes the
 * other way and writes bytes as a JSON text for a request. Limits on counts are checked before the
 * entries are copied.
 */
#include "EngineOutputParser.h"

#include "EngineError.h"

#include <foundation/Data.h>
#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>

namespace ledgerine {

namespace {

// Ordered, so that tags keep the order in which the engine found them in the file.
using json = nlohmann::ordered_json;

// Never returns, which is why callers such as flagAt and optionalCount can end in it without a
// value. The path stays empty because the parser does not know which file was asked for.
[[noreturn]] void malformed(const std::string& what) {
    throw EngineError(EngineError::Code::malformedOutput, {}, {what});
}

[[noreturn]] void tooLarge(const std::string& what) {
    throw EngineError(EngineError::Code::outputTooLarge, {}, {what});
}

// Builds the document like nlohmann's own parser, except that a number with a fraction or an exponent is
// kept as the text the engine wrote ("1.50" must not come back as "1.5"), and nesting is bounded.
class Builder : public json::json_sax_t {
public:
    explicit Builder(size_t maximumDepth) : m_maximumDepth(maximumDepth) {}

    // Moves the tree out, so it is to be called once, after parsing has finished.
    json takeResult() { return std::move(m_root); }

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    // The number becomes a JSON text, which stringAt accepts. An integer too large for 64 bits
    // arrives here as well and keeps its digits.
    bool number_float(number_float_t, const string_t& text) override { return add(json(text)); }
    bool string(string_t& value) override { return add(json(std::move(value))); }
    bool binary(binary_t&) override { malformed("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    // Held until place() stores the value. An inner object cannot overwrite it too early, because
    // open() places that object under this key before its own keys arrive.
    bool key(string_t& value) override {
        m_key = std::move(value);
        return true;
    }

    // Throws instead of returning false, so parse() need not look at the result of sax_parse.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        malformed("invalid JSON at byte " + std::to_string(position) + ": " + error.what());
    }

private:
    // The check comes before the container is placed: with a maximum of 2, an object holding a
    // list is accepted and a third container inside that list is refused.
    bool open(json container) {
        if (m_stack.size() >= m_maximumDepth)
            malformed("nesting deeper than " + std::to_string(m_maximumDepth));
        json* placed = place(std::move(container));
        m_stack.push_back(placed);
        return true;
    }

    bool close() {
        m_stack.pop_back();
        return true;
    }

    bool add(json value) {
        place(std::move(value));
        return true;
    }

    // Stores the value in the innermost open container and returns its address in the tree, which
    // open() pushes on the stack. These addresses stay valid because only the innermost container
    // grows: a parent's storage cannot move until its open child has been closed.
    json* place(json value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // Appended without looking the key up, which would make a large object quadratic to build.
        auto& members = parent.get_ref<json::object_t&>();
        // A repeated key is stored twice, and find() then returns the first of the two.
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }

    size_t m_maximumDepth;
    json m_root;
    std::vector<json*> m_stack;
    std::string m_key;
};

// Length of the UTF-8 sequence at the start of `text`, or 0 when it is not one.
size_t validSequenceLength(std::string_view text) {
    const auto byte = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
    // Reads the first byte without a check, so `text` must not be empty; the loop in
    // replacingInvalidUTF8 sees to that.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms; 80 to BF are
    // continuation bytes and cannot lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    // Only the second byte has a range that depends on the lead. E2 82 AC passes with length 3,
    // while ED A0 80 fails because A0 is above the 9F allowed after ED.
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t index = 2; index < length; ++index) {
        if (byte(index) < 0x80 || byte(index) > 0xBF) return 0;
    }
    return length;
}

// The bytes a wire text stands for: each code point up to U+00FF is one byte. A larger one (which the
// server does not send) keeps its UTF-8 form.
std::string wireBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        if ((lead == 0xC2 || lead == 0xC3) && index + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[index + 1]);
            bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
            index += 2;
        } else {
            bytes += text[index];
            ++index;
        }
    }
    return bytes;
}

// The reference points into the document, so it must not outlive it.
const std::string& stringAt(const json& value, const char* what) {
    if (!value.is_string()) malformed(std::string(what) + " is not a text");
    return value.get_ref<const std::string&>();
}

// The order matters: the restored bytes may be invalid UTF-8, such as a lone E9, so the
// replacement has to come last.
std::string textAt(const json& value, const char* what) {
    return EngineOutputParser::replacingInvalidUTF8(wireBytes(stringAt(value, what)));
}

// A missing key counts as an empty list; a value of another type is an error.
std::vector<std::string> textsAt(const json& object, const char* key, size_t maximum) {
    std::vector<std::string> texts;
    const auto found = object.find(key);
    if (found == object.end()) return texts;
    if (!found->is_array()) malformed(std::string(key) + " is not a list");
    if (found->size() > maximum) tooLarge(std::string(key) + " holds too many entries");
    for (const json& item : *found)
        texts.push_back(textAt(item, key));
    return texts;
}

// A list with one item stays a list and is not reduced to a single value.
EngineValue engineValue(const json& value, size_t maximumListItems) {
    if (!value.is_array()) return EngineValue::single(textAt(value, "a value"));
    if (value.size() > maximumListItems) tooLarge("a list holds too many items");
    std::vector<std::string> items;
    items.reserve(value.size());
    for (const json& item : value)
        items.push_back(textAt(item, "a list item"));
    return EngineValue::list(std::move(items));
}

// A later copy of a tag already read from another place reads as that tag (its group), unless its own
// place and name are a tag the catalogue knows on its own.
void groupCopies(std::vector<EngineTag>& tags, const std::vector<std::string>& tables) {
    // Maps table and name to the index of the first tag that has both.
    std::unordered_map<std::string, size_t> mains;
    for (size_t index = 0; index < tags.size(); ++index) {
        EngineTag& tag = tags[index];
        // A tag without a table has no identity to compare, so it keeps its own location as its
        // group.
        if (tables[index].empty()) continue;
        std::string identity = tables[index];
        // The zero byte keeps the two parts apart: table "ab" with name "c" must not equal table
        // "a" with name "bc".
        identity.append(1, '\0').append(tag.name);
        const auto [found, isNew] = mains.emplace(std::move(identity), index);
        if (isNew) continue;
        // The first tag's group is still its own location, since only later copies are changed. If
        // A and B hold the same table and name, the tag at B gets group A, unless the catalogue
        // has an item for that name at B.
        const EngineTag& main = tags[found->second];
        if (main.location != tag.location && tagwright::TagItem::itemForEngineTag(tag.location, tag.name))
            continue;
        tag.group = main.group;
    }
}

std::string optionalText(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? std::string() : textAt(*found, key);
}

FileMetadata fileMetadata(const json& object, const EngineOutputParser::Limits& limits) {
    FileMetadata metadata;
    const auto tags = object.find("tags");
    if (tags == object.end() || !tags->is_array()) malformed("a file entry has no tag list");
    if (tags->size() > limits.maximumTagsPerFile) tooLarge("a file holds too many tags");
    metadata.tags.reserve(tags->size());
    std::vector<std::string> tables;
    tables.reserve(tags->size());
    for (const json& entry : *tags) {
        // The entry holds, by position, location, name, table, description, display value and,
        // optionally, the raw value.
        if (!entry.is_array() || entry.size() < 5 || entry.size() > 6) malformed("a tag is not a tag entry");
        EngineTag tag;
        tag.location = textAt(entry[0], "a tag's location");
        tag.name = textAt(entry[1], "a tag's name");
        if (tag.location.empty() || tag.name.empty() || tag.location.find(':') != std::string::npos ||
            tag.name.find(':') != std::string::npos)
            malformed("a tag without a plain location and name");
        tag.group = tag.location;
        // One table is added for each tag, because groupCopies matches the two lists by index.
        tables.push_back(textAt(entry[2], "a tag's table"));
        tag.description = textAt(entry[3], "a tag's description");
        tag.display = engineValue(entry[4], limits.maximumListItems);
        // Without a sixth element the raw value equals the display value, which must therefore be
        // read first.
        tag.raw = entry.size() == 6 ? engineValue(entry[5], limits.maximumListItems) : tag.display;
        metadata.tags.push_back(std::move(tag));
    }
    // Must wait until the loop is done, as it compares the tags with one another.
    groupCopies(metadata.tags, tables);
    metadata.errors = textsAt(object, "errors", limits.maximumTagsPerFile);
    metadata.warnings = textsAt(object, "warnings", limits.maximumTagsPerFile);
    metadata.identity = optionalText(object, "identity");
    return metadata;
}

EngineAnswer::File fileAnswer(const json& object, const EngineOutputParser::Limits& limits) {
    if (!object.is_object()) malformed("a file entry is not an object");
    EngineAnswer::File file;
    // A failure belongs to this file alone: it is returned as data instead of thrown, so the other
    // files of the answer are still read. Any metadata beside it is ignored.
    if (const auto failure = object.find("failure"); failure != object.end()) {
        // value() below throws the JSON library's own exception on anything but an object, so the
        // type is checked first.
        if (!failure->is_object()) malformed("a file's failure is not an object");
        file.failureKind = textAt(failure->value("kind", json("unreadable")), "a failure's kind");
        file.failureMessage = textAt(failure->value("message", json("")), "a failure's message");
        return file;
    }
    file.metadata = fileMetadata(object, limits);
    return file;
}

// A missing key is false, and an integer is true unless it is 0. Texts, null and numbers with a
// fraction are refused.
bool flagAt(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number_integer() || found->is_number_unsigned()) return found->get<long long>() != 0;
    malformed(std::string(key) + " is not a flag");
}

// Returns nothing for a missing key, so that callers can tell it from a count of 0.
std::optional<long long> optionalCount(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    // The parser reports integers without a minus sign as unsigned, so ordinary counts take this
    // branch; its upper bound also makes the cast to long long exact.
    if (found->is_number_unsigned()) {
        const auto value = found->get<unsigned long long>();
        if (value > (1ull << 40)) malformed(std::string(key) + " is out of range");
        return static_cast<long long>(value);
    }
    // Integers written with a minus sign arrive here: -0 passes as 0 and -5 is refused.
    if (found->is_number_integer() && found->get<long long>() >= 0) return found->get<long long>();
    malformed(std::string(key) + " is not a count");
}

} // namespace

// Replaces one byte at a time with U+FFFD, so a sequence cut short, such as E2 82 at the end,
// gives two marks. Each mark takes three bytes, so the result can be longer than the input.
std::string EngineOutputParser::replacingInvalidUTF8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const size_t length = validSequenceLength(text);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return result;
}

std::string EngineOutputParser::wireString(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() + 2);
    text += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            text += "\\u00";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        } else {
            text += c;
        }
    }
    text += '"';
    return text;
}

EngineAnswer EngineOutputParser::parse(std::string_view text) const {
    if (text.size() > m_limits.maximumBytes) tooLarge(std::to_string(text.size()) + " bytes");
    Builder builder(m_limits.maximumDepth);
    // The two flags refuse anything but space after the document and let comments in it be
    // skipped.
    json::sax_parse(text, &builder, json::input_format_t::json, true, true);
    const json document = builder.takeResult();
    if (!document.is_object()) malformed("the answer is not an object");

    EngineAnswer answer;
    answer.ok = flagAt(document, "ok");
    answer.kind = optionalText(document, "kind");
    answer.message = optionalText(document, "message");
    answer.warnings = textsAt(document, "warnings", m_limits.maximumTagsPerFile);
    answer.changed = flagAt(document, "changed");
    answer.server = optionalText(document, "server");
    answer.version = optionalText(document, "version");
    // 0 stands for an answer that names no process.
    answer.pid = optionalCount(document, "pid").value_or(0);
    answer.identity = optionalText(document, "identity");
    if (const std::optional<long long> file = optionalCount(document, "file")) {
        // Places count from 0: with room for 10 files, 9 is the last one accepted.
        if (*file >= static_cast<long long>(m_limits.maximumFiles))
            tooLarge("a file's place past the last file");
        answer.file = static_cast<size_t>(*file);
    }
    if (const auto content = document.find("content"); content != document.end()) {
        // Read with stringAt rather than textAt, and the decoded bytes are kept as they are, since
        // replacing invalid UTF-8 would damage binary content.
        const auto bytes = foundation::base64Decoded(stringAt(*content, "content"));
        if (!bytes) malformed("the content is not base64");
        answer.content = foundation::stringFromData(*bytes);
    }
    if (const auto tags = document.find("tags"); tags != document.end()) {
        if (!tags->is_array()) malformed("the tag list is not a list");
        if (tags->size() > m_limits.maximumTagsPerFile) tooLarge("a file holds too many tags");
        answer.tags.reserve(tags->size());
        for (const json& entry : *tags) {
            // Unlike the entries of a file's tag list, these hold just place, name and value.
            if (!entry.is_array() || entry.size() != 3) malformed("a listed tag is not a tag entry");
            std::string group = textAt(entry[0], "a tag's place");
            std::string name = textAt(entry[1], "a tag's name");
            if (group.empty() || name.empty() || group.find(':') != std::string::npos ||
                name.find(':') != std::string::npos)
                malformed("a tag without a plain place and name");
            // Neither part may contain a colon, so the one added here is the only one and the
            // joined name can be split again without doubt.
            answer.tags.emplace_back(group + ":" + name, engineValue(entry[2], m_limits.maximumListItems));
        }
    }
    if (const auto files = document.find("files"); files != document.end()) {
        if (!files->is_array()) malformed("the file list is not a list");
        if (files->size() > m_limits.maximumFiles) tooLarge("too many files");
        answer.files.reserve(files->size());
        // Keeps the order of the answer's list, failed files included, so positions still match.
        for (const json& file : *files)
            answer.files.push_back(fileAnswer(file, m_limits));
    }
    return answer;
}

} // namespace ledgerine
