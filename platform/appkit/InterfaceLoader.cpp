/*
 * Turns JSON descriptions into connected objects in three steps whose order matters: build makes
 * the objects, sets their properties and records outlets, connect resolves the recorded ids, and
 * awake notifies the objects. Loading by name finds the file, takes its parsed document from a
 * cache and runs the steps with one InterfaceContext, which holds the ids, connections and made
 * objects. A Prototype keeps its description and repeats the steps, with a new context, at each
 * instantiation. Mistakes end in foundation::fatal, with the path to the object concerned when
 * there is one.
 */
#include <appkit/InterfaceLoader.h>

#include <appkit/InterfaceRegistry.h>
#include <appkit/NibObject.h>
#include <appkit/View.h>

#include <foundation/Bundle.h>
#include <foundation/Fatal.h>
#include <foundation/Joined.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace appkit {

namespace {

// These keys are handled by build itself and are not looked up as properties or outlets.
bool isReservedKey(std::string_view key) {
    return key == "class" || key == "id" || key == "ownerOutlet";
}

std::string describe(const InterfaceJSON& description) {
    // value() throws when the key exists with another type, so build calls this only after it has
    // seen that the class is a string.
    std::string text = description.value("class", std::string("?"));
    if (auto it = description.find("id"); it != description.end() && it->is_string())
        text += "#" + it->get<std::string>();
    return text;
}

} // namespace

// Context

InterfaceContext::InterfaceContext(std::string fileName, Ref<foundation::Object> owner)
    : m_fileName(std::move(fileName)), m_owner(std::move(owner)) {}

InterfaceContext::~InterfaceContext() = default;

// Callers use the value they have just tested right after this call, so it must not return. The
// path reads like "Window#main > contentView > Button#ok".
void InterfaceContext::fail(const std::string& message) const {
    const auto where = foundation::joined(m_path, " > ");
    foundation::fatal("Interface file \"" + m_fileName + "\"" + (where.empty() ? "" : ", " + where) + ": " +
                      message);
}

// Setters receive this context, so one whose value holds descriptions can call build again; m_path
// grows and shrinks with that nesting.
Ref<foundation::Object> InterfaceContext::build(const InterfaceJSON& description) {
    if (!description.is_object()) fail("an object description must be a JSON object");
    auto classIt = description.find("class");
    if (classIt == description.end() || !classIt->is_string())
        fail("an object description needs a \"class\"");
    std::string className = classIt->get<std::string>();
    m_path.push_back(describe(description));
    auto* info = InterfaceRegistry::find(className);
    if (!info || !info->factory) fail("the class " + className + " is not registered for interface files");
    auto object = info->factory();
    // The object is recorded before its properties are set, so it precedes the objects nested in
    // it when connect and awake go through the list.
    m_made.push_back(object);

    if (auto it = description.find("id"); it != description.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) fail("\"id\" must be a non-empty string");
        auto id = it->get<std::string>();
        if (id == "owner" || id == "firstResponder") fail("\"" + id + "\" is reserved and cannot be an id");
        if (!m_ids.emplace(id, object).second) fail("the id \"" + id + "\" is used twice");
    }
    if (auto it = description.find("ownerOutlet"); it != description.end()) {
        std::vector<std::string> names;
        if (it->is_string())
            names.push_back(it->get<std::string>());
        else if (it->is_array())
            for (auto& name : *it)
                names.push_back(name.is_string() ? name.get<std::string>() : std::string());
        for (auto& name : names) {
            if (name.empty()) fail("\"ownerOutlet\" must be a name or a list of names");
            // The object is at hand, so it is stored as the value and the target id stays empty.
            // m_owner may be null here; connect reports that.
            m_connections.push_back({m_owner, name, {}, object});
        }
    }

    for (auto& [key, value] : description.items()) {
        if (isReservedKey(key)) continue;
        auto* outlet = InterfaceRegistry::findOutlet(className, key);
        auto* property = InterfaceRegistry::findProperty(className, key);
        // For a key that is both outlet and property, the JSON type decides: a string names an
        // object, and any other value goes to the property's setter.
        if (outlet && (value.is_string() || !property)) {
            if (!value.is_string())
                fail(key + " is an outlet: its value is the id of an object, or \"owner\"");
            // Only the id is stored, because the object it names may not have been built yet.
            m_connections.push_back({object, key, value.get<std::string>(), nullptr});
            continue;
        }
        if (!property) fail(className + " has no property or outlet \"" + key + "\"");
        m_path.push_back(key);
        // Exceptions from the setter are caught while the key is still on the path, so the message
        // names the property as well as the object.
        try {
            property->set(*object, value, *this);
        } catch (const InterfaceValueError& error) {
            fail(error.what());
        } catch (const nlohmann::json::exception& error) {
            fail(error.what());
        }
        m_path.pop_back();
    }
    m_path.pop_back();
    return object;
}

// Checks the class now but builds nothing, so an unknown class shows up when the file loads and
// not at the first instantiation.
Ref<Prototype> InterfaceContext::makePrototype(const InterfaceJSON& description) {
    if (!description.is_object() || !description.contains("class"))
        fail("a prototype must be an object description");
    auto* info = InterfaceRegistry::find(description.value("class", std::string()));
    if (!info || !info->factory)
        fail("the prototype's class " + description.value("class", std::string()) + " is not registered");
    return foundation::make<Prototype>(description, m_fileName);
}

// Null is a valid result and stands for the first responder. An unknown id, or an owner that is
// not there, fails instead.
Ref<foundation::Object> InterfaceContext::resolve(const std::string& id, const std::string& key) const {
    if (id == "owner") {
        if (!m_owner) fail(key + " names the owner, but the file was loaded without one");
        return m_owner;
    }
    if (id == "firstResponder") {
        if (key != "target") fail(key + ": only a target can be the first responder");
        return nullptr;
    }
    auto it = m_ids.find(id);
    if (it == m_ids.end()) fail(key + " names \"" + id + "\", but no object has that id");
    return it->second;
}

// Needs all objects to be built, since an outlet may name one that comes later in the file.
void InterfaceContext::connect() {
    for (auto& connection : m_connections) {
        if (!connection.object)
            fail("\"ownerOutlet\" " + connection.outlet + " needs the file to be loaded with an owner");
        auto value = connection.value ? connection.value : resolve(connection.targetID, connection.outlet);
        auto objectClass = std::string(connection.object->className());
        auto* entry = InterfaceRegistry::findOutlet(objectClass, connection.outlet);
        if (!entry) fail(objectClass + " has no outlet \"" + connection.outlet + "\"");
        // A null value, meaning the first responder, has no class to compare and goes straight to
        // the outlet.
        if (value && !entry->accepts(*value))
            fail("the outlet " + connection.outlet + " of " + objectClass + " needs a " + entry->typeName +
                 ", not a " + std::string(value->className()));
        entry->connect(*connection.object, value);
        if (connection.object == m_owner) {
            // A view takes its name from the first owner outlet that holds it; a name it already
            // has is kept.
            if (auto view = std::dynamic_pointer_cast<View>(value); view && view->outletName().empty())
                view->setOutletName(connection.outlet);
        }
    }
    // Outlets remember the file, so that one left unconnected can say where it should have come from.
    auto note = [&](const Ref<foundation::Object>& object) {
        for (auto* entry : InterfaceRegistry::allOutlets(object->className())) {
            if (entry->note) entry->note(*object, entry->name, m_fileName);
        }
    };
    // The owner was not made by this context, so it is missing from m_made and needs its own call.
    if (m_owner) note(m_owner);
    for (auto& object : m_made)
        note(object);
}

// Runs after connect, so awakeFromNib can use the outlets. Objects that are not NibObjects are
// passed over.
void InterfaceContext::awake() {
    for (auto& object : m_made) {
        if (auto* awakable = dynamic_cast<NibObject*>(object.get())) awakable->awakeFromNib();
    }
}

// Prototype

Prototype::Prototype(InterfaceJSON description, std::string fileName)
    : m_description(std::move(description)), m_fileName(std::move(fileName)) {
    m_className = m_description.value("class", std::string());
    if (auto it = m_description.find("identifier"); it != m_description.end() && it->is_string())
        m_identifier = it->get<std::string>();
}

// Each call has its own context and so its own table of ids, which lets the same ids recur in
// every instance. The owner is the one given here, which need not be the owner of the file that
// holds the prototype.
Ref<foundation::Object> Prototype::instantiate(const Ref<foundation::Object>& owner) const {
    InterfaceContext context(m_fileName, owner);
    auto root = context.build(m_description);
    context.connect();
    context.awake();
    return root;
}

// Loader

namespace {

InterfaceJSON parsedInterface(std::string_view text, const std::string& fileName) {
    try {
        return InterfaceJSON::parse(text);
    } catch (const nlohmann::json::exception& error) {
        foundation::fatal("Interface file \"" + fileName + "\" is not valid JSON: " + error.what());
    }
}

InterfaceContents loadDocument(const InterfaceJSON& document, const std::string& fileName,
                               const Ref<foundation::Object>& owner) {
    InterfaceContext context(fileName, owner);
    if (!document.is_object()) context.fail("the file must hold a JSON object");
    if (auto it = document.find("format");
        it != document.end() && (!it->is_number_integer() || it->get<int>() != 1))
        context.fail("unknown format (this loader reads format 1)");
    // Compared only when an owner is given; its class must be the named one or a subclass of it.
    if (auto it = document.find("ownerClass"); it != document.end() && owner) {
        if (!it->is_string()) context.fail("\"ownerClass\" must be a class name");
        auto ownerClass = it->get<std::string>();
        if (!InterfaceRegistry::isSubclass(owner->className(), ownerClass) &&
            owner->className() != ownerClass)
            context.fail("the file is for a " + ownerClass + " but was loaded by a " +
                         std::string(owner->className()));
    }
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) context.fail("the file needs an \"objects\" list");
    InterfaceContents contents;
    contents.fileName = fileName;
    for (const auto& description : *objects)
        contents.topLevelObjects.push_back(context.build(description));
    context.connect();
    contents.objectsByID = context.objectsByID();
    context.awake();
    return contents;
}

// A window or view opened again builds from its file's parse of the last time while the file holds the
// same text: reading it costs little beside parsing it.
std::shared_ptr<const InterfaceJSON> cachedInterface(const std::string& path, const std::string& fileName) {
    struct Parse {
        std::string text;
        std::shared_ptr<const InterfaceJSON> document;
    };
    static std::mutex mutex;
    static std::map<std::string, Parse> parses;
    std::ifstream in(path, std::ios::binary);
    if (!in) foundation::fatal("Interface file \"" + path + "\" cannot be read");
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = std::move(read).str();
    {
        // The lock covers the lookup and the store but not the reading or parsing, so a slow file
        // does not hold up others. Two threads may parse the same file at once; the later store
        // then replaces the earlier one, and each caller's shared pointer keeps its own document
        // alive.
        std::lock_guard lock(mutex);
        if (auto it = parses.find(path); it != parses.end() && it->second.text == text)
            return it->second.document;
    }
    auto document = std::make_shared<const InterfaceJSON>(parsedInterface(text, fileName));
    std::lock_guard lock(mutex);
    // There is one entry for each path, so changed text replaces the old parse instead of adding
    // to it.
    parses[path] = Parse{std::move(text), document};
    return document;
}

} // namespace

InterfaceContents InterfaceLoader::loadString(std::string_view text, const std::string& fileName,
                                              const Ref<foundation::Object>& owner) {
    return loadDocument(parsedInterface(text, fileName), fileName, owner);
}

InterfaceContents InterfaceLoader::loadFile(const std::string& path, const Ref<foundation::Object>& owner) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. The cut is at the first
    // dot: "ui/Main.view.json" becomes "Main".
    auto name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    // The cache goes by the full path, so files with the same name in two folders stay apart.
    const auto document = cachedInterface(path, name);
    return loadDocument(*document, name, owner);
}

namespace {

// A static inside a function is made at its first use, so it is ready even if another file's
// static initialiser asks for it.
std::string& testFolder() {
    static std::string folder;
    return folder;
}

// A folder set for testing is searched first, and a name not found there still comes from the main
// bundle. exists and load both ask here, so they agree on which names can be found.
std::optional<foundation::URL> interfaceURL(std::string_view name) {
    if (!testFolder().empty()) {
        if (auto url = foundation::Bundle::withResourcesPath(testFolder())
                           ->url(name, InterfaceLoader::fileExtension))
            return url;
    }
    return foundation::Bundle::main()->url(name, InterfaceLoader::fileExtension);
}

} // namespace

void InterfaceLoader::setSearchFolderForTesting(std::string folder) {
    testFolder() = std::move(folder);
}

bool InterfaceLoader::exists(std::string_view name) {
    return interfaceURL(name).has_value();
}

// A missing file is fatal, so a caller for whom the file is optional should ask exists first.
InterfaceContents InterfaceLoader::load(std::string_view name, const Ref<foundation::Object>& owner) {
    auto url = interfaceURL(name);
    if (!url)
        foundation::fatal("No interface file named \"" + std::string(name) + "\" in " +
                          foundation::Bundle::main()->resourcesPath());
    return loadFile(url->path(), owner);
}

} // namespace appkit
