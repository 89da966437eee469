#include "EngineOutputParser.h"

#include "EngineError.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ledgerine {

namespace {

// Ordered, so that tags keep the order in which the engine found them in the file.
using json = nlohmann::ordered_json;

[[noreturn]] void malformed(const std::string& what) {
    throw EngineError(EngineError::Code::malformedOutput, {}, {what});
}

// Builds the document like nlohmann's own parser, except that a number with a fraction or an exponent is
// kept as the text the engine wrote ("1.50" must not come back as "1.5"), and nesting is bounded.
class Builder : public json::json_sax_t {
public:
    explicit Builder(size_t maximumDepth) : m_maximumDepth(maximumDepth) {}

    json takeResult() { return std::move(m_root); }

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    bool number_float(number_float_t, const string_t& text) override { return add(json(text)); }
    bool string(string_t& value) override { return add(json(std::move(value))); }
    bool binary(binary_t&) override { malformed("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& value) override {
        m_key = std::move(value);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        malformed("invalid JSON at byte " + std::to_string(position) + ": " + error.what());
    }

private:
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
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }

    size_t m_maximumDepth;
    json m_root;
    std::vector<json*> m_stack;
    std::string m_key;
};

std::string scalarText(const json& value) {
    switch (value.type()) {
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float:
        return value.dump();
    case json::value_t::boolean:
        // The engine prints a tag whose text is True or False as a JSON boolean; XMP, where such values
        // live, spells them capitalised.
        return value.get<bool>() ? "True" : "False";
    case json::value_t::null:
        return {};
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
    case json::value_t::discarded:
        break;
    }
    // A structure where a value belongs (a structured tag): kept as its compact JSON text.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

EngineValue engineValue(const json& value, size_t maximumListItems) {
    if (!value.is_array()) return EngineValue::single(scalarText(value));
    if (value.size() > maximumListItems)
        throw EngineError(EngineError::Code::outputTooLarge, {}, {"a list holds too many items"});
    std::vector<std::string> items;
    items.reserve(value.size());
    for (const json& item : value)
        items.push_back(scalarText(item));
    return EngineValue::list(std::move(items));
}

FileMetadata fileMetadata(const json& object, const EngineOutputParser::Limits& limits) {
    if (!object.is_object()) malformed("a file entry is not an object");
    if (object.size() > limits.maximumTagsPerFile + 1)
        throw EngineError(EngineError::Code::outputTooLarge, {}, {"a file holds too many tags"});

    FileMetadata metadata;
    metadata.tags.reserve(object.size());
    for (const auto& [key, entry] : object.items()) {
        if (key == "SourceFile") {
            if (!entry.is_string()) malformed("SourceFile is not a string");
            metadata.path = entry.get<std::string>();
            continue;
        }
        const size_t colon = key.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == key.size())
            malformed("tag name without group: " + key);

        EngineTag tag;
        tag.group = key.substr(0, colon);
        tag.name = key.substr(colon + 1);
        if (entry.is_object()) {
            const auto val = entry.find("val");
            if (val == entry.end()) malformed("tag without value: " + key);
            tag.display = engineValue(*val, limits.maximumListItems);
            const auto num = entry.find("num");
            tag.raw = num == entry.end() ? tag.display : engineValue(*num, limits.maximumListItems);
            const auto desc = entry.find("desc");
            if (desc != entry.end()) {
                if (!desc->is_string()) malformed("tag description is not a string: " + key);
                tag.description = desc->get<std::string>();
            }
        } else {
            tag.display = engineValue(entry, limits.maximumListItems);
            tag.raw = tag.display;
        }

        if (tag.group == "ExifTool") {
            // The engine's own entries: what it found wrong with the file, and its version.
            if (tag.name == "Error")
                metadata.errors.push_back(tag.display.text);
            else if (tag.name == "Warning")
                metadata.warnings.push_back(tag.display.text);
            continue;
        }
        metadata.tags.push_back(std::move(tag));
    }
    return metadata;
}

// Length of the UTF-8 sequence at the start of `text`, or 0 when it is not one.
size_t validSequenceLength(std::string_view text) {
    const auto byte = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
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
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t index = 2; index < length; ++index) {
        if (byte(index) < 0x80 || byte(index) > 0xBF) return 0;
    }
    return length;
}

} // namespace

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

std::vector<FileMetadata> EngineOutputParser::parse(std::string_view output) const {
    if (output.size() > m_limits.maximumBytes)
        throw EngineError(EngineError::Code::outputTooLarge, {}, {std::to_string(output.size()) + " bytes"});

    // JSON's structure is ASCII, so replacing what is not UTF-8 only changes the texts inside strings.
    const std::string text = replacingInvalidUTF8(output);
    Builder builder(m_limits.maximumDepth);
    json::sax_parse(text, &builder, json::input_format_t::json, true, true);
    const json document = builder.takeResult();

    if (!document.is_array()) malformed("the answer is not a list");
    if (document.size() > m_limits.maximumFiles)
        throw EngineError(EngineError::Code::outputTooLarge, {}, {"too many files"});
    std::vector<FileMetadata> files;
    files.reserve(document.size());
    for (const json& object : document)
        files.push_back(fileMetadata(object, m_limits));
    return files;
}

} // namespace ledgerine
