/*
 * Tests an entry's raw bytes, case and blanks included: entryMatches wants every probe to hit, and
 * occursIn is tried on a probe's fields until one does.
 */
#include "match.h"

#include <cstring>

namespace melodrion {

bool occursIn(std::string_view field, std::string_view text)
{
    const std::size_t n = field.size(), m = text.size();
    if (m > n)
        return false;
    // Must come before text.front(), which is undefined on an empty text.
    if (m == 0)
        return true;
    // memchr for the first byte, then a compare: far faster than a general search on fields
    // this short.
    const char* p = field.data();
    // Last start that still fits: n = 10 and m = 3 give p + 7, so memcmp stays inside the field.
    const char* const lastStart = p + (n - m);
    const char first = text.front();
    while (p <= lastStart) {
        p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(lastStart - p) + 1));
        if (!p)
            return false;
        if (std::memcmp(p + 1, text.data() + 1, m - 1) == 0)
            return true;
        ++p;
    }
    return false;
}

bool entryMatches(const char* entry, const std::vector<Probe>& probes)
{
    for (const auto& p : probes) {
        bool found = false;
        for (const auto& f : p.fields)
            if (occursIn({entry + f.offset, f.width}, p.text)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

} // namespace melodrion
