#pragma once

#include <string>
#include <string_view>

namespace melodrion {

// The base name of an entry's cover files: the first seven characters of the stored Identity,
// or the first six when the seventh is a blank. Zero bytes (an entry past the file's end) count
// as blanks.
std::string coverKey(std::string_view storedIdentity);

// The first seven characters of the stored Identity as the panel's caption line shows them
// ("Cover of " + this), untrimmed; zero bytes count as blanks.
std::string coverCaptionKey(std::string_view storedIdentity);

// Whether a key names a file inside the Covers folder. A key holding a folder separator ("/" or
// "\"), ".." or a zero byte would reach elsewhere; such a key has no cover file.
bool coverKeyInsideFolder(std::string_view key);

// "C:\Program Files\Melodrion400\Covers\" + key + ".jpg", and the back cover with "B" before ".jpg".
std::string frontCoverPath(std::string_view key);
std::string backCoverPath(std::string_view key);

} // namespace melodrion
