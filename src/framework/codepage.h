#pragma once

#include <string>
#include <string_view>

namespace melodrion::codepage {

// Every stored text (record fields, list files, result and export documents) is single-byte
// Windows-1253. The core keeps texts in that code page; the two front ends convert at their edge.
//
// The conversion is lossless for every byte: the bytes that Windows-1253 leaves undefined map to
// the private-use code points U+F700 + byte and back, so an entry shown and saved unchanged keeps
// every byte. A character outside the code page is stored as its nearest unaccented letter where
// one exists (é as e, ř as r) and as "?" otherwise. Nothing here depends on the user's locale.

std::string toUtf8(std::string_view cp1253);
std::string fromUtf8(std::string_view utf8);

// The Unicode code point of one stored byte.
char32_t toUnicode(unsigned char byte);
// The stored byte for one code point (the nearest letter or '?' when the code page lacks it).
unsigned char fromUnicode(char32_t cp);
// Whether the code page holds the code point itself, so that fromUnicode stores no stand-in for it
// (the private-use code points of the undefined bytes included).
bool hasPlace(char32_t cp);
// Whether Windows-1253 defines the byte (a character of its own, not a private-use stand-in).
bool isDefined(unsigned char byte);

// A key for sorting names as a person expects: case-insensitive, accents ignored at first,
// Greek after Latin in alphabetical order. Equal keys fall back to the bytes themselves.
std::string sortKey(std::string_view cp1253);

} // namespace melodrion::codepage
