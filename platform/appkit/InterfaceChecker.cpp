/*
 * Validates interface files against the class registry without building their objects, and returns
 * the problems as lines of text where the loader would stop. A folder is reduced to a sorted list
 * of files; each is read, parsed and given to a fresh Checker. The Checker works in two passes: it
 * first gathers ids with their classes, then checks each description and recurses into its
 * children, so references may point forward. Owner outlets met on the way are remembered and
 * compared with the required ones at the end. The rules run parallel to InterfaceContext::build
 * and connect, so a change to the format concerns both.
 */
#include <appkit/InterfaceLoader.h>

#include <appkit/InterfaceRegistry.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace appkit {

namespace {

// Walks a file's descriptions the way the loader would, collecting problems instead of stopping.
class Checker {
public:
    explicit Checker(std::string fileName) : m_file(std::move(fileName)) {}

    // Stops early only when the document is no object or has no list of objects; other problems
    // are recorded and the walk goes on. The findings collect in members that are not reset, so
    // one Checker serves one document.
    std::vector<std::string> run(const InterfaceJSON& document) {
        if (!document.is_object()) {
            problem("file", "the file must hold a JSON object");
            return m_problems;
        }
        // The integer test comes first because get<int>() throws on a string. A file without the
        // key is accepted, while 1.0 is refused, since it parses as a floating-point number.
        if (auto it = document.find("format");
            it != document.end() && (!it->is_number_integer() || it->get<int>() != 1))
            problem("format", "unknown format (format 1 is read)");
        if (auto it = document.find("ownerClass"); it != document.end()) {
            // A refused class leaves m_ownerClass empty, which skips the required-outlet test
            // below and makes references to the owner a problem.
            if (!it->is_string() || !InterfaceRegistry::find(it->get<std::string>()))
                problem("ownerClass", "the owner's class " + it->dump() + " is not registered");
            else
                m_ownerClass = it->get<std::string>();
        }
        for (auto& [key, value] : document.items()) {
            if (key != "format" && key != "ownerClass" && key != "objects")
                problem(key, "unknown top-level key");
        }
        auto objects = document.find("objects");
        if (objects == document.end() || !objects->is_array()) {
            problem("objects", "the file needs an \"objects\" list");
            return m_problems;
        }
        // Gathering the ids before any check lets objects[0] name an id that appears only in
        // objects[3].
        Scope scope;
        for (auto& description : *objects)
            collectIDs(description, scope);
        for (std::size_t i = 0; i < objects->size(); ++i)
            check((*objects)[i], "objects[" + std::to_string(i) + "]", scope);
        // This has to follow the walk, because check fills m_connectedOwnerOutlets as it meets
        // each "ownerOutlet".
        if (!m_ownerClass.empty()) {
            for (auto* entry : InterfaceRegistry::allOutlets(m_ownerClass)) {
                if (entry->need == OutletTable::Need::required && !m_connectedOwnerOutlets.count(entry->name))
                    problem("owner", "the required outlet \"" + entry->name + "\" of " + m_ownerClass +
                                         " is not connected");
            }
        }
        return m_problems;
    }

private:
    using Scope = std::map<std::string, std::string>; // id -> class

    void problem(const std::string& where, const std::string& what) {
        m_problems.push_back(m_file + ": " + where + ": " + what);
    }

    // Tests only that the key exists, so check still has to test that the class is a string before
    // reading it.
    static bool isDescription(const InterfaceJSON& value) {
        return value.is_object() && value.contains("class");
    }

    // Ids of one scope; prototypes open their own.
    void collectIDs(const InterfaceJSON& description, Scope& scope) {
        if (!isDescription(description)) return;
        auto className =
            description["class"].is_string() ? description["class"].get<std::string>() : std::string();
        if (auto it = description.find("id"); it != description.end() && it->is_string()) {
            // emplace keeps the first entry, so classOf answers with the first object's class. The
            // repeated id goes into the set and check reports it at each object that bears it: two
            // buttons called "ok" give two problems.
            if (!scope.emplace(it->get<std::string>(), className).second)
                m_duplicateIDs.insert(it->get<std::string>());
        }
        for (auto& [key, value] : description.items()) {
            // The registry tells which key holds prototypes. Their ids are left out here, since
            // checkChildren gives each prototype a scope of its own; other nested descriptions
            // share this scope, even under a key the class does not know.
            auto* property = InterfaceRegistry::findProperty(className, key);
            if (property && property->kind == ValueKind::prototypes) continue;
            if (isDescription(value))
                collectIDs(value, scope);
            else if (value.is_array())
                for (auto& element : value)
                    collectIDs(element, scope);
        }
    }

    // An empty result means that no class is known, either because the id is missing or because
    // the file declares no usable owner class.
    std::string classOf(const std::string& id, const Scope& scope) const {
        if (id == "owner") return m_ownerClass;
        auto it = scope.find(id);
        return it == scope.end() ? std::string() : it->second;
    }

    // Compares the JSON shape and not the values: [10, 20] fits a point or a size, [0, 0, 100, 50]
    // a rect or insets. An empty list passes as strings, objects or prototypes, because all_of is
    // true for an empty range.
    static bool shapeMatches(ValueKind kind, const InterfaceJSON& value) {
        auto numbers = [&](std::size_t n) {
            return value.is_array() && value.size() == n &&
                   std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_number(); });
        };
        switch (kind) {
        case ValueKind::string:
            return value.is_string();
        case ValueKind::boolean:
            return value.is_boolean();
        case ValueKind::number:
            return value.is_number();
        case ValueKind::point:
        case ValueKind::size:
            return numbers(2);
        case ValueKind::rect:
        case ValueKind::insets:
            return numbers(4);
        case ValueKind::strings:
            return value.is_array() &&
                   std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_string(); });
        case ValueKind::object:
            return isDescription(value);
        case ValueKind::objects:
        case ValueKind::prototypes:
            return value.is_array() &&
                   std::all_of(value.begin(), value.end(), [](auto& v) { return isDescription(v); });
        case ValueKind::any:
            return true;
        }
        return false;
    }

    void checkConnection(const std::string& where, const std::string& outlet, const OutletTable::Entry& entry,
                         const std::string& targetID, const Scope& scope) {
        // "firstResponder" and "owner" are words of the format and not ids, so they are dealt with
        // before the scope is searched.
        if (targetID == "firstResponder") {
            if (outlet != "target") problem(where, "only a target can be the first responder");
            return;
        }
        if (targetID == "owner" && m_ownerClass.empty()) {
            problem(where, outlet + " names the owner, but the file has no \"ownerClass\"");
            return;
        }
        auto targetClass = classOf(targetID, scope);
        if (targetClass.empty()) {
            problem(where, outlet + " names \"" + targetID + "\", but no object has that id");
            return;
        }
        // An outlet typed "Object" takes any class, so the registry is asked only about narrower
        // types.
        if (entry.typeName != "Object" && !InterfaceRegistry::isSubclass(targetClass, entry.typeName))
            problem(where, "the outlet " + outlet + " needs a " + entry.typeName + ", not a " + targetClass);
    }

    void check(const InterfaceJSON& description, const std::string& where, const Scope& scope) {
        if (!isDescription(description)) {
            problem(where, "an object description must be a JSON object with a \"class\"");
            return;
        }
        if (!description["class"].is_string()) {
            problem(where, "\"class\" must be a class name");
            return;
        }
        auto className = description["class"].get<std::string>();
        // Builds the label for later messages from the position, class and id, such as "objects[0]
        // (Button#ok)"; a key is then added as ".title". Problems with the id itself use the bare
        // position, as the label is not finished yet.
        std::string here = where + " (" + className;
        if (auto id = description.find("id"); id != description.end()) {
            if (!id->is_string() || id->get<std::string>().empty())
                problem(where, "\"id\" must be a non-empty string");
            else {
                here += "#" + id->get<std::string>();
                if (m_duplicateIDs.count(id->get<std::string>()))
                    problem(where, "the id \"" + id->get<std::string>() + "\" is used twice");
                // References to these two words never reach the id lookup, so an object with such
                // an id could not be named by another.
                if (*id == "owner" || *id == "firstResponder")
                    problem(where, "\"" + id->get<std::string>() + "\" is reserved and cannot be an id");
            }
        }
        here += ")";
        auto* info = InterfaceRegistry::find(className);
        // A class may be registered without a factory. It can then be an "ownerClass", which needs
        // only the registry entry, but not the class of a described object.
        if (!info || !info->factory) {
            problem(here, "the class " + className + " is not registered for interface files");
            return;
        }
        if (auto it = description.find("ownerOutlet"); it != description.end()) {
            std::vector<std::string> names;
            if (it->is_string())
                names.push_back(it->get<std::string>());
            else if (it->is_array())
                for (auto& n : *it)
                    names.push_back(n.is_string() ? n.get<std::string>() : std::string());
            else
                problem(here, "\"ownerOutlet\" must be a name or a list of names");
            for (auto& name : names) {
                if (m_ownerClass.empty()) {
                    problem(here, "\"ownerOutlet\" " + name + " needs the file's \"ownerClass\"");
                    continue;
                }
                auto* entry = InterfaceRegistry::findOutlet(m_ownerClass, name);
                if (!entry) {
                    problem(here, m_ownerClass + " has no outlet \"" + name + "\"");
                    continue;
                }
                if (entry->typeName != "Object" && !InterfaceRegistry::isSubclass(className, entry->typeName))
                    problem(here, "the owner's outlet " + name + " needs a " + entry->typeName + ", not a " +
                                      className);
                // Noted even when the class does not fit, so that one mistake is not reported
                // again as an unconnected required outlet.
                m_connectedOwnerOutlets.insert(name);
            }
        }
        // An action without a target goes to the first responder. The loop replaces this when it
        // meets a "target", and the action is checked after the loop, so the order of the keys
        // does not matter.
        std::string targetID = "firstResponder";
        for (auto& [key, value] : description.items()) {
            if (key == "class" || key == "id" || key == "ownerOutlet") continue;
            auto* outlet = InterfaceRegistry::findOutlet(className, key);
            auto* property = InterfaceRegistry::findProperty(className, key);
            std::string at = here + "." + key;
            // A key may be both outlet and property: a string is then read as an id and anything
            // else as the property's value. The loader makes the same choice.
            if (outlet && (value.is_string() || !property)) {
                if (!value.is_string()) {
                    problem(at, "an outlet's value is the id of an object, or \"owner\"");
                    continue;
                }
                if (key == "target") targetID = value.get<std::string>();
                checkConnection(at, key, *outlet, value.get<std::string>(), scope);
                continue;
            }
            if (!property) {
                problem(at, className + " has no property or outlet \"" + key + "\"");
                continue;
            }
            // A value of the wrong shape is not searched for children, because checkChildren
            // relies on prototypes being a list.
            if (!shapeMatches(property->kind, value)) {
                problem(at, "the value " + value.dump() + " has the wrong shape");
                continue;
            }
            checkChildren(property->kind, value, at, scope);
        }
        if (auto action = description.find("action"); action != description.end() && action->is_string()) {
            foundation::Selector selector(action->get<std::string>());
            std::string at = here + ".action";
            // Which object is first responder is known only at run time, so it is enough that some
            // registered class answers the action. With a named target, that object's class must
            // answer.
            if (targetID == "firstResponder") {
                if (!InterfaceRegistry::anyClassAnswers(selector))
                    problem(at, "no registered class answers \"" + action->get<std::string>() + "\"");
            } else {
                auto targetClass = classOf(targetID, scope);
                // An empty class has already been reported by checkConnection, so it is passed
                // over here.
                if (!targetClass.empty() && !InterfaceRegistry::answers(targetClass, selector))
                    problem(at, targetClass + " does not answer \"" + action->get<std::string>() + "\"");
            }
        }
    }

    void checkChildren(ValueKind kind, const InterfaceJSON& value, const std::string& at,
                       const Scope& scope) {
        if (kind == ValueKind::prototypes) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                // The fresh scope means a prototype cannot name ids outside itself, nor be named
                // from outside. This matches Prototype::instantiate, which builds with a context
                // of its own.
                Scope own;
                collectIDs(value[i], own);
                auto outerOwner = m_connectedOwnerOutlets;
                check(value[i], at + "[" + std::to_string(i) + "]", own);
                // A prototype's owner outlets belong to whoever instantiates it, not to the file's owner.
                m_connectedOwnerOutlets = std::move(outerOwner);
            }
            return;
        }
        if (isDescription(value)) {
            check(value, at, scope);
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Lists of strings or numbers come through here too; their elements hold nothing
                // to descend into.
                if (isDescription(value[i])) check(value[i], at + "[" + std::to_string(i) + "]", scope);
            }
        }
    }

    std::string m_file;
    std::string m_ownerClass;
    std::vector<std::string> m_problems;
    std::set<std::string> m_connectedOwnerOutlets;
    std::set<std::string> m_duplicateIDs;
};

} // namespace

std::vector<std::string> checkInterfaceText(std::string_view text, const std::string& fileName) {
    InterfaceJSON document;
    try {
        // A syntax error becomes a list with one problem, so callers handle broken JSON like any
        // other finding.
        document = InterfaceJSON::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return {fileName + ": file: not valid JSON: " + error.what()};
    }
    return Checker(fileName).run(document);
}

std::vector<std::string> checkInterfaceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    auto name = std::filesystem::path(path).filename().string();
    if (!in) return {name + ": file: cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    return checkInterfaceText(text.str(), name);
}

std::vector<std::string> checkInterfaceFolder(const std::string& folder) {
    std::vector<std::string> problems;
    std::error_code error;
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        // The suffix includes the dot, and the name must be longer than it, so a file called just
        // by the extension is not taken.
        std::string suffix = "." + std::string(InterfaceLoader::fileExtension);
        if (entry.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix))
            files.push_back(entry.path().string());
    }
    // Directory iteration promises no order; sorting the paths keeps the report the same from run
    // to run.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        auto found = checkInterfaceFile(file);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

} // namespace appkit
