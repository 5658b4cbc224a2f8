#include "match.h"

#include <cstring>

namespace melodrion {

namespace {

// How common a byte is in the texts of a catalogue, roughly: the higher, the more common.
int commonness(unsigned char b)
{
    if (b == ' ')
        return 9;
    if (b >= '0' && b <= '9')
        return 7;
    if (b >= 'a' && b <= 'z') {
        constexpr std::string_view Frequent = "eaiorntsl";
        return Frequent.find(static_cast<char>(b)) != std::string_view::npos ? 6 : 4;
    }
    if (b >= 0x80)
        return 3;
    if (b >= 'A' && b <= 'Z')
        return 2;
    return 1;
}

} // namespace

std::size_t rareByte(std::string_view text)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (commonness(static_cast<unsigned char>(text[i])) < commonness(static_cast<unsigned char>(text[best])))
            best = i;
    return best;
}

bool occursIn(std::string_view field, std::string_view text) { return occursIn(field, text, rareByte(text)); }

bool occursIn(std::string_view field, std::string_view text, std::size_t rare)
{
    const std::size_t n = field.size(), m = text.size();
    if (m > n)
        return false;
    if (m == 0)
        return true;
    // memchr for the rare byte, then a compare: far faster than a general search on fields
    // this short.
    const char* const start = field.data();
    const char* p = start + rare;
    const char* const last = start + (n - m) + rare; // the rare byte of the last place the text fits
    const char b = text[rare];
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, b, static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return false;
        if (std::memcmp(p - rare, text.data(), m) == 0)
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
            if (occursIn({entry + f.offset, f.width}, p.text, p.rare)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

} // namespace melodrion
