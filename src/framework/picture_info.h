#pragma once

#include <optional>
#include <string>

namespace melodrion {

struct PictureSize;

// The pixel size of a JPEG file, read from its frame header; nullopt when the file is missing,
// is not a JPEG file or is damaged before its frame header.
std::optional<PictureSize> jpegSize(const std::string& hostPath);

// Whether a JPEG file is cut short: its picture data does not reach the end-of-picture marker. A
// file that cannot be read or is no JPEG file is not cut (the picture's loading judges it).
bool jpegCutShort(const std::string& hostPath);

} // namespace melodrion
