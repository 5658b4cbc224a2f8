#pragma once

#include "storage/catalog_record.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melodrion {

// Whether text occurs in field, compared byte by byte with case kept. The field is taken at its full
// stored width, so trailing blanks take part; a text longer than the field never occurs in it.
bool occursIn(std::string_view field, std::string_view text);
// The same, looking first for the text's byte at `rare` (see rareByte).
bool occursIn(std::string_view field, std::string_view text, std::size_t rare);
// The place of the byte of a text that is likely the rarest in a catalogue's fields (capitals and
// signs before small letters, digits and blanks), so that a search stops at fewer places.
std::size_t rareByte(std::string_view text);

// One typed text of a search and the fields of an entry it is looked for in (any one suffices).
struct Probe {
    Probe(std::string typed, std::vector<FieldLayout> in) : text(std::move(typed)), fields(std::move(in)), rare(rareByte(text)) {}

    std::string text;
    std::vector<FieldLayout> fields;
    std::size_t rare; // rareByte(text)
};

// Whether every probe's text occurs in one of its fields of the entry's 455 bytes.
bool entryMatches(const char* entry, const std::vector<Probe>& probes);

} // namespace melodrion
