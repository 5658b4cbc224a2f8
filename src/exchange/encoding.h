#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// The encodings an input may come in. Everything is turned into UTF-8 before it is read.
enum class Encoding { Utf8, Utf16, Windows1253, Windows1252, Latin1 };

// "utf-8", "utf-16", "windows-1253" (or "cp1253"), "windows-1252" (or "cp1252"), "latin-1" (or
// "iso-8859-1"), regardless of case.
std::optional<Encoding> encodingNamed(std::string_view name);
// The name told in messages: "UTF-8", "Windows-1253", ...
const char* encodingTitle(Encoding e);

// The byte that stands, in the UTF-8 made from another encoding, for a byte that encoding does
// not hold; it is never part of UTF-8, so that the reader meets it as malformed text where it
// stands, with its row and column.
constexpr char NotInTheEncoding = '\xFF';

} // namespace melodrion::exchange
