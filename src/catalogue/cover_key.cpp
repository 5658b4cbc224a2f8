#include "cover_key.h"

#include "install_folders.h"

namespace melodrion {

std::string coverCaptionKey(std::string_view storedIdentity)
{
    std::string key(storedIdentity.substr(0, 7));
    for (char& c : key)
        if (c == '\0')
            c = ' ';
    return key;
}

std::string coverKey(std::string_view storedIdentity)
{
    std::string key = coverCaptionKey(storedIdentity);
    if (key.size() == 7 && key[6] == ' ')
        key.pop_back();
    return key;
}

bool coverKeyInsideFolder(std::string_view key)
{
    return key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           key.find("..") == std::string_view::npos;
}

std::string frontCoverPath(std::string_view key) { return std::string(CoversDir) + "\\" + std::string(key) + ".jpg"; }

std::string backCoverPath(std::string_view key) { return std::string(CoversDir) + "\\" + std::string(key) + "B.jpg"; }

} // namespace melodrion
