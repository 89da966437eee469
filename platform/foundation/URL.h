#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A file URL: an absolute path and whether it names a directory. Paths are kept without repeated or
// trailing slashes; equality and hashing use the standardized path ("." and ".." resolved), so two spellings
// of the same file are one key. Only file URLs exist in this system; other schemes do not parse.
class URL {
public:
    URL() = default;
    // A relative path is taken from the current directory. Without isDirectory, a trailing slash or an
    // existing directory at the path makes it a directory URL.
    static URL fileURL(std::string_view path, std::optional<bool> isDirectory = std::nullopt);
    // "file:///a/b%20c"; none for other schemes, a host other than "localhost", or a NUL byte.
    static std::optional<URL> fromString(std::string_view text);

    const std::string& path() const { return m_path; }
    bool isEmpty() const { return m_path.empty(); }
    bool hasDirectoryPath() const { return m_isDirectory; }
    std::string absoluteString() const;

    std::string lastPathComponent() const;
    // The text after the last dot of the last component; none for ".profile" or "name".
    std::string pathExtension() const;
    URL deletingLastPathComponent() const;
    URL appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    URL deletingPathExtension() const;
    URL appendingPathExtension(std::string_view extension) const;
    URL standardized() const;

    // Asks the file system.
    bool fileExists() const;
    bool isDirectory() const;

    bool operator==(const URL& other) const;

private:
    URL(std::string path, bool isDirectory) : m_path(std::move(path)), m_isDirectory(isDirectory) {}
    std::string m_path;
    bool m_isDirectory{false};
};

// "/home/me/Pictures" -> "~/Pictures" when $HOME is /home/me; other paths are returned unchanged.
std::string abbreviatingWithTildeInPath(std::string_view path);
// "~" and "~/x" -> $HOME and $HOME/x.
std::string expandingTildeInPath(std::string_view path);
// The user's home folder: $HOME, or the password database's entry when $HOME is unset or relative.
std::string homeDirectory();

} // namespace foundation

template <> struct std::hash<foundation::URL> {
    std::size_t operator()(const foundation::URL& url) const noexcept;
};
