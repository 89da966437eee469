#pragma once

#include <appkit/Forward.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace appkit {

// The views (or items) that a list has scrolled out, kept by identifier until the list shows another
// row of that kind, and the factories that make new ones when none waits. The last one queued comes
// back first; one without an identifier is not kept, since nothing could ask for it again.
template <typename T, typename Factory> class ReuseQueue {
public:
    void registerFactory(const std::string& identifier, Factory factory) {
        m_factories[identifier] = std::move(factory);
    }
    // Sorted.
    std::vector<std::string> identifiers() const {
        std::vector<std::string> identifiers;
        for (const auto& [identifier, factory] : m_factories)
            identifiers.push_back(identifier);
        std::sort(identifiers.begin(), identifiers.end());
        return identifiers;
    }

    void enqueue(const Ref<T>& object) {
        if (!object || object->identifier().empty()) return;
        m_queued[object->identifier()].push_back(object);
    }
    // Null when none waits.
    Ref<T> dequeue(const std::string& identifier) {
        auto queued = m_queued.find(identifier);
        if (queued == m_queued.end() || queued->second.empty()) return nullptr;
        auto object = std::move(queued->second.back());
        queued->second.pop_back();
        return object;
    }
    // A new one from the identifier's factory; null when none is registered.
    template <typename... Args> Ref<T> make(const std::string& identifier, Args&&... args) const {
        auto factory = m_factories.find(identifier);
        if (factory == m_factories.end()) return nullptr;
        return factory->second(std::forward<Args>(args)...);
    }

private:
    std::unordered_map<std::string, std::vector<Ref<T>>> m_queued;
    std::unordered_map<std::string, Factory> m_factories;
};

} // namespace appkit
