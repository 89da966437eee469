/*
 * Keeps one description per class name in a process-wide map and answers questions about classes
 * by name. Inheritance is not stored as pointers: a chain walk looks up a name, then that entry's
 * superclassName, and ends at the first name nobody registered. Entries are neither removed nor
 * replaced, which is why find() can hand out a bare pointer after letting go of the lock.
 */
#include <appkit/InterfaceRegistry.h>

#include <map>
#include <memory>
#include <mutex>

namespace appkit {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<InterfaceClassInfo>, std::less<>> classes;
};

Registry& registry() {
    // Not deleted, so pointers into it stay good even while other statics are destroyed at exit.
    static auto* r = new Registry;
    return *r;
}

} // namespace

void InterfaceRegistry::add(InterfaceClassInfo info) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering twice keeps the first description, whose entries loaders may be holding.
    auto name = info.name;
    if (r.classes.find(name) == r.classes.end())
        r.classes[name] = std::make_unique<InterfaceClassInfo>(std::move(info));
}

const InterfaceClassInfo* InterfaceRegistry::find(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second.get();
}

bool InterfaceRegistry::isSubclass(std::string_view name, std::string_view ancestor) {
    // True even when the name itself is not registered, since the chain is not consulted.
    if (ancestor == "Object") return true;
    for (auto* info = find(name); info; info = find(info->superclassName)) {
        if (info->name == ancestor) return true;
    }
    return false;
}

const OutletTable::Entry* InterfaceRegistry::findOutlet(std::string_view className, std::string_view outlet) {
    // find() locks afresh at each step. The nearest class wins, so a subclass's outlet hides an
    // ancestor's of the same name.
    for (auto* info = find(className); info; info = find(info->superclassName)) {
        if (auto* entry = info->outlets.find(outlet)) return entry;
    }
    return nullptr;
}

const PropertyTable::Entry* InterfaceRegistry::findProperty(std::string_view className,
                                                            std::string_view key) {
    for (auto* info = find(className); info; info = find(info->superclassName)) {
        if (auto* entry = info->properties.find(key)) return entry;
    }
    return nullptr;
}

bool InterfaceRegistry::answers(std::string_view className, foundation::Selector action) {
    auto* info = find(className);
    return info && info->actions && info->actions->find(action) != nullptr;
}

bool InterfaceRegistry::anyClassAnswers(foundation::Selector action) {
    auto& r = registry();
    // The mutex is not recursive, so find() must not be called inside this loop.
    std::lock_guard lock(r.mutex);
    for (auto& [name, info] : r.classes) {
        if (info->actions && info->actions->find(action)) return true;
    }
    return false;
}

std::vector<const OutletTable::Entry*> InterfaceRegistry::allOutlets(std::string_view className) {
    std::vector<const OutletTable::Entry*> outlets;
    // Nearest class first; an outlet name declared again in a subclass appears twice.
    for (auto* info = find(className); info; info = find(info->superclassName)) {
        for (auto& entry : info->outlets.entries())
            outlets.push_back(&entry);
    }
    return outlets;
}

std::vector<std::string> InterfaceRegistry::classNames() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (auto& [name, info] : r.classes)
        names.push_back(name);
    return names;
}

} // namespace appkit
