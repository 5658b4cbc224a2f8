/*
 * Decides which columns feed which fields and runs an import from text to catalogue. A ColumnMap
 * starts from the fields' own names or a program's preset and is then overridden by the user's
 * mapping. importCatalogue picks the reader for the format and gives each attempt its own
 * CatalogueWriter and result. Delimited text and JSON are first read in pieces, and ParseInOneGo
 * leads to a second reading in one go. The count of what was already told is shared by both
 * attempts.
 */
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

// Joins the columns of a field as the mapping writes them: Label and Catalog# give
// \"Label+Catalog#\".
std::string ColumnMap::title(std::size_t field) const
{
    std::string t;
    for (const auto& n : names[field])
        t += (t.empty() ? "" : "+") + n;
    return t;
}

ColumnMap ownColumns()
{
    ColumnMap m;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        m.names[f] = {std::string(kFieldNames[f])};
        m.required[f] = true;
    }
    return m;
}

// Fields the mapping leaves out keep their own names as columns but are not required.
ColumnMap mappedColumns(std::string_view mapping)
{
    ColumnMap base = ownColumns();
    base.required.fill(false);
    return mappedColumns(mapping, base);
}

// Replaces just the fields the mapping names. \"identity=Label+Catalog#\" gives identity two
// columns in that order, and the other fields stay as in base.
ColumnMap mappedColumns(std::string_view mapping, const ColumnMap& base)
{
    ColumnMap m = base;
    std::array<bool, FieldCount> named{};
    std::size_t from = 0;
    // A trailing comma brings one more round with an empty item, which is passed over like two
    // commas in a row.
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
        // Blanks are trimmed around the field name only; a column name is taken as written, so it
        // may begin or end with a blank.
        const std::string_view fieldName = trimmedOfBlanksAndTabs(item.substr(0, eq));
        const auto field = fieldNamed(fieldName);
        if (!field)
            throw UsageError("--columns: '" + std::string(fieldName) +
                             "' is not a field (identity, composer, title, orchestra, soloists, cover)");
        const auto f = static_cast<std::size_t>(*field);
        if (named[f])
            throw UsageError("--columns: the field " + std::string(fieldName) + " is named twice");
        named[f] = true;
        m.names[f].clear();
        // A prefix from base, such as \"discogs:\", was meant for the preset's column and must not
        // be put before values of another.
        m.prefix[f].clear();
        const std::string_view columns = item.substr(eq + 1);
        // Running up to and including the end lets a trailing plus show up as an empty column,
        // which is refused.
        for (std::size_t at = 0; at <= columns.size();) {
            std::size_t plus = columns.find('+', at);
            if (plus == std::string_view::npos)
                plus = columns.size();
            const std::string_view column = columns.substr(at, plus - at);
            if (column.empty())
                throw UsageError("--columns: '" + std::string(item) + "' names an empty column");
            m.names[f].emplace_back(column);
            at = plus + 1;
        }
        // A field the user names becomes required even where base had it optional.
        m.required[f] = true;
    }
    return m;
}

// Returns nothing for an unknown program. In a preset the fields it sets are required, the rest
// are not.
std::optional<ColumnMap> presetColumns(std::string_view program)
{
    ColumnMap m = ownColumns();
    m.required.fill(false);
    auto set = [&](Field f, std::vector<std::string> columns) {
        m.names[static_cast<std::size_t>(f)] = std::move(columns);
        m.required[static_cast<std::size_t>(f)] = true;
    };
    if (program == "discogs") {
        // Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date Added,...
        set(Field::Identity, {"Label", "Catalog#"});
        set(Field::Composer, {"Artist"});
        set(Field::Title, {"Title"});
        set(Field::Cover, {"release_id"});
        m.prefix[static_cast<std::size_t>(Field::Cover)] = "discogs:";
        // No column of Discogs' holds an orchestra or soloists; nor do columns of those names.
        m.names[static_cast<std::size_t>(Field::Orchestra)].clear();
        m.names[static_cast<std::size_t>(Field::Soloists)].clear();
        return m;
    }
    if (program == "tellico") {
        // Tellico heads its CSV export with the field titles of the collection; a music
        // collection's are Album,Medium,Artist,Label,Year,Genre,Tracks,Rating,Purchase Date,Gift,
        // Purchase Price,Loaned,Keywords,Cover,Comments,ID,Date Created,Date Modified.
        set(Field::Identity, {"Medium", "Label"});
        set(Field::Composer, {"Artist"});
        set(Field::Title, {"Album"});
        set(Field::Cover, {"Comments"});
        // set() marks the field as required, so this has to come after it: an export without
        // Comments is still accepted.
        m.required[static_cast<std::size_t>(Field::Cover)] = false;
        m.names[static_cast<std::size_t>(Field::Orchestra)].clear();
        m.names[static_cast<std::size_t>(Field::Soloists)].clear();
        return m;
    }
    return std::nullopt;
}

// Leaves out counts of zero, so no losses give an empty string. Two cuts and one empty row give
// \"2 values cut; 1 empty row passed over\".
std::string lossSummary(const ImportResult& r)
{
    std::string s;
    auto add = [&](std::int64_t n, const char* one, const char* many) {
        if (n)
            s += (s.empty() ? "" : "; ") + std::to_string(n) + (n == 1 ? one : many);
    };
    add(r.cuts, " value cut", " values cut");
    add(r.standIns, " character not in the code page", " characters not in the code page");
    add(r.emptyRows, " empty row passed over", " empty rows passed over");
    add(r.lineEnds, " carriage return at the end read as a line end", " carriage returns at the end read as line ends");
    return s;
}

ImportResult importCatalogue(const InputText& in, const std::filesystem::path& catalogue, const ImportOptions& options,
                             const Report& report, Progress* progress)
{
    const bool json = options.format == Format::Json || options.format == Format::Jsonl;
    // A download that failed in a pipe hands on nothing at all: that is no catalogue of no entries.
    if (in.text().find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw ImportError(in.name() + (json ? ": empty: no rows" : ": empty: no header row"));
    // Runs one reading from a new writer and a new result, so that counts of an abandoned attempt
    // do not reach the next. The checks stand between read() and finish(), so a refused import
    // ends before finish() is called.
    auto attempt = [&](auto&& read) {
        ImportResult result;
        CatalogueWriter out(catalogue, options.replace, options.dryRun);
        // Has to be set before reading starts, since the entries are added during read().
        if (options.skipDuplicates)
            out.leaveOutKnown(options.key);
        result.entriesBefore = out.entriesBefore();
        read(out, result);
        if (options.strict && result.losses() > 0)
            throw ImportError(in.name() + ": " + lossSummary(result) + "; with --strict nothing was imported");
        // Refuses to replace a catalogue with nothing unless that was asked for. A dry run passes
        // this check.
        if (options.replace && out.entriesAfter() == 0 && !options.allowEmpty && !options.dryRun)
            throw ImportError(in.name() + ": no entries to import; --replace would leave " + catalogue.string() +
                              " without entries (give --allow-empty to empty it)");
        result.written = out.finish();
        result.entriesAfter = out.entriesAfter();
        result.droppedTail = out.droppedTail();
        return result;
    };
    // JSON Lines has a single reader, so there is no second attempt and an error goes straight to
    // the caller.
    if (options.format == Format::Jsonl) {
        std::int64_t told = 0;
        return attempt([&](CatalogueWriter& out, ImportResult& result) {
            importJsonLines(in, options, out, result, report, progress, told);
        });
    }
    if (!json) {
        if (progress)
            progress->total = static_cast<std::int64_t>(in.text().size());
        // In pieces side by side; a text that cannot be cut into pieces that read on their own is
        // read again row after row, which names any fault exactly.
        std::int64_t told = 0;
        // Only ParseInOneGo leads to the second reading; other errors, such as a --strict refusal,
        // leave from here. As told lives outside the attempts, the second goes on from what the
        // first reported.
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
