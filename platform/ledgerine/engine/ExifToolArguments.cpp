/*
 * Sorts arguments by how they can travel in the engine's line-based stream, and writes the line
 * for those that can. line() acts on what encoding() decides, so its escaping relies on the cases
 * already ruled out there. isPlainName is a separate check for names that shares the character
 * test.
 */
#include "ExifToolArguments.h"

namespace ledgerine::ExifToolArguments {

namespace {

bool isPerlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the engine's option clean-up ("-TAG = value" becomes "-TAG=value") would change the argument.
bool optionCleanupChanges(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    size_t index = 1;
    while (index < argument.size() &&
           (isWordCharacter(argument[index]) || argument[index] == '-' || argument[index] == ':'))
        ++index;
    if (index == 1) return false;
    if (index < argument.size() && argument[index] == '#') ++index;
    // For "-Title = x" the scan stops at the space, passes it and finds '=', so the argument would
    // change; "-Title=x" has no space on either side and would not.
    const size_t spaceStart = index;
    while (index < argument.size() && isPerlSpace(argument[index]))
        ++index;
    const bool spacesBefore = index > spaceStart;
    if (index < argument.size() &&
        (argument[index] == '-' || argument[index] == '+' || argument[index] == '<'))
        ++index;
    if (index >= argument.size() || argument[index] != '=') return false;
    ++index;
    // After '=' only a space counts, while before it any white space does.
    return spacesBefore || (index < argument.size() && argument[index] == ' ');
}

} // namespace

Encoding encoding(std::string_view argument) {
    if (argument.find('\0') != std::string_view::npos) return Encoding::impossible;
    // An empty argument is not plain either and travels as a bare "#[CSTR]" line. A '\r' matters
    // only at the end, where it would go with the line break.
    const bool plain = !argument.empty() && !isPerlSpace(argument.front()) && argument.front() != '#' &&
                       argument.find('\n') == std::string_view::npos && argument.back() != '\r' &&
                       !optionCleanupChanges(argument);
    if (plain) return Encoding::plain;
    // Reached only when the argument needs a C string: "$5" travels plain, but " $5" cannot
    // travel.
    if (argument.find_first_of("$@") != std::string_view::npos) return Encoding::impossible;
    return Encoding::cString;
}

std::optional<std::string> line(std::string_view argument) {
    switch (encoding(argument)) {
    case Encoding::plain:
        return std::string(argument) + "\n";
    case Encoding::cString: {
        std::string text = "#[CSTR]";
        for (char c : argument) {
            switch (c) {
            // Doubled so that the engine does not take a backslash in the argument for the start
            // of an escape.
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            default:
                text += c;
            }
        }
        text += "\n";
        return text;
    }
    case Encoding::impossible:
        break;
    }
    return std::nullopt;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '-') return false;
    for (char c : name) {
        if (!isWordCharacter(c) && c != '-') return false;
    }
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "ALL" is refused like "all", but "AllDates" passes.
    return lower != "all";
}

} // namespace ledgerine::ExifToolArguments
