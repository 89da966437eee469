#pragma once

#include "Forward.h"

#include <graphics/Geometry.h>

#include <atk/atk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screen {

class AccessibleTree;

// The interfaces an accessible object offers beside AtkObject and AtkComponent, which all offer.
namespace accessible {
inline constexpr unsigned action = 1;
inline constexpr unsigned text = 2;
inline constexpr unsigned editableText = 4;
inline constexpr unsigned value = 8;
inline constexpr unsigned table = 16;
inline constexpr unsigned tableCell = 32;
inline constexpr unsigned selection = 64;
inline constexpr unsigned image = 128;
} // namespace accessible

// A set of ATK states, as a mask that two snapshots compare by.
class AccessibleStates {
public:
    void add(AtkStateType state) { m_mask |= bit(state); }
    void set(AtkStateType state, bool on) {
        if (on) add(state);
    }
    bool has(AtkStateType state) const { return (m_mask & bit(state)) != 0; }
    std::uint64_t mask() const { return m_mask; }
    bool operator==(const AccessibleStates&) const = default;

private:
    static std::uint64_t bit(AtkStateType state) { return std::uint64_t(1) << static_cast<unsigned>(state); }
    std::uint64_t m_mask{0};
};

// What a text says and where its caret and selection are, in bytes of its UTF-8.
struct AccessibleText {
    std::string text;
    std::size_t caret{0};
    std::size_t selectionStart{0};
    std::size_t selectionEnd{0};
    bool operator==(const AccessibleText&) const = default;
};

struct AccessibleRange {
    double value{0};
    double minimum{0};
    double maximum{0};
    double increment{0};
    // What a person reads for the value, when it is not the number alone.
    std::string text;
    bool operator==(const AccessibleRange&) const = default;
};

// One accessible object of a window's tree: what a view (or a part of one, a table's row) says to an
// assistive technology. A family of controls derives one class that maps the control's state to a role,
// a name, states and actions; the AtkObject that the desktop's bridge sees (AccessibleObject) is made
// the first time it is asked for and asks this class back for everything. refresh() compares what the
// node says now with what it said and tells the bridge what changed.
class AccessibleNode {
public:
    virtual ~AccessibleNode();
    AccessibleNode(const AccessibleNode&) = delete;
    AccessibleNode& operator=(const AccessibleNode&) = delete;

    AccessibleTree& tree() const { return m_tree; }
    AccessibleNode* parent() const { return m_parent; }
    void setParent(AccessibleNode* parent) { m_parent = parent; }
    // The object the bridge sees, made on first use; the node holds one reference to it.
    AtkObject* object();
    // Null until made.
    AtkObject* objectIfMade() const { return m_object; }

    virtual unsigned interfaces() const { return 0; }
    virtual AtkRole role() const = 0;
    virtual std::string name() const { return {}; }
    virtual std::string description() const { return {}; }
    virtual void addStates(AccessibleStates& states) const;
    virtual std::vector<AccessibleNode*> children() { return {}; }
    int indexInParent();
    // Where it is, in its window's base coordinates; none when it is nowhere on the screen.
    virtual std::optional<graphics::Rect> frameInWindow() const { return std::nullopt; }
    virtual bool grabFocus() { return false; }
    // The child under a point of the window's base coordinates, deepest first; none when none is.
    AccessibleNode* childAt(graphics::Point pointInWindow);

    // Actions: done on a later turn of the main loop, since one may run a modal loop of its own.
    virtual std::vector<std::string> actionNames() const { return {}; }
    virtual void doAction(const std::string&) {}

    virtual std::optional<AccessibleText> text() const { return std::nullopt; }
    virtual bool setCaret(std::size_t) { return false; }
    virtual bool setSelection(std::size_t, std::size_t) { return false; }
    // Editing, in bytes; false where the text does not take it.
    virtual bool replaceText(std::size_t, std::size_t, const std::string&) { return false; }

    virtual std::optional<AccessibleRange> range() const { return std::nullopt; }
    virtual bool setValue(double) { return false; }

    // Tables: their rows and cells are their descendants.
    virtual int rowCount() { return 0; }
    virtual int columnCount() { return 0; }
    virtual AccessibleNode* cell(int, int) { return nullptr; }
    virtual AccessibleNode* columnHeader(int) { return nullptr; }
    virtual std::vector<int> selectedRows() const { return {}; }
    virtual bool selectRow(int, bool) { return false; }
    // A cell's row and column, and the table it is in.
    virtual std::optional<std::pair<int, int>> cellPosition() const { return std::nullopt; }
    virtual AccessibleNode* table() { return nullptr; }

    // Selection among the children.
    virtual std::vector<int> selectedChildren() { return {}; }
    virtual bool selectChild(int, bool) { return false; }

    virtual std::optional<graphics::Size> imageSize() const { return std::nullopt; }

    // Tells the bridge what changed since it was last told (nothing before the object is made).
    virtual void refresh();
    // The object goes: it says it is defunct and answers nothing more.
    void detach();

    // For the object: the texts it hands out must outlive the call.
    const char* cachedName();
    const char* cachedDescription();
    const char* cachedActionName(int index);

protected:
    explicit AccessibleNode(AccessibleTree& tree) : m_tree(tree) {}
    // Says that a child came or went.
    void noteChildAdded(int index, AccessibleNode& child);
    void noteChildRemoved(int index, AccessibleNode& child);

private:
    struct Said {
        std::string name;
        std::string description;
        AccessibleStates states;
        std::optional<AccessibleText> text;
        std::optional<AccessibleRange> range;
    };
    Said snapshot() const;
    void tellTextChange(const AccessibleText& was, const AccessibleText& now);

    AccessibleTree& m_tree;
    AccessibleNode* m_parent{nullptr};
    AtkObject* m_object{nullptr};
    Said m_said;
    std::string m_nameCache;
    std::string m_descriptionCache;
    std::vector<std::string> m_actionCache;
};

// Characters and UTF-8 bytes, as ATK counts in the first and the model in the second.
std::size_t accessibleCharacterCount(const std::string& text);
std::size_t accessibleByteOffset(const std::string& text, std::size_t characters);
std::size_t accessibleCharacterOffset(const std::string& text, std::size_t bytes);

} // namespace screen
