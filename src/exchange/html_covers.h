#pragma once

#include <optional>
#include <string>

namespace melodrion::exchange {

// A smaller copy of a JPEG picture, at most `maxWidth` pixels wide (a narrower picture keeps its
// size), as JPEG bytes; nothing when the file is missing or is no readable JPEG picture.
std::optional<std::string> jpegThumbnail(const std::string& path, int maxWidth);

} // namespace melodrion::exchange
