/*
 * Answers ATK's calls about text and its editing from the node's text, a UTF-8 string whose caret
 * and selection are byte offsets. ATK counts in characters, so offsets are converted on the way in
 * and on the way out. The text is fetched anew for a call through textOf; pieceAt finds where a
 * word or line begins and ends, and getText cuts it out. Changes go to the node as setCaret,
 * setSelection or replaceText. The two init functions fill the tables for the types whose
 * interface bits ask for them.
 */
#include "AccessibleTextInterface.h"

#include "AccessibleNode.h"
#include "AccessibleObject.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace screen {

namespace accessible_text {

// Goes through accessibleNodeOf, so a foreign or a detached object gives null here.
AccessibleNode* nodeOf(gpointer object) {
    return object ? accessibleNodeOf(ATK_OBJECT(object)) : nullptr;
}

// AtkText

std::optional<AccessibleText> textOf(gpointer object) {
    auto* node = nodeOf(object);
    return node ? node->text() : std::nullopt;
}

// The caller frees the result, which is a new string even when empty. A negative end means the end
// of the text. In "héllo", characters 1 to 3 are bytes 1 to 4, since the é takes two bytes, and
// the result is "él".
gchar* getText(AtkText* object, gint start, gint end) {
    auto text = textOf(object);
    if (!text) return g_strdup("");
    const auto& string = text->text;
    const auto count = accessibleCharacterCount(string);
    // The start is limited to the length first because it is the lower bound of the clamp below,
    // which must not be above the upper one. An end before the start thus gives an empty string.
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, start)), count);
    const std::size_t to =
        end < 0 ? count : std::clamp<std::size_t>(static_cast<std::size_t>(end), from, count);
    const auto first = accessibleByteOffset(string, from);
    const auto last = accessibleByteOffset(string, to);
    return g_strndup(string.data() + first, last - first);
}

gint getCharacterCount(AtkText* object) {
    auto text = textOf(object);
    return text ? static_cast<gint>(accessibleCharacterCount(text->text)) : 0;
}

// The node holds the caret in bytes: after the é of "héllo" it is at byte 3, which is character 2.
gint getCaretOffset(AtkText* object) {
    auto text = textOf(object);
    return text ? static_cast<gint>(accessibleCharacterOffset(text->text, text->caret)) : 0;
}

gboolean setCaretOffset(AtkText* object, gint offset) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || offset < 0) return FALSE;
    return node->setCaret(accessibleByteOffset(text->text, static_cast<std::size_t>(offset)));
}

gunichar getCharacterAtOffset(AtkText* object, gint offset) {
    auto text = textOf(object);
    if (!text || offset < 0) return 0;
    const auto byte = accessibleByteOffset(text->text, static_cast<std::size_t>(offset));
    // The place after the last character is a valid one for the caret but holds no character, so
    // the answer is 0.
    if (byte >= text->text.size()) return 0;
    return g_utf8_get_char(text->text.data() + byte);
}

// The apostrophe keeps a word such as "don't" in one piece.
bool isWordCharacter(gunichar character) {
    return g_unichar_isalnum(character) || character == '\'' || character == '_';
}

// The span of characters around the offset that the granularity makes one piece of: a character, a
// word (with the spaces after it), a line or sentence (the text between line breaks, with its break).
std::pair<std::size_t, std::size_t> pieceAt(const std::string& string, std::size_t offset,
                                            AtkTextGranularity granularity) {
    // Decoded into an array so that an offset in characters is an index, and the loops can step
    // backwards. The string has to be valid UTF-8, because the GLib functions used here do not
    // check it.
    std::vector<gunichar> characters;
    for (const char* at = string.c_str(); *at; at = g_utf8_next_char(at))
        characters.push_back(g_utf8_get_char(at));
    const std::size_t count = characters.size();
    offset = std::min(offset, count);
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        // At the end of the text both numbers are the count, which makes an empty piece.
        return {offset, std::min(offset + 1, count)};
    case ATK_TEXT_GRANULARITY_WORD: {
        // In "one two", offset 1 goes back to 0, then on past the word to 3 and past the space to
        // 4, giving 0 to 4. Offset 3, the space, gives the same, since the character before it
        // belongs to the word.
        std::size_t start = offset;
        while (start > 0 && isWordCharacter(characters[start - 1]))
            --start;
        // Reached when the character before the offset is not part of a word either, such as at
        // the second of two spaces. In "a  b", offset 2 goes back over the space to 1 and over the
        // word to 0, and the piece is 0 to 3.
        if (start == offset && start < count && !isWordCharacter(characters[start])) {
            // Between words: the word before, with these spaces.
            while (start > 0 && !isWordCharacter(characters[start - 1]))
                --start;
            while (start > 0 && isWordCharacter(characters[start - 1]))
                --start;
        }
        std::size_t end = std::max(start, offset);
        while (end < count && isWordCharacter(characters[end]))
            ++end;
        // With what follows the word taken in, the next piece begins just where this one ends.
        // getTextAfterOffset counts on that.
        while (end < count && !isWordCharacter(characters[end]))
            ++end;
        return {start, end};
    }
    case ATK_TEXT_GRANULARITY_SENTENCE:
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH: {
        // In "ab\ncd", offset 2 is the break itself and belongs to the line it ends, so the piece
        // is 0 to 3. Offset 3 starts the next line, and its piece is 3 to 5.
        std::size_t start = offset;
        while (start > 0 && characters[start - 1] != '\n')
            --start;
        std::size_t end = offset;
        while (end < count && characters[end] != '\n')
            ++end;
        // The last line may have no break to take in.
        if (end < count) ++end;
        return {start, end};
    }
    }
    return {offset, offset};
}

gchar* getStringAtOffset(AtkText* object, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
    *start = *end = 0;
    // Start and end were set to 0 above, so they are valid on the early return too.
    auto text = textOf(object);
    if (!text || offset < 0) return g_strdup("");
    auto [from, to] = pieceAt(text->text, static_cast<std::size_t>(offset), granularity);
    *start = static_cast<gint>(from);
    *end = static_cast<gint>(to);
    return getText(object, *start, *end);
}

// Turns the boundaries of ATK's older functions into granularities. The start and end forms of a
// boundary give the same piece.
AtkTextGranularity granularityOf(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        return ATK_TEXT_GRANULARITY_WORD;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        return ATK_TEXT_GRANULARITY_SENTENCE;
    case ATK_TEXT_BOUNDARY_LINE_START:
    case ATK_TEXT_BOUNDARY_LINE_END:
        return ATK_TEXT_GRANULARITY_LINE;
    }
    return ATK_TEXT_GRANULARITY_CHAR;
}

gchar* getTextAtOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return getStringAtOffset(object, offset, granularityOf(boundary), start, end);
}

gchar* getTextBeforeOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    *start = *end = 0;
    auto text = textOf(object);
    if (!text || offset <= 0) return g_strdup("");
    // Finds the piece at the offset, then the one that holds the character just before it. In "one
    // two", offset 5 lies in 4 to 7, so character 3 is asked for and the answer is "one ". A piece
    // that begins at 0 has none before it.
    auto [from, to] = pieceAt(text->text, static_cast<std::size_t>(offset), granularityOf(boundary));
    if (from == 0) return g_strdup("");
    return getStringAtOffset(object, static_cast<gint>(from - 1), granularityOf(boundary), start, end);
}

gchar* getTextAfterOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    *start = *end = 0;
    auto text = textOf(object);
    if (!text || offset < 0) return g_strdup("");
    // The next piece starts at the end of this one: in "one two", offset 1 lies in 0 to 4, and
    // offset 4 gives "two". After the last piece the result is empty, with start and end both at
    // its end.
    auto [from, to] = pieceAt(text->text, static_cast<std::size_t>(offset), granularityOf(boundary));
    if (to >= accessibleCharacterCount(text->text)) {
        *start = *end = static_cast<gint>(to);
        return g_strdup("");
    }
    return getStringAtOffset(object, static_cast<gint>(to), granularityOf(boundary), start, end);
}

// There is one selection at most, and one without length is just the caret and counts as none.
gint getSelectionCount(AtkText* object) {
    auto text = textOf(object);
    return text && text->selectionEnd > text->selectionStart ? 1 : 0;
}

gchar* getSelection(AtkText* object, gint index, gint* start, gint* end) {
    *start = *end = 0;
    auto text = textOf(object);
    if (!text || index != 0 || text->selectionEnd <= text->selectionStart) return nullptr;
    *start = static_cast<gint>(accessibleCharacterOffset(text->text, text->selectionStart));
    *end = static_cast<gint>(accessibleCharacterOffset(text->text, text->selectionEnd));
    return getText(object, *start, *end);
}

// The ends may come in either order and are sorted before they reach the node. A negative end
// means the end of the text.
gboolean setSelection(AtkText* object, gint index, gint start, gint end) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || index != 0 || start < 0) return FALSE;
    const auto from = accessibleByteOffset(text->text, static_cast<std::size_t>(start));
    const auto to =
        end < 0 ? text->text.size() : accessibleByteOffset(text->text, static_cast<std::size_t>(end));
    return node->setSelection(std::min(from, to), std::max(from, to));
}

// Since there is room for one selection, adding one sets it in place of the present one.
gboolean addSelection(AtkText* object, gint start, gint end) {
    return setSelection(object, 0, start, end);
}

gboolean removeSelection(AtkText* object, gint index) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || index != 0) return FALSE;
    // Setting the caret where it already stands is how the node is asked to drop the selection.
    return node->setCaret(text->caret);
}

// The text has no runs of its own look: one run of no attributes covers it. A screen reader splits what
// it speaks by runs, and would speak nothing of a text whose run is empty.
AtkAttributeSet* getRunAttributes(AtkText* object, gint, gint* start, gint* end) {
    *start = 0;
    *end = getCharacterCount(object);
    return nullptr;
}

} // namespace accessible_text

void initAccessibleText(AtkTextIface* iface) {
    using namespace accessible_text;
    // The older functions that take a boundary are filled in beside get_string_at_offset, and both
    // kinds find their pieces with pieceAt.
    iface->get_text = getText;
    iface->get_character_count = getCharacterCount;
    iface->get_caret_offset = getCaretOffset;
    iface->set_caret_offset = setCaretOffset;
    iface->get_character_at_offset = getCharacterAtOffset;
    iface->get_string_at_offset = getStringAtOffset;
    iface->get_text_at_offset = getTextAtOffset;
    iface->get_run_attributes = getRunAttributes;
    iface->get_text_before_offset = getTextBeforeOffset;
    iface->get_text_after_offset = getTextAfterOffset;
    iface->get_n_selections = getSelectionCount;
    iface->get_selection = getSelection;
    iface->set_selection = setSelection;
    iface->add_selection = addSelection;
    iface->remove_selection = removeSelection;
}

namespace accessible_text {

// AtkEditableText

void setTextContents(AtkEditableText* object, const gchar* string) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || !string) return;
    node->replaceText(0, text->text.size(), string);
}

void insertText(AtkEditableText* object, const gchar* string, gint length, gint* position) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || !string || !position) return;
    // The length is in bytes, and a negative one means that the string ends at its null.
    std::string inserted =
        length < 0 ? std::string(string) : std::string(string, static_cast<std::size_t>(length));
    // A length may cut a character in two, such as 1 for "é". Nothing is inserted then, and the
    // position stays.
    if (!g_utf8_validate(inserted.data(), static_cast<gssize>(inserted.size()), nullptr)) return;
    const auto at = accessibleByteOffset(text->text, static_cast<std::size_t>(std::max(0, *position)));
    // The position moves just when the node took the change, and by characters: "né" inserted at 2
    // leaves it at 4, though three bytes went in.
    if (node->replaceText(at, at, inserted))
        *position += static_cast<gint>(accessibleCharacterCount(inserted));
}

void deleteText(AtkEditableText* object, gint start, gint end) {
    auto* node = nodeOf(object);
    auto text = textOf(object);
    if (!node || !text || start < 0) return;
    const auto from = accessibleByteOffset(text->text, static_cast<std::size_t>(start));
    const auto to =
        end < 0 ? text->text.size() : accessibleByteOffset(text->text, static_cast<std::size_t>(end));
    // An empty or reversed range deletes nothing; the ends are not swapped as in setSelection.
    if (to > from) node->replaceText(from, to, "");
}

} // namespace accessible_text

void initAccessibleEditableText(AtkEditableTextIface* iface) {
    using namespace accessible_text;
    iface->set_text_contents = setTextContents;
    iface->insert_text = insertText;
    iface->delete_text = deleteText;
}

} // namespace screen
