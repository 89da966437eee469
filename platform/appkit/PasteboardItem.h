#pragma once

#include <foundation/Data.h>
#include <foundation/Object.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appkit {

// A pasteboard type: a uniform type identifier ("public.utf8-plain-text") or a private name.
using PasteboardType = std::string;

namespace PasteboardTypes {
inline const PasteboardType plainText{"public.utf8-plain-text"};
inline const PasteboardType tabularText{"public.utf8-tab-separated-values-text"};
inline const PasteboardType rtf{"public.rtf"};
inline const PasteboardType url{"public.url"};
inline const PasteboardType fileURL{"public.file-url"};
inline const PasteboardType png{"public.png"};
inline const PasteboardType tiff{"public.tiff"};
// Another program's text that cannot be pasted whole (it is no UTF-8 text, or too large): why, as a
// sentence, in place of the text, so that a paste says so instead of pasting part of it or nothing.
inline const PasteboardType refusedText{"org.velloran.refused-text"};
} // namespace PasteboardTypes

// What can be written to a pasteboard: it names its types and gives its bytes for each of them.
class PasteboardWriting {
public:
    virtual ~PasteboardWriting() = default;
    virtual std::vector<PasteboardType> writableTypes() const = 0;
    // None for a type the writer does not offer.
    virtual std::optional<foundation::Data> pasteboardData(const PasteboardType& type) const = 0;
};

// One item of a pasteboard: bytes under each of its types, kept in the order they were set so that the
// first type is the richest one, as writers order them.
class PasteboardItem : public foundation::Object, public PasteboardWriting {
    VL_OBJECT(PasteboardItem, foundation::Object)
public:
    // Replaces the bytes of a type already present, keeping its place.
    void setData(foundation::Data data, const PasteboardType& type);
    void setString(std::string_view text, const PasteboardType& type);

    std::optional<foundation::Data> data(const PasteboardType& type) const;
    // The bytes as UTF-8 text; none when the type is absent.
    std::optional<std::string> string(const PasteboardType& type) const;
    bool hasType(const PasteboardType& type) const;
    std::vector<PasteboardType> types() const;
    // The first of the given types that the item holds.
    std::optional<PasteboardType> availableType(const std::vector<PasteboardType>& types) const;

    std::vector<PasteboardType> writableTypes() const override { return types(); }
    std::optional<foundation::Data> pasteboardData(const PasteboardType& type) const override {
        return data(type);
    }

protected:
    PasteboardItem() = default;

private:
    std::vector<std::pair<PasteboardType, foundation::Data>> m_entries;
};

} // namespace appkit
