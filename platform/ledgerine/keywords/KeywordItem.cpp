/*
 * Keeps keywords as a tree in which a parent holds its children by strong reference and each child
 * points back through a weak one. Both directions change together, in didInit, insertChildren and
 * removeChildren, and a keyword has at most one container. Edits that would break the tree's shape
 * or its depth limit are refused before anything changes. A setter that changes a value and a
 * successful edit of the children each post a notification once the new state is in place.
 */
#include <ledgerine/keywords/KeywordItem.h>

#include <quillet/CollectionHelpers.h>

#include <foundation/Fatal.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <utility>

namespace ledgerine {

namespace {

constexpr const char* kEditionKey = "edition";

} // namespace

KeywordItem::KeywordItem(std::string name) : m_name(std::move(name)) {}

KeywordItem::KeywordItem(std::string name, bool isHeader, bool isPerson, std::vector<std::string> synonyms,
                         std::vector<foundation::Ref<KeywordItem>> children)
    : m_name(std::move(name)), m_isHeader(isHeader), m_isPerson(isPerson), m_synonyms(std::move(synonyms)),
      m_children(std::move(children)) {}

// The constructor only stores the children; their links back are set here. Breaking a rule is
// fatal rather than reported, so check children before building a keyword from them.
void KeywordItem::didInit() {
    foundation::Object::didInit();
    std::size_t below = 0;
    for (const auto& child : m_children) {
        // Listed twice counts as held elsewhere: the first listing has placed it already.
        if (!child || child->container()) foundation::fatal("KeywordItem: a child that is held elsewhere");
        child->m_container = weakSelf();
        below = std::max(below, child->height());
    }
    // The tallest child plus this level: a keyword without children has height 1.
    if (below + 1 > maximumDepth) foundation::fatal("KeywordItem: a tree deeper than the keyword limit");
}

// The reading side of postChildren: gives back the edition stored under the same key, or nothing
// for a notification of another kind.
std::optional<KeywordItem::ChildrenEdition>
KeywordItem::childrenEdition(const foundation::Notification& note) {
    if (note.name != didChangeChildrenNotification) return std::nullopt;
    if (const auto* edition = note.value<ChildrenEdition>(kEditionKey)) return *edition;
    return std::nullopt;
}

void KeywordItem::setName(std::string name) {
    // An unchanged value posts nothing, so observers hear only of real changes.
    if (m_name == name) return;
    m_name = std::move(name);
    postInfo();
}

void KeywordItem::setHeader(bool isHeader) {
    if (m_isHeader == isHeader) return;
    m_isHeader = isHeader;
    postInfo();
}

void KeywordItem::setPerson(bool isPerson) {
    if (m_isPerson == isPerson) return;
    m_isPerson = isPerson;
    postInfo();
}

void KeywordItem::setSynonyms(std::vector<std::string> synonyms) {
    if (m_synonyms == synonyms) return;
    m_synonyms = std::move(synonyms);
    postInfo();
}

// The container's depth and this subtree's height add up: under a container at depth 2, a subtree
// of height 3 reaches level 5.
bool KeywordItem::canBePlaced(std::size_t depthOfContainer) const {
    return !container() && depthOfContainer + height() <= maximumDepth;
}

// An index equal to the number of children appends. Every item is checked before the first is
// placed, so a refusal leaves the tree as it was.
bool KeywordItem::insertChildren(const std::vector<foundation::Ref<KeywordItem>>& items, std::size_t index) {
    if (items.empty() || index > m_children.size()) return false;
    const std::size_t here = depth();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // An ancestor of this keyword (or the keyword itself) would make the tree a loop.
        if (!item || !item->canBePlaced(here) || item->contains(*this)) return false;
        // The same item twice in one call would pass canBePlaced both times, as its container is
        // set only after the checks.
        for (std::size_t j = 0; j < i; ++j)
            if (items[j] == item) return false;
    }
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), items.begin(), items.end());
    for (const auto& item : items)
        item->m_container = weakSelf();
    // Posted after the links are set, so observers see the finished tree; two items inserted at 1
    // are reported as indexes 1 and 2.
    postChildren(Inserted{foundation::IndexSet(foundation::Range{index, items.size()})});
    return true;
}

bool KeywordItem::removeChildren(const foundation::IndexSet& indexes) {
    if (indexes.isEmpty() || *indexes.last() >= m_children.size()) return false;
    // The links are cleared first, while the indexes still match the positions; without a
    // container the keywords can be placed again.
    for (std::size_t index : indexes)
        m_children[index]->m_container.reset();
    quillet::remove(m_children, indexes);
    postChildren(Removed{indexes});
    return true;
}

foundation::Ref<KeywordItem> KeywordItem::parent() const {
    return foundation::dynamicCast<KeywordItem>(container());
}

// A keyword counts as containing itself, which insertChildren relies on to refuse placing one
// under itself.
bool KeywordItem::contains(const KeywordItem& other) const {
    // Up from the other keyword: its ancestors are few, this keyword's descendants may be many.
    const KeywordItem* step = &other;
    // Keeps the ancestor that step points to alive while its own parent is looked up.
    foundation::Ref<KeywordItem> holder;
    while (step) {
        if (step == this) return true;
        holder = step->parent();
        step = holder.get();
    }
    return false;
}

std::size_t KeywordItem::height() const {
    std::size_t below = 0;
    for (const auto& child : m_children)
        below = std::max(below, child->height());
    return below + 1;
}

// Counts from 1 at the root, the same base that height uses, so the two can be added.
std::size_t KeywordItem::depth() const {
    std::size_t levels = 1;
    for (auto up = parent(); up; up = up->parent())
        ++levels;
    return levels;
}

std::size_t KeywordItem::count() const {
    std::size_t total = 1;
    for (const auto& child : m_children)
        total += child->count();
    return total;
}

// Copies the children first, because a child that already has a container cannot be given to a new
// keyword; the copy itself starts without one.
foundation::Ref<KeywordItem> KeywordItem::deepCopy() const {
    std::vector<foundation::Ref<KeywordItem>> children;
    children.reserve(m_children.size());
    for (const auto& child : m_children)
        children.push_back(child->deepCopy());
    return foundation::make<KeywordItem>(m_name, m_isHeader, m_isPerson, m_synonyms, std::move(children));
}

void KeywordItem::postInfo() {
    foundation::NotificationCenter::defaultCenter().post(didChangeInfoNotification, selfRef());
}

void KeywordItem::postChildren(ChildrenEdition edition) {
    foundation::NotificationCenter::defaultCenter().post(didChangeChildrenNotification, selfRef(),
                                                         {{kEditionKey, std::move(edition)}});
}

} // namespace ledgerine
