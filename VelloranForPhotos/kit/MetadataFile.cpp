#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>

namespace velloran {

foundation::Ref<MetadataFile> MetadataFile::make(foundation::Ref<ledgerine::TagEditor> editor) {
    return std::make_shared<MetadataFile>(std::move(editor));
}

foundation::URL MetadataFile::url() const {
    return foundation::URL::fileURL(m_editor->storageSource().url.string());
}

namespace {

// The name and its extension do not depend on whether the path names a folder, so they need no look
// at the disk: a filter over thousands of files asks for them once per file.
foundation::URL pathURL(const ledgerine::TagEditor& editor) {
    return foundation::URL::fileURL(editor.storageSource().url.string(), false);
}

} // namespace

std::string MetadataFile::filename() const {
    return pathURL(*m_editor).lastPathComponent();
}

bool MetadataFile::isFolderReference() const {
    return pathURL(*m_editor).pathExtension().empty();
}

std::size_t MetadataFile::hashValue() const {
    return std::hash<foundation::URL>()(url());
}

} // namespace velloran
