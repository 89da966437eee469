#pragma once

#include <foundation/IndexSet.h>

#include <cstddef>
#include <string>
#include <variant>

namespace quillet {

// One change of a selectable list, as its observers receive it in the user info of the list's change
// notification (under editionKey). Positions are the list's own, passed as the list gives them:
// removed and moved positions are counted before the change, the move's destination as a drop row of
// the list before the move (as quillet::move takes it).
class SelectableArrayEdition {
public:
    struct Insertion {
        std::size_t count{0};
        std::size_t index{0};
        bool operator==(const Insertion&) const = default;
    };
    struct Replacement {
        std::size_t index{0};
        bool operator==(const Replacement&) const = default;
    };
    struct Removal {
        foundation::IndexSet indexes;
        bool operator==(const Removal&) const = default;
    };
    struct Move {
        foundation::IndexSet indexes;
        std::size_t destination{0};
        bool operator==(const Move&) const = default;
    };
    // The selection after the change.
    struct Selection {
        foundation::IndexSet selection;
        bool operator==(const Selection&) const = default;
    };
    // Everything may have changed; the selection after the change.
    struct Reload {
        foundation::IndexSet selection;
        bool operator==(const Reload&) const = default;
    };
    using Kind = std::variant<Insertion, Replacement, Removal, Move, Selection, Reload>;

    static inline const std::string editionKey{"SelectableArrayEditionKey"};

    static SelectableArrayEdition insertion(std::size_t count, std::size_t index) {
        return {Insertion{count, index}};
    }
    static SelectableArrayEdition replacement(std::size_t index) { return {Replacement{index}}; }
    static SelectableArrayEdition removal(foundation::IndexSet indexes) {
        return {Removal{std::move(indexes)}};
    }
    static SelectableArrayEdition move(foundation::IndexSet indexes, std::size_t destination) {
        return {Move{std::move(indexes), destination}};
    }
    static SelectableArrayEdition selection(foundation::IndexSet selection) {
        return {Selection{std::move(selection)}};
    }
    static SelectableArrayEdition reload(foundation::IndexSet selection) {
        return {Reload{std::move(selection)}};
    }

    const Kind& kind() const { return m_kind; }
    // The payload when the edition is of that kind; null otherwise.
    template <class T> const T* as() const { return std::get_if<T>(&m_kind); }

    bool operator==(const SelectableArrayEdition&) const = default;

private:
    SelectableArrayEdition(Kind kind) : m_kind(std::move(kind)) {}

    Kind m_kind;
};

} // namespace quillet
