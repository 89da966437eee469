#pragma once

#include "graphics/Bitmap.h"

#include <string>

namespace graphics {

// What a file is, as far as its icon tells.
enum class FileKind { folder, picture, movie, sound, document };

// The platform's icon of a kind of file: its sign (a photo, a strip of film, a sound wave, a folder, a
// page), grey, centred on a clear square of `side` pixels.
Bitmap fileIcon(FileKind kind, int side);

// A file's kind by what it is: a folder; a picture by its content (any format the image source reads) or
// by a picture file's extension (camera raw files and pictures whose content is damaged); a movie or a
// sound by its extension; anything else a document.
FileKind fileKindOf(const std::string& path);

} // namespace graphics
