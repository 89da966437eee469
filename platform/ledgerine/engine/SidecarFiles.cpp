/*
 * Builds the csv and json text of a sidecar in memory and puts finished content of any type into a
 * folder under a free name. The text builders touch no file. The installer writes and syncs a
 * hidden temporary in the target folder, gives it its permissions, then tries one numbered name
 * after another with a move that refuses to replace. Failures surface as EngineError, after the
 * temporary has been unlinked.
 */
#include "SidecarFiles.h"

#include "EngineError.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerine::SidecarFiles {

namespace {

constexpr int maximumCounter = 10000;

// An empty field returns early because front() and back() need at least one character; it is
// written as nothing between its commas.
bool needsQuotes(std::string_view field) {
    if (field.empty()) return false;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    if (isSpace(field.front()) || isSpace(field.back())) return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

std::string sanitizedUTF8(std::string_view text) {
    // json values must be valid UTF-8; a value that is not is shown with replacement characters.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads errno, so call it straight after the failing system call, before another call can change
// the value.
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
    throw EngineError(EngineError::Code::sidecarWriteFailed, path, {what + ": " + std::strerror(errno)});
}

// A write may take only part of the content, so the loop drops what was accepted and goes on with
// the rest; an interrupted call is simply repeated.
void writeAll(int fd, std::string_view content, const std::filesystem::path& path) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(path, "write");
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
}

// Moves `from` to `to` unless `to` exists; false when it exists.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // These three errors mean that the flag or the call is not supported here, so the hard link
    // gets its turn; any other error ends the export.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail(to, "rename");
    // A file system without the no-replace rename: a hard link fails the same way on an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    fail(to, "link");
}

// The process's file mode mask, read without changing it: setting it to read it back would race with
// every other thread that creates a file meanwhile.
mode_t currentUmask() {
    FILE* status = std::fopen("/proc/self/status", "r");
    // The mask that holds when the status file cannot be opened or has no Umask line.
    mode_t mask = 022;
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// The longest name a folder takes; the base name gives way so that the counter and the extension stay.
std::string fittingName(const std::string& baseName, std::string_view suffix, std::string_view extension) {
    // The bytes that must survive, the 1 being the dot: with "-2" and "json" that is 2 + 1 + 4 =
    // 7, which leaves 248 of 255 bytes for the base name.
    const std::size_t fixed = suffix.size() + 1 + extension.size();
    std::size_t length = baseName.size();
    if (fixed + length > NAME_MAX) {
        length = NAME_MAX > fixed ? NAME_MAX - fixed : 0;
        // Cut between characters: continuation bytes are 10xxxxxx.
        while (length > 0 && (static_cast<unsigned char>(baseName[length]) & 0xC0) == 0x80)
            --length;
    }
    std::string name = baseName.substr(0, length);
    name.append(suffix).append(".").append(extension);
    return name;
}

} // namespace

std::string csvField(std::string_view field) {
    if (!needsQuotes(field)) return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        // A quote inside the field is doubled, so 5" disc becomes "5"" disc".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string engineCSVText(std::string_view sourceFile, const std::vector<Row>& rows) {
    // Header and values grow in step, one field each per row, so that every value stays under its
    // own name.
    std::string header = "SourceFile", values = csvField(sourceFile);
    for (const auto& [name, value] : rows) {
        header += "," + csvField(name);
        values += "," + csvField(value);
    }
    return header + "\n" + values + "\n";
}

std::string engineJSONText(std::string_view sourceFile,
                           const std::vector<std::pair<std::string, EngineValue>>& tags) {
    const auto scalar = [](const std::string& text) {
        // Leading zeros and integer parts over 15 digits do not match, so 12 and 1.5e3 go out bare
        // while 007 stays a quoted string and keeps its zeros.
        static const std::regex number(R"(-?(\d|[1-9]\d{1,14})(\.\d{1,16})?([eE][-+]?\d{1,3})?)");
        std::string lower;
        // Six characters are one more than "false" has, so a longer text such as "falsely" is cut
        // to "falsel" and cannot pass for the bare word; "TRUE" comes out as true.
        for (char c : text.substr(0, 6))
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "true" || lower == "false") return lower;
        if (std::regex_match(text, number)) return text;
        return sanitizedUTF8(text);
    };
    std::string text = "[{\n  \"SourceFile\": " + sanitizedUTF8(sourceFile);
    for (const auto& [name, value] : tags) {
        text += ",\n  " + sanitizedUTF8(name) + ": ";
        if (!value.isList) {
            text += scalar(value.text);
            continue;
        }
        text += '[';
        for (size_t index = 0; index < value.items.size(); ++index)
            text += (index > 0 ? "," : "") + scalar(value.items[index]);
        text += ']';
    }
    return text + "\n}]\n";
}

std::filesystem::path install(std::string_view content, const std::filesystem::path& folder,
                              const std::string& baseName, std::string_view extension) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw EngineError(EngineError::Code::sidecarWriteFailed, folder, {"not a folder"});

    // The temporary lies in the target folder itself, because neither a rename nor a hard link can
    // cross file systems.
    std::string pattern = (folder / ".sidecar-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail(folder, "create a temporary file");
    const std::filesystem::path temporary = pattern;
    try {
        writeAll(fd, content, temporary);
        // Synced before the move, so that a write error still held back by the system shows up
        // while the final name is untouched.
        if (::fsync(fd) != 0) fail(temporary, "fsync");
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    ::chmod(temporary.c_str(), 0666 & ~currentUmask());

    try {
        for (int counter = 1; counter <= maximumCounter; ++counter) {
            char suffix[16] = "";
            if (counter > 1) std::snprintf(suffix, sizeof suffix, "-%d", counter);
            // Worked out anew for each counter, since a longer suffix can leave less room for the
            // base name: going from "-9" to "-10" costs a full-length name one more byte.
            const std::filesystem::path destination = folder / fittingName(baseName, suffix, extension);
            if (moveWithoutReplacing(temporary, destination)) return destination;
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    throw EngineError(EngineError::Code::sidecarWriteFailed, folder / baseName, {"every name is taken"});
}

} // namespace ledgerine::SidecarFiles
