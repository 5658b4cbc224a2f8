#pragma once

#include "framework/errors.h"
#include "storage/catalog_record.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace melodrion::tools {

// A fault in one of the readable sources under data/, named by file and line so the build
// output points straight at it.
class SourceError : public Failure {
public:
    explicit SourceError(const std::string& what) : Failure(Condition::General, what) {}
};

// A sample cover the build paints for an entry: its shape decides the picture's proportions.
enum class CoverShape { None, Tall, Square, Wide };

struct SourceEntry {
    int line = 0;                   // where the entry's block begins
    CatalogRecord record;           // the six fields as stored (Windows-1253)
    CoverShape cover = CoverShape::None;
};

// Reads the sample catalogue (its format is described in the header of data/catalogue.txt).
// Every text must come through the code page unchanged and fit its field; otherwise SourceError.
std::vector<SourceEntry> readCatalogueSource(const std::filesystem::path& path);

// Reads a lookup-list source: one item a line in UTF-8, "#" lines and blank lines skipped.
// Returns the lines in Windows-1253. Each line must stay one item for the program's item reader
// (a comma only inside double quotes) and come through the code page unchanged.
std::vector<std::string> readListSource(const std::filesystem::path& path);

// The base name of an entry's cover files, in Windows-1253: the first seven characters of the
// stored Identity, or the first six when the seventh is a blank.
std::string coverKey(const CatalogRecord& record);

// Writes `bytes` to `path` through a file beside it and a rename, so a failed build never leaves
// half a file behind.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

} // namespace melodrion::tools
