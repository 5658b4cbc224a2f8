/*
 * Matches the names of formats, file extensions and fields to their enumeration values, with
 * nullopt for a name that fits none.
 */
#include "exchange.h"

#include <algorithm>
#include <string>

namespace melodrion::exchange {

namespace {

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

} // namespace

std::optional<Format> formatNamed(std::string_view name)
{
    const std::string n = lowered(name);
    if (n == "csv")
        return Format::Csv;
    if (n == "tsv" || n == "tab")
        return Format::Tsv;
    if (n == "json")
        return Format::Json;
    if (n == "jsonl" || n == "ndjson")
        return Format::Jsonl;
    return std::nullopt;
}

std::optional<Format> formatOfName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // In lists.v2/catalogue the last dot belongs to a directory, so the name has no extension. A
    // name ending in a dot gives an empty one, which formatNamed() does not know.
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return std::nullopt;
    return formatNamed(fileName.substr(dot + 1));
}

std::optional<Field> fieldNamed(std::string_view name)
{
    // The index becomes the Field value, so the names must stand in the enumeration's order; case
    // counts here.
    for (std::size_t i = 0; i < FieldCount; ++i)
        if (kFieldNames[i] == name)
            return static_cast<Field>(i);
    return std::nullopt;
}

} // namespace melodrion::exchange
