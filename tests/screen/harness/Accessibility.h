#pragma once

#include <graphics/Geometry.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _GDBusConnection GDBusConnection;

namespace screentest {

// An accessible object as an assistive technology holds it, through AT-SPI (libatspi): one reference,
// dropped with the object.
class Accessible {
public:
    Accessible() = default;
    // Takes the reference.
    explicit Accessible(AtspiAccessible* object) : m_object(object) {}
    Accessible(const Accessible& other);
    Accessible& operator=(const Accessible& other);
    Accessible(Accessible&& other) noexcept;
    Accessible& operator=(Accessible&& other) noexcept;
    ~Accessible();

    explicit operator bool() const { return m_object != nullptr; }
    AtspiAccessible* get() const { return m_object; }

    // What it says, as libatspi holds it: what the program's events told it since it last asked. Empty
    // or false for a null object.
    std::string role() const;
    std::string name() const;
    std::string description() const;
    bool has(const std::string& state) const;
    std::vector<Accessible> children() const;
    std::vector<std::string> actions() const;
    bool doAction(const std::string& name) const;
    // The text interface; none without it.
    std::optional<std::string> text() const;
    bool setText(const std::string& text) const;
    // The run of one look (attributes) around the offset, in characters, which a screen reader speaks
    // piece by piece; none without the text interface.
    std::optional<std::pair<int, int>> attributeRun(int offset) const;
    std::optional<double> value() const;
    bool setValue(double value) const;
    // Where it is on the screen (root coordinates, y down); none without the component interface.
    std::optional<graphics::Rect> extents() const;
    // The table interface.
    int rowCount() const;
    Accessible cellAt(int row, int column) const;
    bool operator==(const Accessible& other) const { return m_object == other.m_object; }

    // The first object below this one (depth first, this one included) that holds; null when none.
    // The children of objects that manage their descendants (tables, lists) are not walked.
    Accessible find(const std::function<bool(const Accessible&)>& holds) const;
    std::vector<Accessible> findAll(const std::function<bool(const Accessible&)>& holds) const;

private:
    AtspiAccessible* m_object{nullptr};
};

// What an object says in one line: role "name" [states], for messages.
std::string describe(const Accessible& object);

// What one object said when its whole tree was read at once.
struct ReadObject {
    std::string role;
    std::string name;
    // AT-SPI's states, one bit each (AtspiStateType).
    std::uint64_t states{0};
    bool has(const std::string& state) const;
};

// The test process's connection to AT-SPI's bus on a test's session bus. libatspi keeps one connection
// for the whole process, so a test file uses one session bus for all its programs.
class AccessibilityBus {
public:
    // Asks the session bus for AT-SPI's (which it starts by D-Bus activation) and waits, bounded, until
    // its registry answers; throws std::runtime_error otherwise.
    explicit AccessibilityBus(const std::string& sessionBusAddress, double seconds = 30);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // For the programs the test starts: where AT-SPI's bus is.
    const std::string& address() const { return m_address; }

    // The application of the process once it is on the bus with a window; null after the time.
    Accessible application(pid_t pid, double seconds = 60);
    // Every object below the application as it is now, the objects Accessible::findAll walks in the same
    // order: read in one call from the program's own cache of its objects (AT-SPI's GetItems, which a
    // screen reader reads a new window by), and object by object only below an object whose children
    // that cache does not hold all of (its count of children says more than it holds).
    std::vector<ReadObject> readTree(const Accessible& application) const;
    // Runs the test's main context (where AT-SPI's events arrive) until the condition holds or the time
    // is up; whether it held.
    static bool pumpUntil(const std::function<bool()>& holds, double seconds);

    // Events of a kind ("object:state-changed:focused"), as they arrive while the main context runs:
    // the object each came from.
    class Listener {
    public:
        explicit Listener(const std::string& event);
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        // The objects, those of detail 1 only for a state change (it turned on).
        const std::vector<Accessible>& received() const { return m_received; }
        void clear() { m_received.clear(); }

    private:
        static void onEvent(void* event, void* self);
        std::string m_event;
        void* m_listener{nullptr};
        std::vector<Accessible> m_received;
    };

private:
    std::string m_address;
    GDBusConnection* m_connection{nullptr};
};

} // namespace screentest
