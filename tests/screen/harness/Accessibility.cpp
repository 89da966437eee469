/*
 * Reads and drives other programs' controls over AT-SPI, by way of libatspi and GLib's D-Bus
 * calls. An AccessibilityBus comes first: its constructor starts AT-SPI's bus, points the
 * process's environment at it and waits until the registry answers. Its application() then finds a
 * running program by process id as an Accessible, a counted handle whose methods ask the live
 * object over the bus. For a whole program, readTree() fetches the program's cache in one call,
 * and TreeWalk puts it in tree order, going back to live objects where the cache has gaps. Waiting
 * goes through pumpUntil, which runs GLib's default main context, and a Listener's events are
 * delivered while that context runs.
 */
#include "Accessibility.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

namespace screentest {

namespace {

// Takes over a string libatspi allocated: it is copied, then freed with GLib's own g_free. A null,
// which a failed call gives, becomes an empty string, so callers cannot tell a failure from an
// empty answer.
std::string taken(gchar* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

// Frees the error and sets the pointer back to null. GLib wants a null GError* at the start of
// each call, so a loop that uses one error variable again must pass through here between calls.
void forget(GError*& error) {
    if (error) g_error_free(error);
    error = nullptr;
}

// Walks depth first, a parent before its children, and tests the starting object too. With
// firstOnly, the check of `found` at the top also ends the calls for the remaining siblings once a
// match is in. Without it the walk goes on below a match, so nested matches are found as well.
void findBelow(const Accessible& at, const std::function<bool(const Accessible&)>& holds,
               std::vector<Accessible>& found, bool firstOnly, int depth) {
    // The depth limit ends the walk even if a program's tree leads back into itself: the start is
    // depth 0, so at most 65 levels are tested.
    if (!at || depth > 64 || (firstOnly && !found.empty())) return;
    if (holds(at)) {
        found.push_back(at);
        if (firstOnly) return;
    }
    // An object with this state, such as a large table, makes its children on demand, and there
    // may be a great many. It is tested itself, but not entered; cellAt reaches a table's cells
    // instead.
    if (at.has("manages-descendants")) return;
    for (const auto& child : at.children())
        findBelow(child, holds, found, firstOnly, depth + 1);
}

} // namespace

// Both handles now own a reference of their own, and each destructor gives one back.
Accessible::Accessible(const Accessible& other) : m_object(other.m_object) {
    if (m_object) g_object_ref(m_object);
}

Accessible& Accessible::operator=(const Accessible& other) {
    if (this != &other) {
        // The new reference is taken before the old one is let go: after the swap `copy` holds the
        // old object and releases it at the end of the block.
        Accessible copy(other);
        std::swap(m_object, copy.m_object);
    }
    return *this;
}

// The source is left null, so its destructor releases nothing and the reference count does not
// change.
Accessible::Accessible(Accessible&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

// Only swaps: the object held before lives on in `other` until that one is destroyed or assigned
// again.
Accessible& Accessible::operator=(Accessible&& other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
}

Accessible::~Accessible() {
    if (m_object) g_object_unref(m_object);
}

// The role's name as libatspi gives it, such as "push button". It is empty for an empty handle and
// when the call fails, for instance because the program has gone.
std::string Accessible::role() const {
    if (!m_object) return {};
    GError* error = nullptr;
    auto role = taken(atspi_accessible_get_role_name(m_object, &error));
    forget(error);
    return role;
}

std::string Accessible::name() const {
    if (!m_object) return {};
    GError* error = nullptr;
    auto name = taken(atspi_accessible_get_name(m_object, &error));
    forget(error);
    return name;
}

std::string Accessible::description() const {
    if (!m_object) return {};
    GError* error = nullptr;
    auto description = taken(atspi_accessible_get_description(m_object, &error));
    forget(error);
    return description;
}

// States are compared by the short name GLib's enum registry keeps:
// ATSPI_STATE_MANAGES_DESCENDANTS is "manages-descendants", with a hyphen and without the prefix.
// A misspelt state is no error here, it just reads as false.
bool Accessible::has(const std::string& state) const {
    if (!m_object) return false;
    auto* set = atspi_accessible_get_state_set(m_object);
    if (!set) return false;
    bool found = false;
    // The enum class is referenced once and kept for the life of the process, so the names it
    // holds stay valid.
    static auto* names = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
    GArray* states = atspi_state_set_get_states(set);
    for (guint index = 0; states && index < states->len; ++index) {
        const auto type = g_array_index(states, AtspiStateType, index);
        auto* value = g_enum_get_value(names, type);
        if (value && state == value->value_nick) found = true;
    }
    // TRUE frees the elements along with the array; the state set is a separate object with its
    // own reference.
    if (states) g_array_free(states, TRUE);
    g_object_unref(set);
    return found;
}

// Asks the bus for the count and then for each child, so a wide object costs many calls.
std::vector<Accessible> Accessible::children() const {
    std::vector<Accessible> children;
    if (!m_object) return children;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(m_object, &error);
    forget(error);
    for (gint index = 0; index < count; ++index) {
        auto* child = atspi_accessible_get_child_at_index(m_object, index, &error);
        forget(error);
        // A child that went away between the count and this call is left out. Positions in the
        // result can then differ from the bus's: if the second of three is missing, result[1] is
        // the child at index 2.
        if (child) children.emplace_back(child);
    }
    return children;
}

std::vector<std::string> Accessible::actions() const {
    std::vector<std::string> names;
    auto* action = m_object ? atspi_accessible_get_action_iface(m_object) : nullptr;
    if (!action) return names;
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action, &error);
    forget(error);
    for (gint index = 0; index < count; ++index) {
        // An action whose name cannot be read stays in the list as an empty string, so positions
        // still match the action indexes on the bus.
        names.push_back(taken(atspi_action_get_action_name(action, index, &error)));
        forget(error);
    }
    g_object_unref(action);
    return names;
}

// Does the first action of that name that succeeds; if one fails, the loop goes on to a later one
// of the same name. False means that there is no action interface, no such name, or no success.
bool Accessible::doAction(const std::string& name) const {
    auto* action = m_object ? atspi_accessible_get_action_iface(m_object) : nullptr;
    if (!action) return false;
    GError* error = nullptr;
    bool done = false;
    const gint count = atspi_action_get_n_actions(action, &error);
    forget(error);
    for (gint index = 0; index < count && !done; ++index) {
        if (taken(atspi_action_get_action_name(action, index, &error)) == name)
            done = atspi_action_do_action(action, index, &error);
        forget(error);
    }
    g_object_unref(action);
    return done;
}

// Nullopt means that the object has no text interface. An empty string means that its text is
// empty or could not be read.
std::optional<std::string> Accessible::text() const {
    auto* text = m_object ? atspi_accessible_get_text_iface(m_object) : nullptr;
    if (!text) return std::nullopt;
    GError* error = nullptr;
    // From 0 to -1 is the whole text, -1 standing for its end.
    auto shown = taken(atspi_text_get_text(text, 0, -1, &error));
    forget(error);
    g_object_unref(text);
    return shown;
}

// The stretch of text around `offset` that shares the same attributes, as start and end offsets.
std::optional<std::pair<int, int>> Accessible::attributeRun(int offset) const {
    auto* text = m_object ? atspi_accessible_get_text_iface(m_object) : nullptr;
    if (!text) return std::nullopt;
    GError* error = nullptr;
    gint start = -1;
    gint end = -1;
    // Only the bounds are wanted, so the table of attributes is released at once. FALSE leaves the
    // default attributes out of it.
    if (auto* attributes = atspi_text_get_attribute_run(text, offset, FALSE, &start, &end, &error))
        g_hash_table_unref(attributes);
    // Noted before forget(), which sets the error back to null and would make a failed read look
    // like a good one.
    const bool read = !error;
    forget(error);
    g_object_unref(text);
    if (!read) return std::nullopt;
    return std::make_pair(start, end);
}

// Replaces the whole content rather than inserting into it. False also covers an object without
// the editable text interface.
bool Accessible::setText(const std::string& value) const {
    auto* editable = m_object ? atspi_accessible_get_editable_text_iface(m_object) : nullptr;
    if (!editable) return false;
    GError* error = nullptr;
    const bool set = atspi_editable_text_set_text_contents(editable, value.c_str(), &error);
    forget(error);
    g_object_unref(editable);
    return set;
}

// Nullopt is kept for an object without a value interface, so a slider standing at 0 is still told
// apart from a label.
std::optional<double> Accessible::value() const {
    auto* value = m_object ? atspi_accessible_get_value_iface(m_object) : nullptr;
    if (!value) return std::nullopt;
    GError* error = nullptr;
    const double current = atspi_value_get_current_value(value, &error);
    forget(error);
    g_object_unref(value);
    return current;
}

bool Accessible::setValue(double number) const {
    auto* value = m_object ? atspi_accessible_get_value_iface(m_object) : nullptr;
    if (!value) return false;
    GError* error = nullptr;
    const bool set = atspi_value_set_current_value(value, number, &error);
    forget(error);
    g_object_unref(value);
    return set;
}

// Position and size in screen coordinates, not relative to the object's window, so they can be
// compared with where the X server has things.
std::optional<graphics::Rect> Accessible::extents() const {
    auto* component = m_object ? atspi_accessible_get_component_iface(m_object) : nullptr;
    if (!component) return std::nullopt;
    GError* error = nullptr;
    auto* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    forget(error);
    g_object_unref(component);
    if (!rect) return std::nullopt;
    graphics::Rect extents{static_cast<double>(rect->x), static_cast<double>(rect->y),
                           static_cast<double>(rect->width), static_cast<double>(rect->height)};
    // libatspi allocated the rectangle, and its numbers have been copied out by now.
    g_free(rect);
    return extents;
}

// Zero both for an empty table and for an object that is no table.
int Accessible::rowCount() const {
    auto* table = m_object ? atspi_accessible_get_table_iface(m_object) : nullptr;
    if (!table) return 0;
    GError* error = nullptr;
    const int rows = atspi_table_get_n_rows(table, &error);
    forget(error);
    g_object_unref(table);
    return rows;
}

// Gives an empty handle where there is no table or no cell, so test the result before relying on
// what it reads as.
Accessible Accessible::cellAt(int row, int column) const {
    auto* table = m_object ? atspi_accessible_get_table_iface(m_object) : nullptr;
    if (!table) return {};
    GError* error = nullptr;
    Accessible cell(atspi_table_get_accessible_at(table, row, column, &error));
    forget(error);
    g_object_unref(table);
    return cell;
}

// The object itself counts: if it meets the condition, it is the one returned. With no match the
// handle is empty.
Accessible Accessible::find(const std::function<bool(const Accessible&)>& holds) const {
    std::vector<Accessible> found;
    findBelow(*this, holds, found, true, 0);
    return found.empty() ? Accessible() : found.front();
}

std::vector<Accessible> Accessible::findAll(const std::function<bool(const Accessible&)>& holds) const {
    std::vector<Accessible> found;
    findBelow(*this, holds, found, false, 0);
    return found;
}

// For messages, in the form push button "OK".
std::string describe(const Accessible& object) {
    return object.role() + " \"" + object.name() + "\"";
}

// Answers from the bits stored at reading time, without asking the bus, so it tells how the object
// was then. A name that is no state finds no enum value and gives false.
bool ReadObject::has(const std::string& state) const {
    static auto* names = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
    const auto* value = g_enum_get_value_by_nick(names, state.c_str());
    // The shift binds tighter than the &, so this tests the bit numbered by the state. The limit
    // of 64 comes first, as shifting a 64-bit number by 64 or more is undefined.
    return value && value->value < 64 && (states >> value->value & 1u);
}

namespace {

// One object of the program's cache: where it sits and what it says.
struct CachedObject {
    // The parent's object path, by which TreeWalk groups siblings; `index` is the place among
    // them.
    std::string parent;
    int index{-1};
    // The count the program states, which can differ from the number of children its cache holds.
    // TreeWalk::visit compares the two to find gaps.
    int childCount{0};
    ReadObject read;
};

// Sets one bit for each state, at the state's enum number. readTree builds the same layout from
// the cache's words, so ReadObject::has works on objects from either source.
std::uint64_t statesOf(const Accessible& object) {
    std::uint64_t bits = 0;
    auto* set = object ? atspi_accessible_get_state_set(object.get()) : nullptr;
    if (!set) return bits;
    GArray* states = atspi_state_set_get_states(set);
    for (guint index = 0; states && index < states->len; ++index) {
        const auto type = g_array_index(states, AtspiStateType, index);
        if (type < 64) bits |= std::uint64_t{1} << type;
    }
    if (states) g_array_free(states, TRUE);
    g_object_unref(set);
    return bits;
}

std::string pathOf(const Accessible& object) {
    // `parent` is the C struct's base part (AtspiObject), not the parent in the tree: this is the
    // object's own path.
    const auto* path = object ? object.get()->parent.path : nullptr;
    return path ? path : "";
}

bool managesDescendants(const ReadObject& object) {
    return object.states >> ATSPI_STATE_MANAGES_DESCENDANTS & 1u;
}

// The walk of Accessible::findAll over what was read at once, reading one by one what was not.
class TreeWalk {
public:
    TreeWalk(std::map<std::string, CachedObject> cached, std::vector<ReadObject>& found)
        : m_cached(std::move(cached)), m_found(found) {
        // The cache comes as a flat list in which each object names its parent; this turns it
        // round into children by parent. Sorting the pairs puts siblings in order of index.
        for (const auto& [path, object] : m_cached)
            if (!object.parent.empty()) m_children[object.parent].emplace_back(object.index, path);
        for (auto& [parent, children] : m_children)
            std::sort(children.begin(), children.end());
    }

    bool holds(const std::string& path) const { return m_cached.contains(path); }

    // `live` reaches the object on the bus, only when its children must be read one by one.
    void visit(const std::string& path, const std::function<Accessible()>& live, int depth) {
        if (depth > 64) return;
        // Stays valid through the recursion, since the walk adds only to m_found and leaves both
        // maps as they are.
        const auto& object = m_cached.at(path);
        m_found.push_back(object.read);
        if (managesDescendants(object.read)) return;
        const auto held = m_children.find(path);
        // The cached children are used only when they are as many as stated and numbered 0, 1, 2
        // and so on. With 3 stated, indexes 0 and 2 fail on the count, and 0, 1, 1 fail at the
        // last place, where 2 is due. An object stated to have children, with none in the cache,
        // fails as well.
        bool whole = object.childCount == 0;
        if (held != m_children.end()) {
            const auto& children = held->second;
            whole = static_cast<int>(children.size()) == object.childCount;
            for (std::size_t index = 0; whole && index < children.size(); ++index)
                whole = children[index].first == static_cast<int>(index);
        }
        // Only here is `live` called; the object's children are then asked for on the bus.
        if (!whole) return visitChildren(live(), depth);
        if (held == m_children.end()) return;
        for (const auto& [index, child] : held->second) {
            const int at = index;
            visit(
                child,
                [live, at] {
                    // The functions nest: each gets its parent from the one before and then asks
                    // for the child at its index. Nothing is asked while the cache suffices; a gap
                    // three levels down costs one such call per level.
                    return Accessible(atspi_accessible_get_child_at_index(live().get(), at, nullptr));
                },
                depth + 1);
        }
    }

    // Reads an object the cache lacks, with separate calls for role, name and states, under the
    // same rules for depth and managed descendants as visit().
    void visitOneByOne(const Accessible& object, int depth) {
        if (!object || depth > 64) return;
        ReadObject read{object.role(), object.name(), statesOf(object)};
        m_found.push_back(read);
        if (!managesDescendants(read)) visitChildren(object, depth);
    }

private:
    void visitChildren(const Accessible& object, int depth) {
        for (const auto& child : object.children()) {
            // Goes back to the cache as soon as a child is found in it, so a gap does not force
            // everything below it to be read one by one. The handle in hand serves as that child's
            // `live`.
            if (const auto path = pathOf(child); m_cached.contains(path)) {
                visit(
                    path, [child] { return child; }, depth + 1);
            } else {
                visitOneByOne(child, depth + 1);
            }
        }
    }

    std::map<std::string, CachedObject> m_cached;
    std::map<std::string, std::vector<std::pair<int, std::string>>> m_children;
    // Refers to the caller's list, which must outlive the walk.
    std::vector<ReadObject>& m_found;
};

} // namespace

AccessibilityBus::AccessibilityBus(const std::string& sessionBusAddress, double seconds) {
    GError* error = nullptr;
    auto* session = g_dbus_connection_new_for_address_sync(
        sessionBusAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!session) {
        forget(error);
        throw std::runtime_error("cannot reach the session bus at " + sessionBusAddress);
    }
    // Asking for the address starts AT-SPI's bus (at-spi-bus-launcher) by activation.
    auto* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(seconds * 1000), nullptr, &error);
    // The session connection served only to ask for the address.
    g_object_unref(session);
    if (!reply) {
        // The message belongs to the error, so it is copied before forget() frees it.
        const std::string why = error ? error->message : "no answer";
        forget(error);
        throw std::runtime_error("AT-SPI's bus did not start (is at-spi2-core installed?): " + why);
    }
    const gchar* address = nullptr;
    // "&s" lends a pointer into the reply instead of copying, so the address must be stored before
    // the reply is released.
    g_variant_get(reply, "(&s)", &address);
    m_address = address ? address : "";
    g_variant_unref(reply);
    // libatspi, here and in the programs started from here, finds the bus by this, and no X display's.
    ::setenv("AT_SPI_BUS_ADDRESS", m_address.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBusAddress.c_str(), 1);
    // Must come after both variables are set, since libatspi looks up its bus through them. The
    // variables and libatspi's state belong to the whole process, not to this object.
    atspi_init();
    // The registry answers once the desktop's children can be counted.
    const bool answers = pumpUntil(
        [] {
            GError* failure = nullptr;
            auto* desktop = atspi_get_desktop(0);
            if (!desktop) return false;
            atspi_accessible_get_child_count(desktop, &failure);
            const bool ok = failure == nullptr;
            forget(failure);
            g_object_unref(desktop);
            return ok;
        },
        seconds);
    if (!answers) throw std::runtime_error("AT-SPI's registry did not answer within the time");
    // A connection of the class's own to the same bus, used by readTree for its direct call to a
    // program's cache.
    m_connection = g_dbus_connection_new_for_address_sync(
        m_address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!m_connection) {
        forget(error);
        throw std::runtime_error("cannot reach AT-SPI's bus at " + m_address);
    }
}

AccessibilityBus::~AccessibilityBus() {
    if (m_connection) g_object_unref(m_connection);
    // Ends libatspi for the whole process, so Accessibles and Listeners should be gone before the
    // bus is.
    atspi_exit();
}

// Gives the objects as a flat list, parents before their children, starting with the application.
// An empty handle gives an empty list.
std::vector<ReadObject> AccessibilityBus::readTree(const Accessible& application) const {
    std::vector<ReadObject> found;
    const char* busName = application ? application.get()->parent.app->bus_name : nullptr;
    std::map<std::string, CachedObject> cached;
    GVariant* reply = nullptr;
    if (busName) {
        GError* error = nullptr;
        // The reply type is checked by GLib: a program that answers in another shape, has no cache
        // or takes over 30 seconds yields no reply. The cache is then empty and the whole tree is
        // read object by object, slower but by the same rules.
        reply = g_dbus_connection_call_sync(
            m_connection, busName, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems", nullptr,
            G_VARIANT_TYPE("(a((so)(so)(so)iiassusau))"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        forget(error);
    }
    if (reply) {
        GVariantIter* items = nullptr;
        g_variant_get(reply, "(a((so)(so)(so)iiassusau))", &items);
        const gchar* path = nullptr;
        const gchar* parent = nullptr;
        gint32 index = 0;
        gint32 count = 0;
        GVariantIter* interfaces = nullptr;
        const gchar* name = nullptr;
        guint32 role = 0;
        const gchar* description = nullptr;
        GVariantIter* states = nullptr;
        // The three pairs are the object, its application and its parent, each as bus name and
        // path; a nullptr skips a part. The strings are lent by the reply and are copied inside
        // the loop. The loop frees the inner iterators itself on each round, which holds because
        // it runs to its end without a break.
        while (g_variant_iter_loop(items, "((&s&o)(&s&o)(&s&o)iias&su&sau)", nullptr, &path, nullptr, nullptr,
                                   nullptr, &parent, &index, &count, &interfaces, &name, &role, &description,
                                   &states)) {
            CachedObject object;
            object.parent = parent;
            object.index = index;
            object.childCount = count;
            object.read.name = name;
            object.read.role = taken(atspi_role_get_name(static_cast<AtspiRole>(role)));
            guint32 word = 0;
            // The states come as 32-bit words, low word first. State 37 is bit 5 of the second
            // word, and shifted by 32 it lands on bit 37.
            for (int at = 0; at < 2 && g_variant_iter_next(states, "u", &word); ++at)
                object.read.states |= std::uint64_t{word} << (32 * at);
            cached[path] = std::move(object);
        }
        g_variant_iter_free(items);
        g_variant_unref(reply);
    }
    const auto root = pathOf(application);
    TreeWalk walk(std::move(cached), found);
    if (walk.holds(root)) {
        walk.visit(
            root, [application] { return application; }, 0);
    } else {
        walk.visitOneByOne(application, 0);
    }
    return found;
}

// Waits until the program is on the bus and has at least one child. Gives an empty handle if the
// time runs out.
Accessible AccessibilityBus::application(pid_t pid, double seconds) {
    Accessible found;
    pumpUntil(
        [&] {
            Accessible desktop(atspi_get_desktop(0));
            for (auto& application : desktop.children()) {
                GError* error = nullptr;
                const auto process = atspi_accessible_get_process_id(application.get(), &error);
                forget(error);
                // A program can register before its first window exists; without the check for
                // children it would be returned with nothing in it to read.
                if (static_cast<pid_t>(process) != pid || application.children().empty()) continue;
                found = application;
                return true;
            }
            return false;
        },
        seconds);
    return found;
}

// The condition is tested at least once, even with no time given, and once more after the last
// sleep before the time is found to be up. A slow condition is not cut short, so the call can last
// longer than `seconds`.
bool AccessibilityBus::pumpUntil(const std::function<bool()>& holds, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Handles all that is already waiting, without blocking, so that the condition sees the
        // newest state and Listeners have their events.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (holds()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Asleep until something arrives from the bus (an event, a change of the tree), or, for a change
        // the program tells no one of, half a second passes: the condition costs the program a round trip
        // for each object it reads, so it is asked again when something may have changed, not on a tick.
        auto* tick = g_timeout_source_new(static_cast<guint>(std::min<long long>(500, left.count())));
        // The callback has nothing to do: its firing is what wakes the blocking iteration below.
        // With 40 seconds left it fires after 500 ms, with 120 ms left after 120.
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        // If an event ended the wait, the timer is still attached; without this, unused timers
        // would gather in the context and wake later rounds.
        g_source_destroy(tick);
        g_source_unref(tick);
    }
}

// Registers with `this` as the callback's data, so the Listener must stay at its address until its
// destructor has deregistered it.
AccessibilityBus::Listener::Listener(const std::string& event) : m_event(event) {
    auto* listener = atspi_event_listener_new(reinterpret_cast<AtspiEventListenerCB>(onEvent), this, nullptr);
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, event.c_str(), &error)) {
        forget(error);
        // A constructor that throws gets no destructor call, so the reference is given back here.
        g_object_unref(listener);
        throw std::runtime_error("cannot listen to " + event);
    }
    m_listener = listener;
}

AccessibilityBus::Listener::~Listener() {
    auto* listener = static_cast<AtspiEventListener*>(m_listener);
    GError* error = nullptr;
    // Deregistered before the reference is dropped, so that no later event is sent to a destroyed
    // Listener.
    atspi_event_listener_deregister(listener, m_event.c_str(), &error);
    forget(error);
    g_object_unref(listener);
}

// Keeps the event's source in m_received, in order of arrival. Called from the main context, so
// nothing is added unless that is being run, as in pumpUntil.
void AccessibilityBus::Listener::onEvent(void* data, void* self) {
    auto* event = static_cast<AtspiEvent*>(data);
    auto* listener = static_cast<Listener*>(self);
    const bool stateChange = std::string_view(event->type).starts_with("object:state-changed");
    // For a state change, detail1 is 1 when the state is gained and 0 when it is lost: with
    // "object:state-changed:focused", the control that gets the focus is kept and the one that
    // loses it is not. Other events are kept whatever their detail.
    if (event->source && (!stateChange || event->detail1 == 1))
        listener->m_received.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
    // libatspi hands the event over to the callback, which must free it. The source outlives it
    // through the extra reference taken above.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace screentest
