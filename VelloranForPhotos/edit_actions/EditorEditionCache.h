#pragma once

#include <VelloranForPhotos/editors/FlatActionEdition.h>

#include <ledgerine/tables/ValueSet.h>

#include <optional>
#include <string>

namespace velloran {

// The state of one run of the edit-values sheet: the value set it was opened with, that set narrowed to
// one kind of tag, and the action chosen so far; with the questions and the edits of the sheet's value
// actions. Every edit is queued as one edition task that holds its own copy of the value set, so the
// cache writes nothing itself and a task outlives it.
class EditorEditionCache {
public:
    enum class Step { tagSelection, tagEdition, rawEdition, actionSelection, actionEdition };

    EditorEditionCache() = default;
    // The set is filtered at once when all its tags take the same editor.
    explicit EditorEditionCache(std::optional<ledgerine::ValueSet> valueSet);

    std::optional<ledgerine::ValueSet> originalValueSet;
    std::optional<ledgerine::ValueSet> filteredValueSet;
    FlatActionEdition flatEdition{FlatActionEdition::presetEdition(FlatPresetEdition::keepCurrentValue)};

    // The filtered set, else the original; none when neither is there.
    const ledgerine::ValueSet* currentValueSet() const;

    // The original set's tags take more than one editor class, so one kind must be picked first.
    bool shouldFilterTags() const;
    Step initialEditionStep() const;

    bool canRestoreValues() const { return isCurrentSetEditable(); }
    bool canClearValues() const { return isCurrentSetEditable(); }
    bool canForceChanges() const { return isCurrentSetEditable(); }
    bool canPasteValues() const { return isCurrentSetEditable(); }
    bool canCopyValues() const;
    bool canCutValues() const;

    // Each answers whether it queued its edit (copy: whether it filled the pasteboard).
    bool restoreValues();
    bool clearValues();
    bool forceChanges();
    bool copyValues() const;
    bool cutValues();
    // Pastes only a value: a pasteboard that holds none, or holds the text of copied tags rather than a
    // value, pastes nothing.
    bool pasteValues();
    // Converted to each tag's stored form; a tag that cannot take it is left as it is.
    void setStringValue(const std::optional<std::string>& value);
    // Unconverted, into every tag. None writes nothing.
    void setRawValue(const std::optional<std::string>& value);

private:
    bool isCurrentSetEditable() const;
};

} // namespace velloran
