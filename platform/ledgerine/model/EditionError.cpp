/*
 * Builds the message of an editing error from a fixed text per code, filled in with the tag and
 * the detail. The constructor composes it once for what(), and keeps the parts so that callers can
 * still read them separately.
 */
#include "EditionError.h"

namespace ledgerine {

namespace {

void replaceMarker(std::string& text, std::string_view marker, const std::string& value) {
    // The search resumes behind the inserted value, so a value containing the marker is not
    // expanded again. Replacing "%tag" at 0 by "a%tag" goes on from 5; starting at 0 again would
    // never end.
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
}

std::string editionMessage(EditionError::Code code, const std::filesystem::path& path, const std::string& tag,
                           const std::string& detail) {
    std::string message = EditionError::text(code);
    replaceMarker(message, "%tag", tag);
    replaceMarker(message, "%detail", detail);
    // For tagNotWritable with the tag "Title" and the path "a.jpg" this gives "a.jpg: Title cannot
    // be written".
    return path.empty() ? message : path.string() + ": " + message;
}

} // namespace

// The base class is initialised before the members, so the message is composed while path, tag and
// detail still hold their values; the moves come after.
EditionError::EditionError(Code code, std::filesystem::path path, std::string tag, std::string detail)
    : std::runtime_error(editionMessage(code, path, tag, detail)), m_code(code), m_path(std::move(path)),
      m_tag(std::move(tag)), m_detail(std::move(detail)) {}

std::string EditionError::text(Code code) {
    switch (code) {
    case Code::readOnlyFileLeft:
        return "the file is read-only and is left as it is";
    case Code::readOnlyFileNotWritten:
        return "the file is read-only and was not written";
    case Code::tagNotWritable:
        return "%tag cannot be written";
    case Code::valueRefused:
        return "%tag: %detail";
    case Code::entryNotWritable:
        return "%tag cannot be written; its entry is skipped";
    case Code::entryInvalid:
        return "%tag: %detail; its entry is skipped";
    // The message is the detail alone, so an empty detail leaves no words; editFailedUnexplained
    // has a text of its own for that case.
    case Code::editFailed:
        return "%detail";
    case Code::editFailedUnexplained:
        return "the edit failed";
    case Code::writeNotChecked:
        return "the write could not be checked (%detail)";
    case Code::valuesNotWritten:
        return "%tag not written (%detail)";
    case Code::valuesNotHeld:
        return "%tag not written: this file cannot hold %detail";
    case Code::valueConverted:
        return "%tag was stored as \"%detail\", not as given";
    case Code::valueWrittenAsItIs:
        return "%tag: %detail";
    case Code::diskFull:
        return "not written: No space left on device for the file's new copy; free some space and apply "
               "the edit again (%detail)";
    case Code::fileGone:
        return "the file no longer exists; its edits are dropped";
    case Code::engineFailed:
        return "%detail";
    case Code::unreadableFile:
        return "%detail";
    case Code::unknownSidecarType:
        return "Unknown sidecar type: %detail";
    case Code::taskFailed:
        return "The task failed";
    }
    // Reached only by a value that matches none of the cases, such as one cast from an integer.
    return "The edit failed";
}

} // namespace ledgerine
