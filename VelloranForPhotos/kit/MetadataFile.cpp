#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>

namespace velloran {

foundation::Ref<MetadataFile> MetadataFile::make(foundation::Ref<ledgerine::TagEditor> editor) {
    return std::make_shared<MetadataFile>(std::move(editor));
}

foundation::URL MetadataFile::url() const {
    return foundation::URL::fileURL(m_editor->storageSource().url.string());
}

std::string MetadataFile::filename() const {
    return url().lastPathComponent();
}

bool MetadataFile::isFolderReference() const {
    return url().pathExtension().empty();
}

std::size_t MetadataFile::hashValue() const {
    return std::hash<foundation::URL>()(url());
}

} // namespace velloran
