#pragma once

#include <string>
#include <vector>

namespace screentest {

// The bundled sample photo, which a test copies and never opens itself.
extern const char* const samplePhotoPath;

// The file's bytes, to compare a file that must stay untouched with what it was; empty when it cannot be
// read.
std::string fileBytes(const std::string& path);
// The sample's bytes, read once.
const std::string& sampleBytes();

// A photo of the test's own: the sample, copied as photo.jpg into the folder (made when missing), so that
// nothing can touch the original. Its path.
std::string samplePhoto(const std::string& folder);
// Copies of the sample under the names, in the folder (made when missing); their paths, in order.
std::vector<std::string> samplePhotos(const std::string& folder, const std::vector<std::string>& names);

// The tag names a stored tag set file lists, in order; none when it cannot be read.
std::vector<std::string> storedTagNames(const std::string& path);

} // namespace screentest
