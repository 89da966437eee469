/*
 * Edits a tag's keyword list as escaped, comma-joined text in a token field, next to an outline of
 * the shared keyword tree whose selected rows can be appended to that text. A load resets the
 * editor, stores the tag, then turns the stored string into a list through that tag's converter;
 * reading the edited value splits the field and converts back, so both directions depend on the
 * stored tag. The add button follows the outline's enabled state and selection. Notes from the
 * keyword manager and its items update the outline while observations run. The editor class at the
 * end builds word-list content for tag and preset rows.
 */
#include <VelloranForPhotos/editors/keywords/KeywordEditionViewController.h>

#include "../EditorClass_p.h"

#include <VelloranForPhotos/editors/keywords/KeywordEditionKeywordTableCellView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/keywords/KeywordManager.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagwrightExtensions.h>
#include <ledgerine/values/ValueConverters.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/OutlineView.h>
#include <appkit/StackView.h>
#include <appkit/TableColumn.h>
#include <appkit/TokenField.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>
#include <foundation/Joined.h>

#include <variant>

#include <VelloranForPhotos/editors/TagItemDisplay.h>
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <tagwright/TagItem.h>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::KeywordItem;
using ledgerine::KeywordManager;
using ledgerine::ListValueConverter;

// Null for anything that is no keyword, including the null item that stands for the outline's
// root.
Ref<KeywordItem> keywordOf(const appkit::OutlineItem& item) {
    return foundation::dynamicCast<KeywordItem>(item);
}

// The root and any item that is no keyword get the manager's top-level list. The result is a
// reference, so callers read it at once and do not keep it across a change to the tree.
const std::vector<Ref<KeywordItem>>& childrenOf(const appkit::OutlineItem& item) {
    if (auto keyword = keywordOf(item)) return keyword->children();
    return KeywordManager::shared()->items();
}

} // namespace

KeywordEditionViewController::KeywordEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void KeywordEditionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = KeywordEditionViewController;
    table.add("layoutStackView", &Self::m_layoutStackView);
    table.add("valueTokenField", &Self::m_valueTokenField);
    table.add("keywordsOutlineView", &Self::m_keywordsOutlineView);
    table.add("keywordsAddButton", &Self::m_keywordsAddButton);
}

void KeywordEditionViewController::registerActions(foundation::ActionTable& table) {
    using Self = KeywordEditionViewController;
    // The condition is registered with the action, and addKeyword tests it once more for direct
    // calls.
    table.add("addKeyword:", &Self::addKeyword, &Self::canAddKeywords);
}

void KeywordEditionViewController::setupComponents() {
    m_valueTokenField->setPlaceholderString(localized("EditionViewEnterValueHereTitle"));
    m_valueTokenField->setDelegate(selfRef());
    // A keyword of its own may hold a comma: the field keeps it escaped, and draws it as one token.
    m_valueTokenField->setEscapesTokenizingCharacter(true);
    m_keywordsOutlineView->reloadData();
    updateAddButton();
}

void KeywordEditionViewController::resetComponents() {
    // Only a plain pointer is held, with no ownership, so the tag must stay alive until the next
    // load or reset replaces it.
    m_tagItem = nullptr;
    m_valueTokenField->setStringValue("");
    setEditable(true);
    quillet::selectOnlyRows(*m_keywordsOutlineView, {});
    // Asked again once the selection is cleared: setEditable updated the button while the old
    // selection could still stand.
    updateAddButton();
}

void KeywordEditionViewController::focusComponents() {
    // Tested before view() is used, so a request for focus that comes before the view is loaded
    // does nothing.
    if (!isViewLoaded() || !m_valueTokenField) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_valueTokenField.ifConnected());
}

void KeywordEditionViewController::setEditable(bool editable) {
    m_valueTokenField->setEnabled(editable);
    m_keywordsOutlineView->setEnabled(editable);
    // The button is not simply set to the flag, because it also needs a selected row.
    updateAddButton();
}

void KeywordEditionViewController::updateAddButton() {
    if (const auto& button = m_keywordsAddButton.ifConnected()) button->setEnabled(canAddKeywords());
}

// The list {"red, dark", "sky"} becomes "red\, dark,sky", which splits back into the same two
// keywords. An empty list gives an empty text.
std::string KeywordEditionViewController::fieldText(const std::vector<std::string>& keywords) {
    return foundation::joined(keywords, ",", ListValueConverter::escapedElement);
}

void KeywordEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    // The reset comes first because it clears the tag and the text set below. With a null set the
    // editor stays as the reset left it: empty and enabled.
    resetComponents();
    if (!valueSet) return;
    // Stored before the value is converted, since keywordsFromString gives nothing while there is
    // no tag. Where the set holds several tags, the first one's converter is used.
    m_tagItem = valueSet->tagItems.empty() ? nullptr : valueSet->tagItems.front();
    setEditable(valueSet->isEditable);
    // Without one value to show, the field stays empty from the reset. A value the converter
    // cannot turn into a list also shows as empty.
    if (auto value = valueSet->value.oneValue())
        m_valueTokenField->setStringValue(
            fieldText(keywordsFromString(*value).value_or(std::vector<std::string>())));
}

void KeywordEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    // A null row, or an edition without custom value settings, ends here with no tag stored. Past
    // this point setEditable is not called again, so a preset's value stays enabled as the reset
    // left it.
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    m_valueTokenField->setStringValue(
        fieldText(keywordsFromString(settings->value).value_or(std::vector<std::string>())));
}

std::optional<std::string> KeywordEditionViewController::editedStringValue() const {
    std::vector<std::string> keywords;
    // The split undoes the escaping, and empty parts are dropped: "a,,b" gives the two keywords
    // "a" and "b".
    for (auto& part : ListValueConverter::unescapedParts(m_valueTokenField->stringValue()))
        if (!part.empty()) keywords.push_back(std::move(part));
    // The result always holds a string here: a missing tag, or a converter that gives nothing,
    // comes out as an empty one and not as nullopt.
    if (!m_tagItem) return std::string();
    return stringFromKeywords(keywords).value_or(std::string());
}

std::optional<std::vector<std::string>>
KeywordEditionViewController::keywordsFromString(const std::string& value) const {
    if (!m_tagItem) return std::nullopt;
    auto typed = ledgerine::converter(*m_tagItem)->typedValueFromStringValue(value);
    // A failed conversion and a typed value that is no list of strings both leave this pointer
    // null, and so both end as nullopt.
    auto* list = typed ? std::get_if<std::vector<std::string>>(&*typed) : nullptr;
    if (!list) return std::nullopt;
    // The list belongs to the local typed value, so it can be moved out instead of copied.
    return std::move(*list);
}

std::optional<std::string>
KeywordEditionViewController::stringFromKeywords(const std::vector<std::string>& keywords) const {
    // The tag is dereferenced on the next line, so this test has to stay in front of it.
    if (!m_tagItem) return std::nullopt;
    return ledgerine::converter(*m_tagItem)->stringValueFromTypedValue(ledgerine::TypedValue(keywords));
}

void KeywordEditionViewController::setShouldShrinkContent(bool shrink) {
    m_layoutStackView->setOrientation(shrink ? appkit::LayoutOrientation::vertical
                                             : appkit::LayoutOrientation::horizontal);
}

// MARK: Adding keywords

bool KeywordEditionViewController::canAddKeywords() const {
    const auto& outline = m_keywordsOutlineView.ifConnected();
    // The outline's enabled state stands for the editor's, since setEditable sets both. An outlet
    // that is not connected answers false, so this can be asked before the view is loaded.
    return outline && outline->isEnabled() && !outline->selectedRowIndexes().isEmpty();
}

void KeywordEditionViewController::addKeyword(const Ref<foundation::Object>&) {
    if (!canAddKeywords()) return;
    // Written again in the escaped form first, so that a backslash typed at the end reads the same once a
    // comma follows it, instead of escaping that comma.
    std::string text = fieldText(ListValueConverter::unescapedParts(m_valueTokenField->stringValue()));
    // With "sky" in the field and the keywords "red, dark" and "sea" selected, the text becomes
    // "sky,red\, dark,sea". If the field was empty the text starts with a comma, and
    // editedStringValue drops the empty part before it. Selected keywords are not compared with
    // the tokens already there, so one can appear twice in the field.
    for (auto row : m_keywordsOutlineView->selectedRowIndexes())
        if (auto keyword = keywordOf(m_keywordsOutlineView->itemAtRow(static_cast<int>(row))))
            text += "," + ListValueConverter::escapedElement(keyword->name());
    m_valueTokenField->setStringValue(text);
    // The edit is reported here explicitly, just as controlTextDidChange reports typing.
    userDidEditValue();
}

void KeywordEditionViewController::controlTextDidChange(appkit::TextField&) {
    userDidEditValue();
}

// MARK: Observations

const Ref<quillet::NoteSubscriber>& KeywordEditionViewController::keywordManagerDidChangeItemsSubscriber() {
    if (!m_keywordManagerDidChangeItemsSubscriber) {
        m_keywordManagerDidChangeItemsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_keywordManagerDidChangeItemsSubscriber->setName(KeywordManager::didChangeItemsNotification);
        // Limited to the shared manager as sender. The two subscribers below set no object,
        // because their notes come from whichever keyword changed.
        m_keywordManagerDidChangeItemsSubscriber->setObject(KeywordManager::shared());
    }
    return m_keywordManagerDidChangeItemsSubscriber;
}

const Ref<quillet::NoteSubscriber>& KeywordEditionViewController::keywordItemDidChangeChildrenSubscriber() {
    if (!m_keywordItemDidChangeChildrenSubscriber) {
        m_keywordItemDidChangeChildrenSubscriber = foundation::make<quillet::NoteSubscriber>();
        // The handler finds out which keyword changed from the note's object.
        m_keywordItemDidChangeChildrenSubscriber->setName(KeywordItem::didChangeChildrenNotification);
    }
    return m_keywordItemDidChangeChildrenSubscriber;
}

const Ref<quillet::NoteSubscriber>& KeywordEditionViewController::keywordItemDidChangeInfoSubcriber() {
    if (!m_keywordItemDidChangeInfoSubcriber) {
        m_keywordItemDidChangeInfoSubcriber = foundation::make<quillet::NoteSubscriber>();
        m_keywordItemDidChangeInfoSubcriber->setName(KeywordItem::didChangeInfoNotification);
    }
    return m_keywordItemDidChangeInfoSubcriber;
}

void KeywordEditionViewController::startObservations() {
    using Self = KeywordEditionViewController;
    keywordManagerDidChangeItemsSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.keywordManagerDidChangeItems(note); });
    keywordItemDidChangeChildrenSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.keywordItemDidChangeChildren(note); });
    keywordItemDidChangeInfoSubcriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const foundation::Notification&) {
            // Changed info leaves the shape of the tree alone, so the cells of the first column
            // are reloaded and no rows are inserted or removed. The name cells do not observe
            // their keywords, so without this a renamed keyword would keep its old text.
            if (const auto& outline = self.m_keywordsOutlineView.ifConnected())
                quillet::reloadFirstColumnData(*outline);
        });
}

void KeywordEditionViewController::stopObservations() {
    // Released before its view loaded, the editor never made them.
    if (m_keywordManagerDidChangeItemsSubscriber) m_keywordManagerDidChangeItemsSubscriber->stop();
    if (m_keywordItemDidChangeChildrenSubscriber) m_keywordItemDidChangeChildrenSubscriber->stop();
    if (m_keywordItemDidChangeInfoSubcriber) m_keywordItemDidChangeInfoSubcriber->stop();
}

void KeywordEditionViewController::keywordManagerDidChangeItems(const foundation::Notification& note) {
    const auto& outline = m_keywordsOutlineView.get();
    // Each branch below falls through to endUpdates; an early return in between would leave the
    // update group open. The data source reads the live tree, so the tree must already hold the
    // change when the note arrives.
    outline->beginUpdates();
    const auto edition = KeywordManager::itemEdition(note);
    // A note without edition details is handled like a full reload, as nothing says which rows
    // differ.
    if (!edition || std::holds_alternative<KeywordManager::Reloaded>(*edition)) {
        outline->reloadItem(nullptr, true);
    } else if (const auto* inserted = std::get_if<KeywordManager::Inserted>(&*edition)) {
        // The null parent is the root, so the indexes count within the top-level keywords.
        outline->insertItems(inserted->indexes, nullptr, appkit::TableViewAnimation::fade);
    } else if (const auto* removed = std::get_if<KeywordManager::Removed>(&*edition)) {
        outline->removeItems(removed->indexes, nullptr, appkit::TableViewAnimation::fade);
    }
    outline->endUpdates();
    quillet::asyncNeedsDiplay(*outline);
    // Removed or reloaded rows can take the selection with them, so the button is brought up to
    // date here as well.
    updateAddButton();
}

void KeywordEditionViewController::keywordItemDidChangeChildren(const foundation::Notification& note) {
    const auto& outline = m_keywordsOutlineView.get();
    // The keyword that sent the note is the parent whose child rows change, and the indexes below
    // count within its children.
    auto parent = keywordOf(note.object);
    outline->beginUpdates();
    // The two pointers that follow point into this local, so it has to live until the branches are
    // done.
    const auto edition = KeywordItem::childrenEdition(note);
    const auto* inserted = edition ? std::get_if<KeywordItem::Inserted>(&*edition) : nullptr;
    const auto* removed = edition ? std::get_if<KeywordItem::Removed>(&*edition) : nullptr;
    // Anything other than an insertion or a removal, a note without details included, reloads the
    // parent together with its children.
    if (inserted)
        outline->insertItems(inserted->indexes, parent, appkit::TableViewAnimation::fade);
    else if (removed)
        outline->removeItems(removed->indexes, parent, appkit::TableViewAnimation::fade);
    else
        outline->reloadItem(parent, true);
    outline->endUpdates();
    quillet::asyncNeedsDiplay(*outline);
    updateAddButton();
}

// MARK: Outline

int KeywordEditionViewController::numberOfChildrenOfItem(appkit::OutlineView&,
                                                         const appkit::OutlineItem& item) {
    return static_cast<int>(childrenOf(item).size());
}

appkit::OutlineItem KeywordEditionViewController::child(appkit::OutlineView&, int index,
                                                        const appkit::OutlineItem& ofItem) {
    const auto& list = childrenOf(ofItem);
    // In a list of three, the indexes -1 and 3 both give null. The sign is tested first because a
    // negative index cast to size_t would turn into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

bool KeywordEditionViewController::isItemExpandable(appkit::OutlineView&, const appkit::OutlineItem&) {
    // True for keywords without children too; such a row opens to zero child rows.
    return true;
}

Ref<appkit::View> KeywordEditionViewController::viewFor(appkit::OutlineView&,
                                                        const Ref<appkit::TableColumn>& column,
                                                        const appkit::OutlineItem& item) {
    // Only the name column gets a cell. A null column has no identifier to compare, so it is
    // tested first.
    if (!column || column->identifier() != KeywordEditionKeywordTableCellView::columnIdentifier())
        return nullptr;
    return makeNameTableCellView(keywordOf(item));
}

Ref<appkit::View> KeywordEditionViewController::makeNameTableCellView(const Ref<KeywordItem>& item) {
    auto view =
        m_keywordsOutlineView->makeView(KeywordEditionKeywordTableCellView::defaultIdentifier(), selfRef());
    // A view made by identifier may be a recycled one, so the keyword is set on each request;
    // otherwise the cell could keep the keyword of its former row. A view of another class is
    // returned as it came.
    if (auto cell = foundation::dynamicCast<KeywordEditionKeywordTableCellView>(view))
        cell->setObjectValue(Ref<foundation::Object>(item));
    return view;
}

bool KeywordEditionViewController::isGroupItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return false;
}

bool KeywordEditionViewController::shouldShowOutlineCellForItem(appkit::OutlineView&,
                                                                const appkit::OutlineItem&) {
    return true;
}

bool KeywordEditionViewController::selectionShouldChange(appkit::OutlineView&) {
    // Selecting changes nothing in the edited value until addKeyword reads the selection, so no
    // selection is refused.
    return true;
}

bool KeywordEditionViewController::shouldSelectItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool KeywordEditionViewController::shouldExpandItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool KeywordEditionViewController::shouldCollapseItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

void KeywordEditionViewController::outlineViewSelectionDidChange(const foundation::Notification&) {
    // A new selection can switch the button either way, as canAddKeywords needs at least one
    // selected row.
    updateAddButton();
}

namespace {

class KeywordClass final : public detail::NamedClass {
public:
    KeywordClass()
        : NamedClass("KeywordEditionViewController", "KeywordEditionView",
                     detail::editorType<KeywordEditionViewController>()) {}

    ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        // The base class's content is kept unless the row has one value; then its item is replaced
        // by the words, without a label. A value that gives no list shows as an empty one.
        if (auto value = detail::oneValue(rowValue))
            content.item = ContentValue::words(
                std::nullopt, keywords(*rowValue.tagItem, *value).value_or(std::vector<std::string>()));
        return content;
    }
    bool supportsAppendPrependAction() const override { return true; }
    ContentValue
    contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        // A preset row without a custom value keeps the base class's content.
        if (const auto* settings = detail::customValue(rowValue)) {
            const auto& item = *rowValue.tagItem;
            // The labels are passed in the order replace, prepend, append. The callback captures
            // the tag item by reference, so it is meant to run during this call and not to be
            // stored.
            detail::applyInsertionRule(
                content, *settings,
                {"PresetEditionReplaceWordsActionLabel", "PresetEditionPrependWordsActionLabel",
                 "PresetEditionAppendWordsActionLabel"},
                [&](std::string label, const std::string& value) {
                    return ContentValue::words(std::move(label),
                                               keywords(item, value).value_or(std::vector<std::string>()));
                });
        }
        return content;
    }
};

} // namespace

const EditorClass& EditorClasses::KeywordEditionViewController() {
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // controllers that are constructed with it.
    static const KeywordClass editorClass;
    return editorClass;
}

} // namespace velloran
