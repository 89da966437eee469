/*
 * Tells which value actions a value set allows and turns the edits into tasks for the shared
 * TaskManager. Questions and edits both start from currentValueSet(), so they concern the narrowed
 * set once there is one and the original until then. What an edit needs from the set is copied
 * while it is being queued, so later changes to the cache do not alter it. Copying is the
 * exception: it fills the pasteboard at once and queues nothing.
 */
#include <VelloranForPhotos/edit_actions/EditorEditionCache.h>

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/model/TagEditValue.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/TaskManager.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <tagwright/TagItem.h>

#include <utility>
#include <vector>

namespace velloran {

namespace {

// What a queued edit keeps of the set: its own copy, taken when the edit is asked for.
struct CapturedSet {
    // These are plain pointers: the copy covers the list, not the tag items, which must still
    // exist when the task runs.
    std::vector<const tagwright::TagItem*> tagItems;
    ledgerine::TagEditors editors;

    std::vector<tagwright::TagName> tagNames() const {
        std::vector<tagwright::TagName> names;
        for (const auto* item : tagItems)
            names.push_back(item->name());
        return names;
    }
};

CapturedSet capture(const ledgerine::ValueSet& set) {
    return {set.tagItems, ledgerine::tagEditors(set)};
}

void queue(std::function<void()> edition) {
    ledgerine::TaskManager::shared().add(
        foundation::make<ledgerine::EditionTask>(std::nullopt, std::move(edition)));
}

// Pairs each tag name with the same marker and writes them in one setValues() call, so two tags
// give two pairs with equal values. capture() runs here, while queueing, and not when the task
// does.
void queueMarker(const ledgerine::ValueSet& set, const ledgerine::TagEditValue& marker) {
    queue([captured = capture(set), marker] {
        std::vector<std::pair<tagwright::TagName, std::optional<ledgerine::TagEditValue>>> values;
        for (const auto& name : captured.tagNames())
            values.emplace_back(name, marker);
        ledgerine::setValues(captured.editors, values);
    });
}

} // namespace

EditorEditionCache::EditorEditionCache(std::optional<ledgerine::ValueSet> valueSet)
    : originalValueSet(std::move(valueSet)) {
    // shouldFilterTags() is also false for a set without tags, so such a set counts as filtered
    // from the start.
    if (originalValueSet && !shouldFilterTags()) filteredValueSet = originalValueSet;
}

const ledgerine::ValueSet* EditorEditionCache::currentValueSet() const {
    if (filteredValueSet) return &*filteredValueSet;
    if (originalValueSet) return &*originalValueSet;
    return nullptr;
}

// Compares each tag's editor class with the first tag's and stops at the first difference: classes
// A, A, B give true at the third tag, and a single tag gives false. The empty test has to come
// before front().
bool EditorEditionCache::shouldFilterTags() const {
    if (!originalValueSet || originalValueSet->tagItems.empty()) return false;
    const auto& items = originalValueSet->tagItems;
    const EditorClass& first = EditorClasses::editionViewControllerType(*items.front());
    for (const auto* item : items)
        if (EditorClasses::editionViewControllerType(*item) != first) return true;
    return false;
}

// Asks about the original set, so the answer is still tagSelection after filteredValueSet has been
// narrowed.
EditorEditionCache::Step EditorEditionCache::initialEditionStep() const {
    return shouldFilterTags() ? Step::tagSelection : Step::tagEdition;
}

bool EditorEditionCache::isCurrentSetEditable() const {
    const auto* set = currentValueSet();
    return set && set->isEditable;
}

bool EditorEditionCache::canCopyValues() const {
    const auto* set = currentValueSet();
    return set && set->value.isOne();
}

bool EditorEditionCache::canCutValues() const {
    return canCopyValues() && isCurrentSetEditable();
}

bool EditorEditionCache::restoreValues() {
    if (!canRestoreValues()) return false;
    queueMarker(*currentValueSet(), ledgerine::TagValueRestore{});
    return true;
}

bool EditorEditionCache::clearValues() {
    if (!canClearValues()) return false;
    queueMarker(*currentValueSet(), ledgerine::TagValueClear{});
    return true;
}

bool EditorEditionCache::forceChanges() {
    if (!canForceChanges()) return false;
    queue([captured = capture(*currentValueSet())] {
        ledgerine::forceValues(captured.editors, captured.tagNames());
    });
    return true;
}

bool EditorEditionCache::copyValues() const {
    if (!canCopyValues()) return false;
    auto value = currentValueSet()->value.oneValue();
    if (!value) return false;
    ledgerine::TagPasteboard::shared().setString(*value);
    return true;
}

bool EditorEditionCache::cutValues() {
    // The copy runs inside the condition, so the clear is queued only once the value is on the
    // pasteboard. If the copy fails, the tags keep their values.
    if (!canCutValues() || !copyValues()) return false;
    queue([captured = capture(*currentValueSet())] {
        ledgerine::setValue(captured.editors, ledgerine::TagEditValue(ledgerine::TagValueClear{}),
                            captured.tagNames());
    });
    return true;
}

bool EditorEditionCache::pasteValues() {
    // The pasteboard is read now, not in the task, so text copied in between does not change what
    // is pasted.
    auto value = ledgerine::TagPasteboard::shared().string();
    if (!value) return false;
    setStringValue(value);
    return true;
}

void EditorEditionCache::setStringValue(const std::optional<std::string>& value) {
    const auto* set = currentValueSet();
    if (!set) return;
    queue([captured = capture(*set), value] {
        std::optional<ledgerine::TypedValue> untyped;
        if (value) untyped = *value;
        for (const auto* item : captured.tagItems) {
            // Conversion is made per tag, since the same text may be stored differently in each.
            // If one of three tags cannot convert it, the other two are still written.
            auto converted = ledgerine::stringValueFromTypedValue(*item, untyped);
            if (!converted) continue;
            ledgerine::setValue(captured.editors, ledgerine::TagEditValue(*converted), item->name());
        }
    });
}

void EditorEditionCache::setRawValue(const std::optional<std::string>& value) {
    const auto* set = currentValueSet();
    if (!set || !value) return;
    queue([captured = capture(*set), value] {
        for (const auto* item : captured.tagItems)
            ledgerine::setValue(captured.editors, ledgerine::TagEditValue(*value), item->name());
    });
}

} // namespace velloran
