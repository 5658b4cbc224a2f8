#pragma once

#include "platform/printer.h"
#include "storage/catalog_record.h"

#include <cstdint>
#include <string>

namespace melodrion {

class Platform;

constexpr const char* PrintFont = "courier";
constexpr double PrintPoints = 9;

// 250 of one character: far wider than a line at 9 points, so it runs to the printable edge.
const std::string& rule(char c);

// "d/m/yyyy, hh:mm" with the platform's date and time separators, from its clock now.
std::string printedAt(Platform& platform);

// Composer, five blanks, Title, both at full width: the title always starts in column 51.
std::string composerAndTitle(const CatalogRecord& r);

// Identity at full width, then "Opus # = " at the column given and the entry as a number item.
void printIdentityLine(TextSurface& s, const CatalogRecord& r, int opusColumn, std::int64_t entry);

// One field at its full stored width, trailing blanks included.
void printField(TextSurface& s, const CatalogRecord& r, Field f);

} // namespace melodrion
