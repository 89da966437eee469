#pragma once

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ledgerine {

class KeywordManager;

// Only the keyword manager places keywords at the top of its tree.
class KeywordPlacement {
    friend class KeywordManager;
    KeywordPlacement() = default;
};

// One keyword of the keyword hierarchy: its name, whether it is a header (a keyword that only groups
// others) or names a person, its synonyms and its ordered children. Keywords are the same when they
// are the same object; two keywords with equal names stay apart.
//
// A keyword lives in one place at a time: under one parent, or at the top of one KeywordManager. An
// insertion that would give a keyword a second place, make it its own ancestor, or build a tree deeper
// than maximumDepth changes nothing and answers false, so that every tree the model holds can be
// stored and read back. Indexes come from the interface and may be stale: one outside the list also
// answers false.
//
// Keywords are main-thread objects once they are shown. Every change posts a notice on the poster's
// thread with the keyword as object: didChangeInfoNotification once per property that changed, and
// didChangeChildrenNotification with the edition of its children. A keyword made with its whole
// contents (a reader builds them so, off the main thread) posts nothing.
class KeywordItem : public foundation::Object {
    VL_OBJECT(KeywordItem, foundation::Object)
public:
    static inline const foundation::NotificationName didChangeChildrenNotification =
        "KeywordItemDidChangeChildrenNotification";
    static inline const foundation::NotificationName didChangeInfoNotification =
        "KeywordItemDidChangeInfoNotification";

    // Levels of keywords from the top one to the deepest, the top one counting as 1.
    static constexpr std::size_t maximumDepth = 100;

    struct Inserted {
        foundation::IndexSet indexes;
    };
    struct Removed {
        foundation::IndexSet indexes;
    };
    struct Reloaded {};
    using ChildrenEdition = std::variant<Inserted, Removed, Reloaded>;

    // The edition a children notice carries; none for another notification.
    static std::optional<ChildrenEdition> childrenEdition(const foundation::Notification& note);

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    bool isHeader() const { return m_isHeader; }
    void setHeader(bool isHeader);
    bool isPerson() const { return m_isPerson; }
    void setPerson(bool isPerson);
    const std::vector<std::string>& synonyms() const { return m_synonyms; }
    void setSynonyms(std::vector<std::string> synonyms);

    const std::vector<foundation::Ref<KeywordItem>>& children() const { return m_children; }
    // Before the child at the index; the count appends.
    bool insertChildren(const std::vector<foundation::Ref<KeywordItem>>& items, std::size_t index);
    bool removeChildren(const foundation::IndexSet& indexes);

    // The keyword this one is a child of; none at the top or outside any tree.
    foundation::Ref<KeywordItem> parent() const;
    // The object that holds this keyword: its parent, a keyword manager, or none.
    foundation::Ref<foundation::Object> container() const { return m_container.lock(); }
    // True for this keyword itself and for every keyword below it.
    bool contains(const KeywordItem& other) const;
    bool contains(const foundation::Ref<KeywordItem>& other) const { return other && contains(*other); }
    // 1 for a keyword without children.
    std::size_t height() const;
    // 1 for a keyword without parent.
    std::size_t depth() const;
    // This keyword and every keyword below it.
    std::size_t count() const;
    // A new tree of new keywords with the same contents, held nowhere; it posts nothing until shown.
    foundation::Ref<KeywordItem> deepCopy() const;

    friend bool operator==(const KeywordItem& a, const KeywordItem& b) { return &a == &b; }

    // Whether the keyword, held nowhere, fits below a container at that depth (0 for the top).
    bool canBePlaced(std::size_t depthOfContainer) const;
    void placeIn(KeywordPlacement, const foundation::Ref<foundation::Object>& container) {
        m_container = container;
    }
    void release(KeywordPlacement) { m_container.reset(); }

protected:
    explicit KeywordItem(std::string name);
    // The children must be held nowhere else; the tree must not be deeper than maximumDepth.
    KeywordItem(std::string name, bool isHeader, bool isPerson, std::vector<std::string> synonyms,
                std::vector<foundation::Ref<KeywordItem>> children);
    void didInit() override;

private:
    void postInfo();
    void postChildren(ChildrenEdition edition);

    std::string m_name;
    bool m_isHeader{false};
    bool m_isPerson{false};
    std::vector<std::string> m_synonyms;
    std::vector<foundation::Ref<KeywordItem>> m_children;
    foundation::Weak<foundation::Object> m_container;
};

} // namespace ledgerine
