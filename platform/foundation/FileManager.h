#pragma once

#include <foundation/Data.h>

#include <cstddef>
#include <string>
#include <vector>

namespace foundation {

// File operations on paths. Each failing operation throws foundation::Error with the path as context.
//
// writeAtomically() is the only way the framework replaces a file: the bytes go to a temporary file in the
// same folder, are flushed to the disk, and the temporary file is renamed over the target, so that a reader
// sees the old file or the new one, never half of one; on failure the temporary file is removed and the
// old file is left as it was. The temporary file is made exclusively under a name of its own, so that
// nothing planted beside the target is written through. Unless told to keep nothing, a symbolic link is
// written through to its target, the new file keeps the old one's mode (a new one gets the umask's), and
// a file that nobody may write is refused. Told to keep nothing, the new file gets the umask's mode.
// A private file is readable by its owner only, whatever the umask and the old file's mode.
class FileManager {
public:
    static constexpr std::size_t defaultReadLimit = 64 * 1024 * 1024;

    static bool fileExists(const std::string& path);
    static bool fileExists(const std::string& path, bool& isDirectory);
    // Creates the folder and, with intermediates, its missing parents; an existing folder is fine.
    static void createDirectory(const std::string& path, bool withIntermediateDirectories = true);
    // Removes a file or a whole folder; a missing item throws fileNotFound.
    static void removeItem(const std::string& path);
    static void moveItem(const std::string& from, const std::string& to);
    // Sets a file (or folder) whose content cannot be used aside as "<path>.bad", or "<path>.bad.1",
    // ".bad.2" and so on when that name is taken, so that an earlier backup is never replaced, however
    // many there are. Returns the name it now has.
    static std::string moveAside(const std::string& path);
    static void copyItem(const std::string& from, const std::string& to);
    // Names in the folder, sorted, without "." and "..".
    static std::vector<std::string> contentsOfDirectory(const std::string& path);

    // Reads a whole regular file; a file larger than maxSize throws fileTooLarge without reading it. Anything
    // else at the path (a folder, a FIFO, a device) throws fileReadFailed without blocking.
    static Data contents(const std::string& path, std::size_t maxSize = defaultReadLimit);
    // What a write keeps of the file it replaces. A store of the user's keeps the file's mode and links;
    // an export that must replace whatever stands at its name (a link included) keeps nothing.
    enum class Keeping { modeAndLinks, nothing };
    // Who may read what is written: as the umask (or the old file) says, or its owner alone, for a file
    // that holds what a person typed.
    enum class Access { asUsual, ownerOnly };
    struct WriteOptions {
        Keeping keeping{Keeping::modeAndLinks};
        Access access{Access::asUsual};
        // Whether the write waits until the disk holds it; a file that is read only while the program runs
        // (a dump of its state, written at every change) need not.
        bool durable{true};
    };

    static void writeAtomically(const std::string& path, const Data& data, const WriteOptions& options);
    static void writeAtomically(const std::string& path, const Data& data,
                                Keeping keeping = Keeping::modeAndLinks);
    static void writeAtomically(const std::string& path, std::string_view text,
                                Keeping keeping = Keeping::modeAndLinks);
    static void writeAtomically(const std::string& path, std::string_view text, const WriteOptions& options);
};

} // namespace foundation
