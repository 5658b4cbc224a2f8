/*
 * Turns an entry's stored Identity into the names of its cover files and its media icon. Cover
 * names start from the first seven characters, while the icon is found by searching the whole
 * Identity against an ordered table. Nothing here touches the disk, so a returned name does not
 * mean that the file exists.
 */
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
    // Only the seventh character is dropped: "CD-123 " gives "CD-123", but "CD-12  " keeps one
    // blank and gives "CD-12 ".
    if (key.size() == 7 && key[6] == ' ')
        key.pop_back();
    return key;
}

bool coverKeyInsideFolder(std::string_view key)
{
    // The length 3 is given because the view would otherwise end at the zero byte and not search
    // for it.
    return key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           key.find("..") == std::string_view::npos;
}

std::string frontCoverPath(std::string_view key) { return std::string(CoversDir) + "\\" + std::string(key) + ".jpg"; }

std::string backCoverPath(std::string_view key) { return std::string(CoversDir) + "\\" + std::string(key) + "B.jpg"; }

namespace {

struct MediaIcon {
    const char* texts[2];
    const char* file;
    const char* name;
};

// First match wins: "SACD" holds "CD" and "DVD-A" holds "DVD".
constexpr MediaIcon MediaIconTable[] = {
    {{"-45", "r45"}, "45.jpg", "45 rpm"}, {{"-78", "r78"}, "78.jpg", "78 rpm"}, {{"SACD", nullptr}, "Sa.jpg", "SACD"},
    {{"CD", nullptr}, "Cd.jpg", "CD"}, {{"DVD-A", nullptr}, "Da.jpg", "DVD-Audio"}, {{"DVD", nullptr}, "Dv.jpg", "DVD"},
    {{"LP", nullptr}, "Lp.jpg", "LP"}, {{"DAT", nullptr}, "Dt.jpg", "DAT"}, {{"REEL", nullptr}, "Rl.jpg", "Reel tape"},
    {{"DCC", nullptr}, "Dc.jpg", "DCC"}, {{"MC", nullptr}, "Mc.jpg", "Cassette"}, {{"VC", nullptr}, "Vc.jpg", "Video cassette"},
    {{"MD", nullptr}, "Md.jpg", "MiniDisc"}, {{"MP3", nullptr}, "MP3.jpg", "MP3"},
};

const MediaIcon* mediaIconOf(std::string_view storedIdentity)
{
    // The table's order decides, not the place in the text: "LP-45" gives 45.jpg, because the
    // "-45" row comes before "LP".
    for (const auto& row : MediaIconTable)
        for (const char* t : row.texts)
            if (t && storedIdentity.find(t) != std::string_view::npos)
                return &row;
    return nullptr;
}

} // namespace

const char* mediaIconFile(std::string_view storedIdentity)
{
    const MediaIcon* icon = mediaIconOf(storedIdentity);
    return icon ? icon->file : nullptr;
}

const char* mediaIconName(std::string_view storedIdentity)
{
    const MediaIcon* icon = mediaIconOf(storedIdentity);
    return icon ? icon->name : nullptr;
}

} // namespace melodrion
