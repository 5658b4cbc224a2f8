#pragma once

#include <optional>
#include <string>

namespace melodrion {

struct PictureSize;

// The pixel size of a JPEG file, read from its frame header; nullopt when the file is missing,
// is not a JPEG file or is damaged before its frame header.
std::optional<PictureSize> jpegSize(const std::string& hostPath);

} // namespace melodrion
