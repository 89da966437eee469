#include <foundation/FileManager.h>

#include <foundation/Error.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwFileError(Error::Code code, const std::string& path, int systemError) {
    if (systemError == ENOENT) code = Error::Code::fileNotFound;
    throw Error(code, path, systemError);
}

std::string parentFolder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path leads to: a symbolic link is followed (a chain of them too), even to a target that does
// not exist yet, so that writing a linked file replaces its target and keeps the link.
std::string linkTarget(const std::string& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target.string();
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error) throwFileError(Error::Code::fileWriteFailed, path, error.value());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw Error(Error::Code::fileWriteFailed, path, ELOOP);
}

// The mode a new file gets from this process: 0666 less the umask, read without changing it.
mode_t newFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// Closes the descriptor and removes the temporary file unless the write got as far as the rename.
struct TemporaryFile {
    std::string path;
    int fd{-1};
    bool committed{false};
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
    }
};

} // namespace

bool FileManager::fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool FileManager::fileExists(const std::string& path, bool& isDirectory) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        isDirectory = false;
        return false;
    }
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

void FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories) {
    if (path.empty()) throw Error(Error::Code::invalidPath, path);
    std::error_code error;
    if (withIntermediateDirectories)
        fs::create_directories(path, error);
    else
        fs::create_directory(path, error);
    if (error) throwFileError(Error::Code::fileWriteFailed, path, error.value());
    if (!fs::is_directory(path, error)) throw Error(Error::Code::fileExists, path);
}

void FileManager::removeItem(const std::string& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) throw Error(Error::Code::fileNotFound, path);
    fs::remove_all(path, error);
    if (error) throwFileError(Error::Code::fileWriteFailed, path, error.value());
}

void FileManager::moveItem(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throwFileError(Error::Code::fileWriteFailed, from + " -> " + to, errno);
}

std::string FileManager::moveAside(const std::string& path) {
    for (unsigned long long n = 0;; ++n) {
        std::string backup = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            throwFileError(Error::Code::fileWriteFailed, path + " -> " + backup, errno);
        // A file system without the no-replace rename: a hard link refuses a taken name the same way; a
        // folder cannot be linked, and is moved only to a name that is free.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) throwFileError(Error::Code::fileWriteFailed, path, errno);
        if (!S_ISDIR(info.st_mode)) {
            if (::link(path.c_str(), backup.c_str()) == 0) {
                ::unlink(path.c_str());
                return backup;
            }
            if (errno == EEXIST) continue;
            throwFileError(Error::Code::fileWriteFailed, path + " -> " + backup, errno);
        }
        if (::lstat(backup.c_str(), &info) == 0) continue;
        moveItem(path, backup);
        return backup;
    }
}

void FileManager::copyItem(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error) throwFileError(Error::Code::fileWriteFailed, from + " -> " + to, error.value());
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) {
    std::error_code error;
    std::vector<std::string> names;
    fs::directory_iterator it(path, error);
    if (error) throwFileError(Error::Code::fileReadFailed, path, error.value());
    for (const auto& entry : it)
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Data FileManager::contents(const std::string& path, std::size_t maxSize) {
    // Non-blocking, so that a FIFO put in a file's place is refused instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throwFileError(Error::Code::fileReadFailed, path, errno);
    TemporaryFile guard{{}, fd, true};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throwFileError(Error::Code::fileReadFailed, path, errno);
    if (!S_ISREG(info.st_mode)) throw Error(Error::Code::fileReadFailed, path + " is not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > maxSize) throw Error(Error::Code::fileTooLarge, path);
    Data data;
    data.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFileError(Error::Code::fileReadFailed, path, errno);
        }
        if (count == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (data.size() + static_cast<std::size_t>(count) > maxSize)
            throw Error(Error::Code::fileTooLarge, path);
        data.insert(data.end(), buffer, buffer + count);
    }
    return data;
}

void FileManager::writeAtomically(const std::string& requestedPath, const Data& data,
                                  const WriteOptions& options) {
    const Keeping keeping = options.keeping;
    const Access access = options.access;
    if (requestedPath.empty() || requestedPath.back() == '/')
        throw Error(Error::Code::invalidPath, requestedPath);
    const bool keeps = keeping == Keeping::modeAndLinks;
    const std::string path = keeps ? linkTarget(requestedPath) : requestedPath;
    // The new file keeps the old one's mode (a private store stays private); one that nobody may write was
    // locked by its owner and is left as it is, even by a process that could write it anyway.
    struct stat old {};
    const bool replaces = keeps && ::stat(path.c_str(), &old) == 0;
    if (replaces && S_ISREG(old.st_mode) &&
        ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0))
        throw Error(Error::Code::fileWriteFailed, requestedPath, EACCES);
    std::string folder = parentFolder(path);
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    TemporaryFile temporary;
    std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    temporary.fd = ::mkostemp(buffer.data(), O_CLOEXEC | O_NOFOLLOW);
    if (temporary.fd < 0) throwFileError(Error::Code::fileWriteFailed, path, errno);
    temporary.path = buffer.data();
    // mkstemp made the file for its owner alone.
    if (replaces) {
        if (access == Access::asUsual) ::fchmod(temporary.fd, old.st_mode & 07777);
        // Only the super-user may give the file back to its owner; anyone else writes their own files.
        if (::geteuid() == 0) static_cast<void>(::fchown(temporary.fd, old.st_uid, old.st_gid) == 0);
    } else if (access == Access::asUsual) {
        ::fchmod(temporary.fd, newFileMode());
    }

    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t count = ::write(temporary.fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFileError(Error::Code::fileWriteFailed, path, errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (options.durable && ::fsync(temporary.fd) != 0)
        throwFileError(Error::Code::fileWriteFailed, path, errno);
    int closeResult = ::close(temporary.fd);
    temporary.fd = -1;
    if (closeResult != 0) throwFileError(Error::Code::fileWriteFailed, path, errno);
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
        int savedErrno = errno;
        throw Error(Error::Code::fileWriteFailed, path, savedErrno == ENOENT ? EIO : savedErrno);
    }
    temporary.committed = true;
    if (!options.durable) return;
    // The rename itself is durable only once the folder is flushed too.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

void FileManager::writeAtomically(const std::string& path, const Data& data, Keeping keeping) {
    writeAtomically(path, data, WriteOptions{.keeping = keeping});
}

void FileManager::writeAtomically(const std::string& path, std::string_view text, Keeping keeping) {
    writeAtomically(path, Data(text.begin(), text.end()), WriteOptions{.keeping = keeping});
}

void FileManager::writeAtomically(const std::string& path, std::string_view text,
                                  const WriteOptions& options) {
    writeAtomically(path, Data(text.begin(), text.end()), options);
}

} // namespace foundation
