#pragma once

#include <appkit/PasteboardItem.h>

#include <foundation/Data.h>
#include <foundation/Object.h>
#include <foundation/URL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appkit {

// A named pasteboard of the process: the general one for copy and paste, the drag one that drags
// travel on, and any other a caller names. The contents are ordered items; writing without clearing
// adds to what is there, so a writer clears first, which is what tells readers (through the change
// count) that the contents are new. On a screen the general pasteboard is the desktop's clipboard: each
// change of it on the main thread is told to the window server.
class Pasteboard : public foundation::Object {
    VL_OBJECT(Pasteboard, foundation::Object)
public:
    static inline const std::string generalName{"general"};
    static inline const std::string dragName{"drag"};

    static foundation::Ref<Pasteboard> general();
    static foundation::Ref<Pasteboard> drag();
    // The same pasteboard for the same name for the life of the process (or until a test resets them).
    static foundation::Ref<Pasteboard> withName(const std::string& name);
    static foundation::Ref<Pasteboard> withUniqueName();
    // Tests: forget every pasteboard, so that each test starts with empty ones.
    static void resetAllForTesting();

    const std::string& name() const { return m_name; }
    // Grows by one with every clear and every write.
    int changeCount() const { return m_changeCount; }

    // Empties the pasteboard; the new change count.
    int clearContents();
    // Adds one item per writer, holding each type the writer offers; false when a writer offers nothing.
    bool writeObjects(const std::vector<foundation::Ref<PasteboardWriting>>& writers);
    // Set the bytes of a type on the first item, making it when the pasteboard is empty.
    bool setData(const foundation::Data& data, const PasteboardType& type);
    bool setString(std::string_view text, const PasteboardType& type);

    const std::vector<foundation::Ref<PasteboardItem>>& pasteboardItems() const { return m_items; }
    // The types of every item, each once, in the order they first appear.
    std::vector<PasteboardType> types() const;
    std::optional<PasteboardType> availableType(const std::vector<PasteboardType>& types) const;
    bool canReadItem(const std::vector<PasteboardType>& types) const {
        return availableType(types).has_value();
    }
    // The bytes of the first item that holds the type.
    std::optional<foundation::Data> data(const PasteboardType& type) const;
    std::optional<std::string> string(const PasteboardType& type) const;

    // Files travel one item each, as the text of their file URL under "public.file-url". Adds to what
    // is there, as writeObjects does; false for an empty list.
    bool writeFileURLs(const std::vector<foundation::URL>& urls);
    // The file URLs of the items in order; an item whose text is no file URL (another scheme, a NUL, a
    // host) is left out, since a drop from outside may hold anything.
    std::vector<foundation::URL> fileURLs() const;

protected:
    explicit Pasteboard(std::string name) : m_name(std::move(name)) {}

private:
    void didChange();

    std::string m_name;
    int m_changeCount{0};
    std::vector<foundation::Ref<PasteboardItem>> m_items;
};

// A private pasteboard type that no other run of the program shares: the prefix followed by a new
// random identifier, so that a drag from an earlier run is never taken for one of this run.
PasteboardType makeRunUniquePasteboardType(std::string_view prefix);

} // namespace appkit
