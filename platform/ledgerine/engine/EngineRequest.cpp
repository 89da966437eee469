/*
 * Builds request bodies by appending JSON members to one growing string. The static read and write
 * functions open an object with its operation, chain member calls on it and finish with body(),
 * which adds the closing brace to a copy. Both write overloads go through addWrite, so a file sent
 * alone and one sent among several carry the same members. Names are not checked while a request
 * is built: requirePlainNames is a separate step that has to come first, and it reports a bad name
 * by throwing.
 */
#include "EngineRequest.h"

#include "EngineError.h"
#include "EngineOutputParser.h"
#include "MetadataEngine.h"

#include <foundation/Data.h>
#include <foundation/Joined.h>

#include <optional>

namespace ledgerine {

namespace {

namespace fs = std::filesystem;

// A group or tag name the engine reads as exactly one tag: not a wildcard, an option or "All".
bool isPlainName(std::string_view name) {
    // The loop below accepts '-', so a leading one has to be refused here: "XMP-dc" passes, "-dc"
    // does not.
    if (name.empty() || name.size() > 128 || name.front() == '-') return false;
    std::string lower;
    for (char c : name) {
        // The ranges are spelled out so that the locale has no say: bytes of 0x80 and above fail,
        // as do '*', '?', ':' and '#'.
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != '-') return false;
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower != "all";
}

// The values of an assignment as the server takes them: binary data as the bytes it stands for.
std::vector<std::string> wireItems(const EngineValue& value) {
    // A single value becomes a list of one, so an empty text still sends one empty item, while an
    // empty list sends none.
    std::vector<std::string> items = value.isList ? value.items : std::vector<std::string>{value.text};
    for (std::string& item : items) {
        if (!item.starts_with("base64:")) continue;
        // Skips the 7 characters of "base64:". Text that does not decode stays as it is, prefix
        // included.
        if (std::optional<foundation::Data> bytes =
                foundation::base64Decoded(std::string_view(item).substr(7)))
            item = foundation::stringFromData(*bytes);
    }
    return items;
}

// A file's name, the identity it must still have and the changes to it, as members of the request's object.
void addWrite(EngineRequest& request, const fs::path& file, const std::vector<TagAssignment>& assignments,
              const std::string& identity) {
    // The server is another process, so a relative path would be resolved against its working
    // directory instead of this one's.
    request.text("file", fs::absolute(file).native());
    if (!identity.empty()) request.text("identity", identity);
    request.objects("assignments", assignments.size(), [&](EngineRequest& object, size_t index) {
        const TagAssignment& assignment = assignments[index];
        object.text("group", assignment.group)
            .text("name", assignment.name)
            .flag("raw", assignment.form == TagAssignment::Form::raw);
        // An assignment without a value sends null, which stays distinct from the [] of an empty
        // list.
        if (assignment.value)
            object.texts("values", wireItems(*assignment.value));
        else
            object.null("values");
    });
}

} // namespace

// The two lists run in parallel: limits[i] belongs to files[i], so the caller must keep them
// equally long.
std::string EngineRequest::read(const std::vector<fs::path>& files, const ReadOptions& options,
                                const std::vector<long long>& limits) {
    std::vector<std::string> paths;
    for (const fs::path& file : files)
        paths.push_back(fs::absolute(file).native());
    return EngineRequest("read")
        .flag("binary", options.includeBinary)
        .flag("composite", options.includeComposite)
        .flag("unknown", options.includeUnknown)
        .texts("files", paths)
        .numbers("limits", limits)
        .body();
}

std::string EngineRequest::write(const fs::path& file, const std::vector<TagAssignment>& assignments,
                                 const std::string& identity) {
    EngineRequest request("write");
    addWrite(request, file, assignments, identity);
    return request.body();
}

// Each entry of `files` must be a valid index into `writes`. With {2, 0}, writes[2] goes first and
// becomes the request's file 0, which is the number its answer is matched by.
std::string EngineRequest::write(const std::vector<FileAssignments>& writes,
                                 const std::vector<size_t>& files) {
    return EngineRequest("write")
        .objects("files", files.size(),
                 [&](EngineRequest& object, size_t position) {
                     addWrite(object, writes[files[position]].file, writes[files[position]].assignments,
                              writes[files[position]].identity);
                 })
        .body();
}

void EngineRequest::requirePlainNames(const fs::path& file, const std::vector<TagAssignment>& assignments) {
    for (const TagAssignment& assignment : assignments) {
        // The group may be empty but the name may not. The first bad assignment ends the check.
        if ((!assignment.group.empty() && !isPlainName(assignment.group)) || !isPlainName(assignment.name))
            throw EngineError(EngineError::Code::invalidAssignment, file,
                              {assignment.group + ":" + assignment.name});
    }
}

// Makes "op" the first member. The objects inside a list come from the private default constructor
// instead and so have none.
EngineRequest::EngineRequest(std::string_view operation) {
    text("op", operation);
}

void EngineRequest::name(std::string_view key) {
    // A length of 1 means that only the opening brace is there, so the first member gets no comma.
    // Repeated keys are not detected.
    if (m_body.size() > 1) m_body += ',';
    m_body += EngineOutputParser::wireString(key);
    m_body += ':';
}

EngineRequest& EngineRequest::flag(std::string_view key, bool value) {
    name(key);
    m_body += value ? '1' : '0';
    return *this;
}

EngineRequest& EngineRequest::text(std::string_view key, std::string_view bytes) {
    name(key);
    m_body += EngineOutputParser::wireString(bytes);
    return *this;
}

EngineRequest& EngineRequest::texts(std::string_view key, const std::vector<std::string>& items) {
    name(key);
    m_body += '[' + foundation::joined(items, ",", EngineOutputParser::wireString) + ']';
    return *this;
}

EngineRequest& EngineRequest::number(std::string_view key, long long value) {
    name(key);
    m_body += std::to_string(value);
    return *this;
}

EngineRequest& EngineRequest::numbers(std::string_view key, const std::vector<long long>& values) {
    name(key);
    // std::to_string is overloaded, so it needs the lambda to be passed on. {5000, 12000} gives
    // [5000,12000], unquoted.
    m_body +=
        '[' + foundation::joined(values, ",", [](long long value) { return std::to_string(value); }) + ']';
    return *this;
}

EngineRequest& EngineRequest::null(std::string_view key) {
    name(key);
    m_body += "null";
    return *this;
}

} // namespace ledgerine
