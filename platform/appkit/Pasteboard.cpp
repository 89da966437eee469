/*
 * Keeps named pasteboards in one registry for the process and the items written to each. A
 * pasteboard is reached through withName, which makes it on first use, and general, drag and
 * withUniqueName all go through it. Changes to the contents raise the change count and then call
 * didChange, which passes news of the general pasteboard to the window server. Readers search the
 * items in order.
 */
#include <appkit/Pasteboard.h>

#include <appkit/WindowServer.h>

#include <foundation/RunLoop.h>
#include <foundation/UUID.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace appkit {

namespace {

struct PasteboardRegistry {
    std::mutex mutex;
    std::map<std::string, foundation::Ref<Pasteboard>> pasteboards;
};

PasteboardRegistry& pasteboardRegistry() {
    // Allocated once and not deleted, so the registry can still be used while other static objects
    // are being destroyed at exit.
    static auto* shared = new PasteboardRegistry;
    return *shared;
}

} // namespace

foundation::Ref<Pasteboard> Pasteboard::general() {
    return withName(generalName);
}

foundation::Ref<Pasteboard> Pasteboard::drag() {
    return withName(dragName);
}

foundation::Ref<Pasteboard> Pasteboard::withName(const std::string& name) {
    auto& shared = pasteboardRegistry();
    // Held over both lookup and creation, so two threads asking for a new name get the same
    // pasteboard. It guards the registry, not the contents of a pasteboard.
    std::lock_guard lock(shared.mutex);
    auto& slot = shared.pasteboards[name];
    if (!slot) slot = foundation::make<Pasteboard>(name);
    return slot;
}

foundation::Ref<Pasteboard> Pasteboard::withUniqueName() {
    return withName("unique." + foundation::UUID::random().uuidString());
}

void Pasteboard::resetAllForTesting() {
    std::map<std::string, foundation::Ref<Pasteboard>> old;
    {
        auto& shared = pasteboardRegistry();
        std::lock_guard lock(shared.mutex);
        // The old pasteboards are released after the lock is given up, so nothing their
        // destruction runs can block on the registry's mutex. References held elsewhere stay valid
        // but are no longer found by name.
        old.swap(shared.pasteboards);
    }
}

int Pasteboard::clearContents() {
    m_items.clear();
    ++m_changeCount;
    didChange();
    return m_changeCount;
}

void Pasteboard::didChange() {
    if (m_name != generalName || !foundation::RunLoop::isMainThread()) return;
    if (auto* server = WindowServer::current()) server->generalPasteboardDidChange(*this);
}

// A failing writer does not stop the others: with three writers of which the second is null, two
// items are added, the count grows by one and the result is false.
bool Pasteboard::writeObjects(const std::vector<foundation::Ref<PasteboardWriting>>& writers) {
    bool wroteEvery = true;
    for (const auto& writer : writers) {
        if (!writer) {
            wroteEvery = false;
            continue;
        }
        auto item = foundation::make<PasteboardItem>();
        for (const auto& type : writer->writableTypes()) {
            if (auto bytes = writer->pasteboardData(type)) item->setData(std::move(*bytes), type);
        }
        // An item is judged by the bytes it received, so a writer that names types but gives no
        // data for them adds nothing.
        if (item->types().empty()) {
            wroteEvery = false;
            continue;
        }
        m_items.push_back(std::move(item));
    }
    ++m_changeCount;
    didChange();
    return wroteEvery;
}

bool Pasteboard::setData(const foundation::Data& data, const PasteboardType& type) {
    if (m_items.empty()) m_items.push_back(foundation::make<PasteboardItem>());
    m_items.front()->setData(data, type);
    ++m_changeCount;
    didChange();
    return true;
}

bool Pasteboard::setString(std::string_view text, const PasteboardType& type) {
    return setData(foundation::dataFromString(text), type);
}

bool Pasteboard::writeFileURLs(const std::vector<foundation::URL>& urls) {
    // Returns before the count changes, so an empty list does not look like new contents to
    // readers.
    if (urls.empty()) return false;
    for (const auto& url : urls) {
        auto item = foundation::make<PasteboardItem>();
        item->setString(url.absoluteString(), PasteboardTypes::fileURL);
        m_items.push_back(std::move(item));
    }
    ++m_changeCount;
    didChange();
    return true;
}

std::vector<foundation::URL> Pasteboard::fileURLs() const {
    std::vector<foundation::URL> urls;
    for (const auto& item : m_items) {
        auto text = item->string(PasteboardTypes::fileURL);
        // Items without a file URL are passed over, so the result may be shorter than the item
        // list.
        if (!text) continue;
        if (auto url = foundation::URL::fromString(*text)) urls.push_back(std::move(*url));
    }
    return urls;
}

// Items holding A, B and then B, C give A, B, C.
std::vector<PasteboardType> Pasteboard::types() const {
    std::vector<PasteboardType> result;
    for (const auto& item : m_items) {
        for (auto& type : item->types()) {
            if (std::find(result.begin(), result.end(), type) == result.end())
                result.push_back(std::move(type));
        }
    }
    return result;
}

// The caller's order decides, not the pasteboard's: with A and B present, asking for B, A gives B.
std::optional<PasteboardType> Pasteboard::availableType(const std::vector<PasteboardType>& wanted) const {
    auto present = types();
    for (const auto& type : wanted) {
        if (std::find(present.begin(), present.end(), type) != present.end()) return type;
    }
    return std::nullopt;
}

// Each call searches on its own, so the data of two types may come from different items.
std::optional<foundation::Data> Pasteboard::data(const PasteboardType& type) const {
    for (const auto& item : m_items) {
        if (auto bytes = item->data(type)) return bytes;
    }
    return std::nullopt;
}

std::optional<std::string> Pasteboard::string(const PasteboardType& type) const {
    auto bytes = data(type);
    if (!bytes) return std::nullopt;
    return foundation::stringFromData(*bytes);
}

PasteboardType makeRunUniquePasteboardType(std::string_view prefix) {
    return std::string(prefix) + foundation::UUID::random().uuidString();
}

} // namespace appkit
