#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ledgerine {

// The one error of the editing model and of the tasks that run it: what was refused or failed (a code with
// a fixed text), for which file and tag, and the detail that only the failure knows (the pattern's fault,
// the engine's words). Edits report it through EditionReport; tasks keep its text as one of their errors.
// The engine's own failures stay EngineError and keep their text.
class EditionError : public std::runtime_error {
public:
    enum class Code {
        readOnlyFileLeft,       // an edit of a file nobody may write
        readOnlyFileNotWritten, // a write of such a file
        tagNotWritable,         // a tag that no edit may write
        valueRefused,           // a value the tag cannot take; the detail says why
        entryNotWritable,       // a preset entry whose tag no edit may write
        entryInvalid,           // a preset entry that cannot apply at all; the detail says why
        editFailed,             // an edit that ended on an exception; the detail is its text
        editFailedUnexplained,  // one that ended on something else
        writeNotChecked,        // the file could not be read back after a write
        valuesNotWritten,       // values the file does not hold after the write; the tag names them
        valuesNotHeld,          // the same, when the engine gave no reason: the file cannot hold their kind
        valueConverted,         // a value the engine stored in another form; the detail is that form
        valueWrittenAsItIs, // a value written although it breaks a rule that allows it; the detail says which
        fileGone,           // a file that no longer exists, whose edits are dropped
        diskFull,           // a write the disk had no room for; the detail is the engine's words
        engineFailed,       // the engine's error, whose text already names the file
        unreadableFile,     // what the engine found wrong with a file as it read it
        unknownSidecarType,
        taskFailed, // a task that ended on an exception without a text
    };

    EditionError(Code code, std::filesystem::path path = {}, std::string tag = {}, std::string detail = {});

    Code code() const { return m_code; }
    const std::filesystem::path& path() const { return m_path; }
    const std::string& tag() const { return m_tag; }
    const std::string& detail() const { return m_detail; }

    // The code's text, in which "%tag" and "%detail" stand for the context; the path, when there is
    // one, goes before it.
    static std::string text(Code code);

private:
    Code m_code;
    std::filesystem::path m_path;
    std::string m_tag;
    std::string m_detail;
};

} // namespace ledgerine
