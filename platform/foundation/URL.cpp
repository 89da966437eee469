/*
 * Builds, parses and edits file URLs as plain path strings. The factories and
 * appendingPathComponent() pass their text through cleanPath(), so the other methods can rely on
 * single slashes and no trailing one. Dots are kept in the stored path and are resolved only by
 * standardized(), on which equality and hashing rest. Editing is pure text work; the disk is
 * consulted by fileExists(), isDirectory() and, when the caller gives no hint, fileURL().
 */
#include <foundation/URL.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace foundation {

namespace {

// Collapses repeated slashes and drops a trailing one (but keeps "/").
std::string cleanPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Rebuilds the path from a stack of components, where ".." pops one: "/a/./b/../c" becomes "/a/c".
// A ".." at the root is ignored, so "/../x" gives "/x". This works on text alone and does not
// follow symbolic links. The result always starts with a slash.
std::string resolveDots(const std::string& path) {
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        auto slash = rest.find('/');
        // Without a further slash, find() returns npos and substr() takes the whole remainder as
        // the last part.
        auto part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

// Returns -1 for a character that is not a hex digit, which fromString() treats as a malformed
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters absoluteString() writes as they are. '%', '?' and '#' are not among them, because
// fromString() would read them as an escape or as the end of the path.
bool isUnreservedInPath(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

URL URL::fileURL(std::string_view path, std::optional<bool> isDirectory) {
    std::string full;
    if (!path.empty() && path.front() == '/') {
        full = std::string(path);
    } else {
        std::error_code error;
        auto cwd = std::filesystem::current_path(error);
        // If the current directory cannot be read, the path is taken from the root, so the result
        // is still absolute.
        full = (error ? std::string("/") : cwd.string()) + "/" + std::string(path);
    }
    // The trailing slash has to be looked at in the caller's text, because cleanPath() removes it.
    bool directory = isDirectory.value_or(!path.empty() && path.back() == '/');
    std::string cleaned = cleanPath(full);
    // An explicit isDirectory, even false, is final and spares the disk access. A path that does
    // not exist counts as a file.
    if (!isDirectory && !directory) {
        std::error_code error;
        directory = std::filesystem::is_directory(cleaned, error);
    }
    return URL(std::move(cleaned), directory);
}

std::optional<URL> URL::fromString(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (text.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return std::nullopt;
    text.remove_prefix(scheme.size());
    auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto host = text.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    text.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '?' || c == '#') break;
        if (c == '%') {
            // An escape needs two more characters, so "%4" at the end of the text fails here
            // before they are read.
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%00" is refused as well as a raw NUL, which would cut the
        // path short in C file calls.
        if (c == '\0') return std::nullopt;
        path += c;
    }
    // Taken before cleanPath() drops the slash that marks a directory.
    bool directory = path.size() > 1 && path.back() == '/';
    return URL(cleanPath(path), directory || path == "/");
}

std::string URL::absoluteString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "file://";
    // The loop variable is unsigned so that bytes above 0x7F index the digit table correctly: a
    // space (0x20) becomes "%20", and 0xC3 becomes "%C3". UTF-8 text is thus escaped byte by byte.
    for (unsigned char c : m_path) {
        if (isUnreservedInPath(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    // The stored path has no trailing slash, so it is put back for a directory, which lets
    // fromString() recover the flag. The root already ends in one.
    if (m_isDirectory && m_path != "/") out += '/';
    return out;
}

std::string URL::lastPathComponent() const {
    if (m_path == "/" || m_path.empty()) return m_path;
    auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string URL::pathExtension() const {
    std::string name = lastPathComponent();
    auto dot = name.rfind('.');
    // A leading dot marks a hidden name and a final dot has nothing after it, so ".profile" and
    // "name." have no extension, while "archive.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

// The parent always counts as a directory: "/a/b" gives "/a", and "/a" gives "/". The root and an
// empty URL both give the root, so a loop that walks upwards must stop there itself.
URL URL::deletingLastPathComponent() const {
    if (m_path.empty() || m_path == "/") return URL(m_path.empty() ? "/" : m_path, true);
    auto slash = m_path.rfind('/');
    if (slash == std::string::npos || slash == 0) return URL("/", true);
    return URL(m_path.substr(0, slash), true);
}

URL URL::appendingPathComponent(std::string_view component, bool isDirectory) const {
    std::string base = m_path.empty() ? "/" : m_path;
    // cleanPath() absorbs a slash at either end of the component, so "/a" plus "/b/" is "/a/b". A
    // ".." is kept as text until standardized().
    return URL(cleanPath(base + "/" + std::string(component)),
               isDirectory || (!component.empty() && component.back() == '/'));
}

URL URL::deletingPathExtension() const {
    std::string extension = pathExtension();
    if (extension.empty()) return *this;
    // The extra 1 is the dot: "/a/b.txt" has 8 characters, and 8 - 3 - 1 leaves "/a/b".
    return URL(m_path.substr(0, m_path.size() - extension.size() - 1), m_isDirectory);
}

URL URL::appendingPathExtension(std::string_view extension) const {
    if (extension.empty() || m_path.empty() || m_path == "/") return *this;
    return URL(m_path + "." + std::string(extension), m_isDirectory);
}

URL URL::standardized() const {
    if (m_path.empty()) return *this;
    return URL(resolveDots(m_path), m_isDirectory);
}

bool URL::fileExists() const {
    std::error_code error;
    return !m_path.empty() && std::filesystem::exists(m_path, error);
}

bool URL::isDirectory() const {
    std::error_code error;
    return !m_path.empty() && std::filesystem::is_directory(m_path, error);
}

// The directory flag takes no part, so a file URL and a directory URL with the same path are
// equal.
bool URL::operator==(const URL& other) const {
    return standardized().m_path == other.standardized().m_path;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return cleanPath(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return cleanPath(entry->pw_dir);
    return "/";
}

std::string abbreviatingWithTildeInPath(std::string_view path) {
    std::string home = homeDirectory();
    // A home of "/" is never abbreviated, since every absolute path would match it.
    if (home == "/" || path.size() < home.size() || path.substr(0, home.size()) != home)
        return std::string(path);
    if (path.size() == home.size()) return "~";
    // The match must end at a component border: with home "/home/me", "/home/meadow" stays as it
    // is.
    if (path[home.size()] != '/') return std::string(path);
    return "~" + std::string(path.substr(home.size()));
}

std::string expandingTildeInPath(std::string_view path) {
    if (path == "~") return homeDirectory();
    // "~name/x" is returned unchanged, as other users' homes are not looked up.
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return homeDirectory() + std::string(path.substr(1));
    return std::string(path);
}

} // namespace foundation

// Must hash the same standardized path that operator== compares, or equal URLs could land in
// different buckets.
std::size_t std::hash<foundation::URL>::operator()(const foundation::URL& url) const noexcept {
    return std::hash<std::string>()(url.standardized().path());
}
