#pragma once

#include <appkit/Forward.h>
#include <appkit/PropertyTable.h>

#include <foundation/Object.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Interface files
// ---------------
// An interface file is JSON, named <Name>.ui.json in the main bundle's resources folder
// (VelloranForPhotos/resources/), and describes the objects a window or view controller owns:
//
//   {
//     "format": 1,
//     "ownerClass": "TagFilterOptionsWindowController",
//     "objects": [
//       { "class": "Window", "id": "window", "ownerOutlet": "window",
//         "title": "Tags", "frame": [0, 0, 480, 360], "delegate": "owner",
//         "contentView": { "class": "View", "subviews": [
//           { "class": "Button", "ownerOutlet": "okButton", "title": "OK", "frame": [380, 12, 88, 28],
//             "action": "validateSheet:", "target": "owner", "keyEquivalent": "\r" },
//           { "class": "Button", "title": "Cancel", "action": "cancelSheet:" } ] } }
//     ]
//   }
//
// Each object description has "class" (a class registered with InterfaceRegistry) and optionally "id"
// (a name other descriptions refer to) and "ownerOutlet" (the outlet of the file's owner, or a list of
// outlets, that this object fills). Every other key is, looked up along the class chain, either an
// outlet of the object (its value the id of another object, "owner" for the file's owner) or a property
// (set through the class's setter, in the order written; child objects such as "subviews",
// "contentView", "items", "menu" or "prototypes" are properties holding descriptions). "target":
// absent, an action goes along the responder chain ("firstResponder" says so explicitly).
//
// Loading makes every object, sets its properties, connects outlets, targets, delegates and data
// sources once all objects exist, then calls awakeFromNib() on each object it made, in the order made.
// A malformed file, an unknown class, key or id, or an object of the wrong class for an outlet stops
// the program with a message naming the file. The owner's outlets that the file leaves unconnected
// remember the file's name, so that code reading one stops the program with a message naming both.
//
// "prototypes" (tables, outlines) hold descriptions that are not built at load: the table makes a
// fresh copy of one, by its "identifier", each time it needs a cell (Prototype::instantiate).

namespace appkit {

struct InterfaceContents {
    std::string fileName;
    std::vector<Ref<foundation::Object>> topLevelObjects;
    std::map<std::string, Ref<foundation::Object>> objectsByID;

    template <class T> Ref<T> object(const std::string& id) const {
        auto it = objectsByID.find(id);
        return it == objectsByID.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
};

// A description kept to be built again and again, with its own ids; "owner" in it means the owner
// given to instantiate().
class Prototype : public foundation::Object {
    VL_OBJECT(Prototype, foundation::Object)
public:
    const std::string& identifier() const { return m_identifier; }
    const std::string& rootClassName() const { return m_className; }
    const InterfaceJSON& description() const { return m_description; }
    // A fresh object tree, connected and awoken.
    Ref<foundation::Object> instantiate(const Ref<foundation::Object>& owner) const;

protected:
    Prototype(InterfaceJSON description, std::string fileName);

private:
    InterfaceJSON m_description;
    std::string m_fileName;
    std::string m_identifier;
    std::string m_className;
};

// The loader's state while it builds one file, handed to property setters that build child objects.
class InterfaceContext {
public:
    InterfaceContext(std::string fileName, Ref<foundation::Object> owner);
    ~InterfaceContext();
    InterfaceContext(const InterfaceContext&) = delete;
    InterfaceContext& operator=(const InterfaceContext&) = delete;

    // Builds one object description (properties set now, connections recorded for later).
    Ref<foundation::Object> build(const InterfaceJSON& description);
    // Builds and checks the class; a wrong class stops the program naming the key.
    template <class T> Ref<T> buildAs(const InterfaceJSON& description, std::string_view key) {
        auto object = build(description);
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) fail(std::string(key) + " must hold a " + std::string(T::staticClassName()));
        return typed;
    }
    template <class T>
    std::vector<Ref<T>> buildListAs(const InterfaceJSON& descriptions, std::string_view key) {
        std::vector<Ref<T>> objects;
        if (!descriptions.is_array()) fail(std::string(key) + " must be a list of objects");
        for (auto& description : descriptions)
            objects.push_back(buildAs<T>(description, key));
        return objects;
    }
    Ref<Prototype> makePrototype(const InterfaceJSON& description);

    const std::string& fileName() const { return m_fileName; }
    Ref<foundation::Object> owner() const { return m_owner; }
    [[noreturn]] void fail(const std::string& message) const;

    // The loader's steps after building: connect everything, then awake every object made.
    void connect();
    void awake();
    const std::vector<Ref<foundation::Object>>& madeObjects() const { return m_made; }
    const std::map<std::string, Ref<foundation::Object>>& objectsByID() const { return m_ids; }

private:
    struct Connection {
        Ref<foundation::Object> object;
        std::string outlet;
        std::string targetID;
        Ref<foundation::Object> value;
    };
    Ref<foundation::Object> resolve(const std::string& id, const std::string& key) const;

    std::string m_fileName;
    Ref<foundation::Object> m_owner;
    std::vector<Ref<foundation::Object>> m_made;
    std::map<std::string, Ref<foundation::Object>> m_ids;
    std::vector<Connection> m_connections;
    std::vector<std::string> m_path;
};

class InterfaceLoader {
public:
    static constexpr std::string_view fileExtension = "ui.json";

    // Loads <name>.ui.json from the main bundle with the owner; a missing file stops the program.
    static InterfaceContents load(std::string_view name, const Ref<foundation::Object>& owner);
    static bool exists(std::string_view name);
    // Tests: a folder searched before the main bundle (none: the main bundle only).
    static void setSearchFolderForTesting(std::string folder);
    static InterfaceContents loadFile(const std::string& path, const Ref<foundation::Object>& owner);
    static InterfaceContents loadString(std::string_view text, const std::string& fileName,
                                        const Ref<foundation::Object>& owner);
};

// Checks a file against the classes it names without making anything: JSON shape, classes, property
// keys and their value shapes, outlets and the classes they expect, ids, the owner's required outlets,
// and actions (the target's class must answer the selector; with no target some registered class must).
// Each problem is one line "<file>: <where>: <what>"; none means the file is sound.
std::vector<std::string> checkInterfaceFile(const std::string& path);
std::vector<std::string> checkInterfaceText(std::string_view text, const std::string& fileName);
// Every *.ui.json below the folder.
std::vector<std::string> checkInterfaceFolder(const std::string& folder);

} // namespace appkit
