#pragma once

#include "catalogue_writer.h"
#include "import.h"
#include "import_convert.h"

#include <cstdint>
#include <functional>
#include <string>

namespace melodrion::exchange {

// Reads CSV or TSV rows (after a header row naming the columns) into `out`. `told` counts the rows
// whose reports have been told.
//
// In pieces: the text is cut into pieces of about a megabyte that are read side by side; fails
// ReadInOneGo when a piece does not read on its own, having told the reports before it.
[[nodiscard]] InPieces importDelimitedInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                             const std::function<void(const std::string&)>& report, Progress* progress,
                             std::int64_t& told);
// Row after row, naming any fault exactly; the reports of the first `told` rows are not told again.
void importDelimitedInOneGo(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                            const std::function<void(const std::string&)>& report, Progress* progress,
                            std::int64_t told);

} // namespace melodrion::exchange
