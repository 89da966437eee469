#include <foundation/Object.h>

#include <mutex>

namespace foundation {

const ActionTable& Object::classActionTable() {
    static const ActionTable table;
    return table;
}

bool Object::perform(Selector selector, const Ref<Object>& sender) {
    auto* entry = actionTable().find(selector);
    if (!entry || !entry->perform) return false;
    entry->perform(*this, sender);
    return true;
}

bool Object::validateAction(Selector selector, const Ref<Object>& item) const {
    auto* entry = actionTable().find(selector);
    return entry && entry->validates(*this, item);
}

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassRegistry::Factory, std::less<>> factories;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

} // namespace

void ClassRegistry::registerClass(std::string name, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[std::move(name)] = std::move(factory);
}

bool ClassRegistry::isRegistered(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.find(name) != r.factories.end();
}

Ref<Object> ClassRegistry::create(std::string_view name) {
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(name);
        if (it == r.factories.end()) return nullptr;
        factory = it->second;
    }
    return factory();
}

} // namespace foundation
