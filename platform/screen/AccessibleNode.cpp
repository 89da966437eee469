/*
 * Keeps an ATK object in step with the node that answers for it. The object is made on demand
 * together with a snapshot of what the node says, and each refresh() takes a new snapshot,
 * compares the two and emits signals for the differences. The model counts text in UTF-8 bytes
 * while the signals carry character offsets, so the conversion functions at the end stand between
 * them. detach() ends the object's life, at the latest when the node is destroyed.
 */
#include "AccessibleNode.h"

#include "AccessibleObject.h"
#include "AccessibleTree.h"

#include <glib-object.h>

#include <algorithm>
#include <utility>

namespace screen {

AccessibleNode::~AccessibleNode() {
    // The derived class is already destroyed here, so detach() must not lead back to its
    // overrides.
    detach();
}

AtkObject* AccessibleNode::object() {
    if (!m_object) {
        m_object = makeAccessibleObject(*this);
        // What the bridge is told from now on is what changed since it first saw the node.
        m_said = snapshot();
    }
    return m_object;
}

void AccessibleNode::addStates(AccessibleStates& states) const {
    states.add(ATK_STATE_ENABLED);
    states.add(ATK_STATE_SENSITIVE);
}

// A node without a parent is looked for among the tree's root children; -1 means that it is not
// listed.
int AccessibleNode::indexInParent() {
    auto siblings = m_parent ? m_parent->children() : m_tree.rootChildren();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// The first child in order whose frame contains the point wins. A child without a frame, or whose
// frame misses the point, is skipped together with its descendants.
AccessibleNode* AccessibleNode::childAt(graphics::Point point) {
    for (auto* child : children()) {
        auto frame = child->frameInWindow();
        if (!frame || !frame->contains(point)) continue;
        if (auto* deeper = child->childAt(point)) return deeper;
        return child;
    }
    return nullptr;
}

AccessibleNode::Said AccessibleNode::snapshot() const {
    Said said;
    said.name = name();
    said.description = description();
    addStates(said.states);
    said.text = text();
    said.range = range();
    return said;
}

void AccessibleNode::refresh() {
    if (!m_object) return;
    auto now = snapshot();
    // The new snapshot is stored before any signal goes out, so a refresh() called from a handler
    // does not tell the same changes again.
    auto was = std::exchange(m_said, now);
    if (now.name != was.name) g_object_notify(G_OBJECT(m_object), "accessible-name");
    if (now.description != was.description) g_object_notify(G_OBJECT(m_object), "accessible-description");
    for (int state = ATK_STATE_INVALID + 1; state < ATK_STATE_LAST_DEFINED; ++state) {
        const auto type = static_cast<AtkStateType>(state);
        // Focus is told by the tree, the old focus's loss before the new one's gain.
        if (type == ATK_STATE_FOCUSED) continue;
        if (now.states.has(type) != was.states.has(type))
            atk_object_notify_state_change(m_object, type, now.states.has(type));
    }
    // Told only when both snapshots have a text; one that appears or disappears emits no text
    // signal. The range below follows the same rule and is compared by its value alone.
    if (now.text && was.text && *now.text != *was.text) tellTextChange(*was.text, *now.text);
    if (now.range && was.range && now.range->value != was.range->value) {
        g_object_notify(G_OBJECT(m_object), "accessible-value");
        g_signal_emit_by_name(m_object, "value-changed", now.range->value,
                              now.range->text.empty() ? nullptr : now.range->text.c_str());
    }
}

void AccessibleNode::tellTextChange(const AccessibleText& was, const AccessibleText& now) {
    if (was.text != now.text) {
        // The one changed span: what both share at the start and at the end stays.
        const auto& a = was.text;
        const auto& b = now.text;
        std::size_t prefix = 0;
        while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
            ++prefix;
        // Steps back to the start of a character when the match ended inside one. From "café" to
        // "cafè" the last letters share their first byte, so prefix goes from 4 back to 3 and the
        // whole letter is replaced.
        while (prefix > 0 && (static_cast<unsigned char>(a[prefix]) & 0xC0) == 0x80)
            --prefix;
        std::size_t suffix = 0;
        // The limits keep the suffix from reusing bytes of the prefix: from "aa" to "aaa" the
        // prefix is 2 and the suffix 0, so one "a" is inserted at 2.
        while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
               a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
            ++suffix;
        // The shared end must also start on a whole character, so continuation bytes at its front
        // are given back to the changed span.
        while (suffix > 0 && a.size() - suffix < a.size() &&
               (static_cast<unsigned char>(a[a.size() - suffix]) & 0xC0) == 0x80)
            --suffix;
        const auto position = static_cast<gint>(accessibleCharacterOffset(a, prefix));
        const std::string removed = a.substr(prefix, a.size() - suffix - prefix);
        const std::string inserted = b.substr(prefix, b.size() - suffix - prefix);
        // Removal is told before insertion, both at the same position, so a listener replaying
        // them gets the new text.
        if (!removed.empty())
            g_signal_emit_by_name(m_object, "text-remove", position,
                                  static_cast<gint>(accessibleCharacterCount(removed)), removed.c_str());
        if (!inserted.empty())
            g_signal_emit_by_name(m_object, "text-insert", position,
                                  static_cast<gint>(accessibleCharacterCount(inserted)), inserted.c_str());
    }
    // A text change tells the caret as well, because the same byte offset may now be a different
    // character offset.
    if (was.caret != now.caret || was.text != now.text)
        g_signal_emit_by_name(m_object, "text-caret-moved",
                              static_cast<gint>(accessibleCharacterOffset(now.text, now.caret)));
    if (was.selectionStart != now.selectionStart || was.selectionEnd != now.selectionEnd)
        g_signal_emit_by_name(m_object, "text-selection-changed");
}

void AccessibleNode::noteChildAdded(int index, AccessibleNode& child) {
    if (!m_object) return;
    // Makes the child's object if need be, since the signal has to carry one.
    g_signal_emit_by_name(m_object, "children-changed::add", index, child.object());
}

void AccessibleNode::noteChildRemoved(int index, AccessibleNode& child) {
    // A child whose object was never made is unknown to the bridge, so there is nothing to take
    // back.
    if (!m_object || !child.objectIfMade()) return;
    g_signal_emit_by_name(m_object, "children-changed::remove", index, child.objectIfMade());
}

void AccessibleNode::detach() {
    if (!m_object) return;
    // Clearing the member first makes a second detach(), such as the destructor's, return at once.
    // The node's reference is dropped last, so the object is still alive while it reports itself
    // defunct.
    auto* object = std::exchange(m_object, nullptr);
    detachAccessibleObject(object);
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
}

// The pointer stays valid until the next call, which overwrites the cache; an empty name is given
// as null.
const char* AccessibleNode::cachedName() {
    m_nameCache = name();
    return m_nameCache.empty() ? nullptr : m_nameCache.c_str();
}

const char* AccessibleNode::cachedDescription() {
    m_descriptionCache = description();
    return m_descriptionCache.empty() ? nullptr : m_descriptionCache.c_str();
}

const char* AccessibleNode::cachedActionName(int index) {
    // The whole list is fetched again on each call, so a pointer from an earlier call must not be
    // kept.
    m_actionCache = actionNames();
    if (index < 0 || static_cast<std::size_t>(index) >= m_actionCache.size()) return nullptr;
    return m_actionCache[static_cast<std::size_t>(index)].c_str();
}

std::size_t accessibleCharacterCount(const std::string& text) {
    return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

// Each step passes one lead byte and its continuation bytes. In "aé", 1 character ends at byte 1
// and 2 at byte 3; a larger count stops at the end of the text.
std::size_t accessibleByteOffset(const std::string& text, std::size_t characters) {
    std::size_t byte = 0;
    for (std::size_t character = 0; character < characters && byte < text.size(); ++character) {
        ++byte;
        while (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80)
            ++byte;
    }
    return byte;
}

// Counts the bytes that start a character, so an offset inside a character counts that character
// too: byte 2 of "aé" gives 2.
std::size_t accessibleCharacterOffset(const std::string& text, std::size_t bytes) {
    bytes = std::min(bytes, text.size());
    std::size_t characters = 0;
    for (std::size_t byte = 0; byte < bytes; ++byte)
        if ((static_cast<unsigned char>(text[byte]) & 0xC0) != 0x80) ++characters;
    return characters;
}

} // namespace screen
