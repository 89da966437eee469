#include "TagWriteRules.h"

#include <tagwright/TagItem.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ledgerine {

namespace {

bool isFileSystemEntry(const tagwright::TagName& name, std::string_view key) {
    return name.streamText() == "File" && name.keyText() == key;
}

// The file system's entries an edit may set: the name and the dates.
bool isEditableFileEntry(const tagwright::TagName& name) {
    return isFileSystemEntry(name, "FileName") || isFileSystemEntry(name, "FileModifyDate") ||
           isFileSystemEntry(name, "FileCreateDate");
}

} // namespace

const tagwright::TagItem* writableTagItem(const tagwright::TagName& name) {
    const tagwright::TagItem* item = tagwright::TagItem::item(name);
    if (!item || !item->isWritable()) return nullptr;
    if (name.streamText() == "File" && !isEditableFileEntry(name)) return nullptr;
    return item;
}

std::optional<std::string> valueRefusal(const tagwright::TagName& name,
                                        const std::optional<std::string>& value) {
    if (!isFileSystemEntry(name, "FileName")) return std::nullopt;
    if (!value || value->empty()) return "a file keeps its name";
    if (value->find('/') != std::string::npos || *value == "." || *value == "..")
        return "a file name cannot lead to another folder";
    return std::nullopt;
}

bool isReadOnlyFile(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    // A file that grants nobody the right to write it was locked by its owner: even a process that could
    // write it anyway (the super-user) leaves it alone.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(file.c_str(), W_OK) != 0;
}

} // namespace ledgerine
