#pragma once

#include "catalogue_writer.h"
#include "import.h"
#include "import_convert.h"

#include <cstdint>
#include <functional>
#include <string>

namespace melodrion::exchange {

// Reads a JSON array of objects, one entry an object, into `out`. `told` counts the rows whose
// reports have been told.
//
// In pieces: the array is cut at the ends of its objects and the pieces are parsed side by side;
// ends ReadInOneGo on anything odd, having told the reports of the rows before it.
[[nodiscard]] InPieces importJsonInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                        const std::function<void(const std::string&)>& report, Progress* progress,
                        std::int64_t& told);
// In one go, naming any fault exactly; the reports of the first `told` rows are not told again.
void importJsonInOneGo(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                       const std::function<void(const std::string&)>& report, Progress* progress,
                       std::int64_t told);

// JSON Lines (one object a line) in pieces of whole lines side by side; a fault names its row and
// line. `told` counts the rows taken.
void importJsonLines(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                     const std::function<void(const std::string&)>& report, Progress* progress, std::int64_t& told);

} // namespace melodrion::exchange
