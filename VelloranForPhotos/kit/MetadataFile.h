#pragma once

#include <ledgerine/Forward.h>

#include <foundation/Forward.h>
#include <foundation/URL.h>

#include <cstddef>
#include <memory>
#include <string>

namespace velloran {

// One file under view or edit: a thin wrapper of the tag editor that the import made for it. Equality
// is identity, while the hash follows the file's URL, so two wrappers of one file hash alike and a set
// keeps both.
class MetadataFile {
public:
    static foundation::Ref<MetadataFile> make(foundation::Ref<ledgerine::TagEditor> editor);

    const foundation::Ref<ledgerine::TagEditor>& editor() const { return m_editor; }
    // Read from the editor's storage source each time, never cached.
    foundation::URL url() const;
    std::string filename() const;
    bool isFolderReference() const;

    std::size_t hashValue() const;
    friend bool operator==(const MetadataFile& lhs, const MetadataFile& rhs) { return &lhs == &rhs; }

    struct Hash {
        std::size_t operator()(const foundation::Ref<MetadataFile>& file) const {
            return file ? file->hashValue() : 0;
        }
    };

    explicit MetadataFile(foundation::Ref<ledgerine::TagEditor> editor) : m_editor(std::move(editor)) {}

private:
    const foundation::Ref<ledgerine::TagEditor> m_editor;
};

} // namespace velloran
