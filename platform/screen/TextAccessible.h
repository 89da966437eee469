#pragma once

#include "ViewAccessible.h"

namespace screen {

// Text: a label reads as its text; an editable field (search and token fields too) is an entry named by
// the label beside it, and a text view a text of many lines, both with the text interface (text, caret,
// selection) and editing, which goes in as typing does: the field takes the focus, the span is selected
// and the new text typed over it. A date picker reads as the date it shows.
class TextAccessible : public ViewAccessible {
public:
    TextAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);

    unsigned interfaces() const override;
    AtkRole role() const override;
    void addStates(AccessibleStates& states) const override;
    std::optional<AccessibleText> text() const override;
    bool setCaret(std::size_t offset) override;
    bool setSelection(std::size_t start, std::size_t end) override;
    bool replaceText(std::size_t start, std::size_t end, const std::string& text) override;
    bool isInteractive() const override;

protected:
    std::string ownName() const override;
    std::string fallbackName() const override;
    bool takesLabelBeside() const override;

private:
    bool isEditable() const;
    // The text view that takes typing for it, once it has the focus; null when it cannot have it.
    Ref<appkit::TextView> editor(bool focus) const;
};

} // namespace screen
