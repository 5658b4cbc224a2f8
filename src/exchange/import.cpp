#include "import.h"

#include "catalogue_writer.h"
#include "import_convert.h"
#include "import_delimited.h"
#include "import_json.h"
#include "text.h"

#include <optional>
#include <vector>

namespace melodrion::exchange {

namespace {

using Report = std::function<void(const std::string&)>;

} // namespace

ColumnMap ownColumns()
{
    ColumnMap m;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        m.names[f] = std::string(kFieldNames[f]);
        m.required[f] = true;
    }
    return m;
}

ColumnMap mappedColumns(std::string_view mapping)
{
    ColumnMap m = ownColumns();
    m.required.fill(false);
    std::array<bool, FieldCount> named{};
    std::size_t from = 0;
    while (from <= mapping.size()) {
        std::size_t comma = mapping.find(',', from);
        if (comma == std::string_view::npos)
            comma = mapping.size();
        const std::string_view item = mapping.substr(from, comma - from);
        from = comma + 1;
        if (item.empty())
            continue;
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq + 1 == item.size())
            throw UsageError("--columns: '" + std::string(item) + "' is not FIELD=COLUMN");
        const std::string_view fieldName = trimmedOfBlanksAndTabs(item.substr(0, eq));
        const auto field = fieldNamed(fieldName);
        if (!field)
            throw UsageError("--columns: '" + std::string(fieldName) +
                             "' is not a field (identity, composer, title, orchestra, soloists, cover)");
        const auto f = static_cast<std::size_t>(*field);
        if (named[f])
            throw UsageError("--columns: the field " + std::string(fieldName) + " is named twice");
        named[f] = true;
        m.names[f] = std::string(item.substr(eq + 1));
        m.required[f] = true;
    }
    return m;
}

ImportResult importCatalogue(const InputText& in, const std::filesystem::path& catalogue, const ImportOptions& options,
                             const Report& report, Progress* progress)
{
    auto attempt = [&](auto&& read) {
        ImportResult result;
        CatalogueWriter out(catalogue, options.replace, options.dryRun);
        result.entriesBefore = out.entriesBefore();
        read(out, result);
        result.written = out.finish();
        result.entriesAfter = out.entriesAfter();
        result.droppedTail = out.droppedTail();
        return result;
    };
    if (options.format != Format::Json) {
        if (progress)
            progress->total = static_cast<std::int64_t>(in.text().size());
        // In pieces side by side; a text that cannot be cut into pieces that read on their own is
        // read again row after row, which names any fault exactly.
        std::int64_t told = 0;
        try {
            return attempt([&](CatalogueWriter& out, ImportResult& result) {
                importDelimitedInPieces(in, options, out, result, report, progress, told);
            });
        } catch (const ParseInOneGo&) {
        }
        return attempt([&](CatalogueWriter& out, ImportResult& result) {
            importDelimitedInOneGo(in, options, out, result, report, progress, told);
        });
    }
    // JSON is parsed in pieces side by side; whatever is odd about the text is parsed again in one
    // go, which names the fault exactly, without telling again what the first attempt told.
    std::int64_t told = 0;
    try {
        return attempt([&](CatalogueWriter& out, ImportResult& result) {
            importJsonInPieces(in, options, out, result, report, progress, told);
        });
    } catch (const ParseInOneGo&) {
    }
    if (progress)
        progress->total = 0;
    return attempt([&](CatalogueWriter& out, ImportResult& result) {
        importJsonInOneGo(in, options, out, result, report, progress, told);
    });
}

} // namespace melodrion::exchange
