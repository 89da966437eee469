#pragma once

#include <ledgerine/keywords/KeywordItem.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace foundation {
class URL;
}

namespace ledgerine {

// The keyword text file ("txt"), the form in which keywords are imported and exported.
//
// The file is UTF-8 text, one keyword a line:
//
//     Places
//     	#Europe
//     		=Old World
//     		France
//     			=République française
//     People
//     	@Ada Lovelace
//     	#@Family
//
// - Lines end with LF; the writer writes LF and no byte order mark (unless the first name starts with
//   one, which the reader would take for the file's), the reader also takes CRLF and one leading byte
//   order mark. Empty lines, and lines of only tabs and spaces, are skipped.
// - The leading tabs of a line give its depth. The first keyword has none, and each keyword is at most
//   one tab deeper than the keyword line before it: it is a child of the last keyword one tab less deep.
// - After the tabs a keyword line may start with "#" (a header keyword) and then "@" (a person keyword),
//   in that order; the rest of the line is the name.
// - A line "=" followed by a synonym, one tab deeper than its keyword, gives the keyword a synonym.
//   A keyword's synonyms follow its own line directly, before its children.
// - In names and synonyms a backslash starts an escape: "\\" a backslash, "\t" a tab, "\n" a line feed,
//   "\r" a carriage return, "\0" a NUL, "\#" "\@" "\=" those characters (needed only at the start of a
//   name), and "\e" nothing (an empty name, or one of spaces only, is written after "\e", as a blank
//   line would be skipped). Every other character stands for itself, spaces at the ends included, so
//   any name reads back as it was.
//
// A file comes from outside. It is read whole or not at all: bytes that are not UTF-8, a NUL byte, a
// lone carriage return, a line deeper than the rule allows or than KeywordItem::maximumDepth, a synonym
// that follows no keyword, an unknown escape, or a file over maximumBytes fail the read with
// foundation::Error (corruptData, or fileTooLarge) that names the line. What ThesaurusWriter writes
// reads back as the same tree.
class ThesaurusReader {
public:
    static constexpr std::size_t maximumBytes = 16 * 1024 * 1024;

    // The top-level keywords of the file, each with its tree. They are built whole and post nothing, so
    // the reader may run on any thread and hand them to the main thread afterwards.
    std::vector<foundation::Ref<KeywordItem>> read(const foundation::URL& url) const;
    std::vector<foundation::Ref<KeywordItem>> read(std::string_view bytes) const;
};

} // namespace ledgerine
