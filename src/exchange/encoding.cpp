/*
 * Looks up an encoding from its written name, with case, hyphens and underscores set aside, and
 * gives the title of an encoding for messages.
 */
#include "encoding.h"

#include <array>
#include <utility>

namespace melodrion::exchange {

std::optional<Encoding> encodingNamed(std::string_view name)
{
    std::string n;
    // ISO-8859-1 and iso_8859_1 both become iso88591, so the table holds bare lower-case
    // spellings; a name not in it, or an empty one, gives nullopt.
    for (char c : name)
        if (c != '-' && c != '_')
            n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    static const std::array<std::pair<const char*, Encoding>, 9> names{{
        {"utf8", Encoding::Utf8},
        {"utf16", Encoding::Utf16},
        {"windows1253", Encoding::Windows1253},
        {"cp1253", Encoding::Windows1253},
        {"windows1252", Encoding::Windows1252},
        {"cp1252", Encoding::Windows1252},
        {"latin1", Encoding::Latin1},
        {"iso88591", Encoding::Latin1},
        {"l1", Encoding::Latin1},
    }};
    for (const auto& [known, e] : names)
        if (n == known)
            return e;
    return std::nullopt;
}

const char* encodingTitle(Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf16: return "UTF-16";
    case Encoding::Windows1253: return "Windows-1253";
    case Encoding::Windows1252: return "Windows-1252";
    case Encoding::Latin1: return "Latin-1";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "UTF-8";
}

} // namespace melodrion::exchange
