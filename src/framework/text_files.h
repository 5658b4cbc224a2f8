#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion {

// Splits a text file's bytes into items the way the lookup lists are read: items are separated
// by commas and line ends; leading blanks are skipped; an item that begins with a double quote
// runs to the next double quote, commas and line ends included, and the quotes are dropped;
// a last line without CR LF still gives its item. Blank lines give no item; trailing blanks of
// an unquoted item are dropped; a double quote inside an unquoted item is kept as it is.
std::vector<std::string> splitItems(std::string_view bytes);

// Reads a whole file's items. A missing file fails with FileNotFound; a file that yields no
// item at all fails with InputPastEnd.
std::vector<std::string> readItems(const std::filesystem::path& path);

// Reads a whole file's bytes; a missing file fails with FileNotFound.
std::string readFileBytes(const std::filesystem::path& path);

// Appends one line (the text, then CR LF) to a file, creating it when missing, all or nothing: a
// failed append leaves the file at its old length. Fails with a WriteFailure (condition DiskFull,
// PathNotFound or General) naming the file and the reason.
void appendLine(const std::filesystem::path& path, std::string_view text);

// Creates a file, empty, when none of that name exists; an existing one is left as it is. Fails
// with a WriteFailure naming the file and the reason.
void createFile(const std::filesystem::path& path);

// Creates a directory when none of that name exists; fails with PathNotFound or General.
void ensureDirectory(const std::filesystem::path& path);
// The same for the folder and every folder on the way to it.
void ensureDirectories(const std::filesystem::path& path);

} // namespace melodrion
