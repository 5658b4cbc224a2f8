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

// The media icon's file (bare name, beside the catalogue) for a stored Identity: the first row of
// the icon table whose text the identity holds (case kept); nullptr for none. mediaIconName names
// the kind of medium that icon shows ("CD", "LP", "78 rpm" ...), for a text beside or instead of it.
const char* mediaIconFile(std::string_view storedIdentity);
const char* mediaIconName(std::string_view storedIdentity);

} // namespace melodrion
