/*
 * Carries out the tool's commands on a record file: facts, export, import, check, sort and
 * statistics. The run functions take the parsed Request, turn its texts into options for the
 * exchange and sorting code, and return the exit status; options that do not fit together throw
 * UsageError, before any import or export begins. Commands that only read open the file as a
 * read-only RecordFile, while import and sort hand its path on. A ProgressLine lends its counters
 * to the long-running call. Catalogue texts are in the code page and the command line's are UTF-8,
 * so texts are converted where the two meet.
 */
#include "commands.h"

#include "progress_line.h"

#include "exchange/delimited.h"
#include "exchange/export.h"
#include "exchange/facts.h"
#include "exchange/html_site.h"
#include "exchange/import.h"
#include "exchange/stats.h"
#include "exchange/text.h"
#include "framework/codepage.h"
#include "catalogue/install_folders.h"
#include "catalogue/resort.h"
#include "framework/paths.h"
#include "storage/record_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace melodrion::tool {

namespace {

using namespace melodrion::exchange;

// A text typed on the command line, in the code page, as the desktop converts typed text.
std::string typedText(const std::string& utf8, const char* option)
{
    // Checked before the conversion, so that a malformed text is refused under the option's name
    // and not searched for in some altered form.
    if (firstMalformedByte(utf8))
        throw UsageError(std::string(option) + ": the text is not UTF-8");
    return codepage::fromUtf8(utf8);
}

// A named format wins over the file name. A format given here must be one that formatNamed knows,
// because its result is dereferenced untested.
Format formatOf(const Request& r, const std::string& fallbackName)
{
    if (!r.format.empty())
        return *formatNamed(r.format);
    if (auto f = formatOfName(fallbackName))
        return *f;
    throw UsageError("give --format csv, tsv, json or jsonl: the name " + fallbackName + " does not tell");
}

bool isJson(Format f) { return f == Format::Json || f == Format::Jsonl; }

// Accepts the character itself or its name. For the tab, a backslash followed by t also counts,
// since a shell passes "\t" on as those two characters.
char delimiterNamed(const std::string& name)
{
    if (name == "," || name == "comma")
        return ',';
    if (name == ";" || name == "semicolon")
        return ';';
    if (name == "\t" || name == "\\t" || name == "tab")
        return '\t';
    if (name == "|" || name == "pipe")
        return '|';
    throw UsageError("--delimiter: '" + name + "' is none of , ; tab |");
}

// Splits the list at commas, trims each name and keeps the order given. Empty names are skipped,
// so a trailing comma does no harm, but a list without any name is refused.
std::vector<Field> keyFields(const std::string& list)
{
    std::vector<Field> key;
    std::size_t from = 0;
    // For "composer, title", 15 characters long, the first comma is at 8 and the second search
    // starts at 9. It finds none, so comma becomes 15 and from 16, which ends the loop. With <= an
    // empty list still goes through once and ends at the check for an empty key.
    while (from <= list.size()) {
        std::size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string name(trimmedOfBlanksAndTabs(std::string_view(list).substr(from, comma - from)));
        from = comma + 1;
        if (name.empty())
            continue;
        const auto f = fieldNamed(name);
        if (!f)
            throw UsageError("--key: '" + name + "' is not a field (identity, composer, title, orchestra, soloists, cover)");
        key.push_back(*f);
    }
    if (key.empty())
        throw UsageError("--key: no field named");
    return key;
}

std::string partialText(const CatalogueFacts& f)
{
    if (f.tailBytes == 0)
        return "none";
    // A counted tail is itself the last entry, so f.entries is its number. A tail too short to
    // count lies after that entry and has no number.
    if (f.tailCounted())
        return "entry " + std::to_string(f.entries) + ", " + std::to_string(f.tailBytes) + " of " +
               std::to_string(RecordLength) + " bytes";
    return "none; " + std::to_string(f.tailBytes) + " bytes after the last entry are too few to count";
}

// The result is used as a C string, so the names in kFieldNames must end in a zero byte and stand
// in the order of Field.
const char* fieldName(Field f) { return kFieldNames[static_cast<std::size_t>(f)].data(); }

} // namespace

int runInfo(const Request& r)
{
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    ProgressLine line("info", "entries");
    // No callback for findings is passed, as only the totals are wanted. The filter is compared in
    // the code page, but the output below repeats it as it was typed.
    const CatalogueFacts f =
        examineCatalogue(file, {}, r.mediaFilter.empty() ? std::string() : typedText(r.mediaFilter, "--media-identity"),
                         &line.progress());
    if (r.json) {
        nlohmann::ordered_json j;
        j["file"] = r.file;
        j["bytes"] = f.bytes;
        j["entries"] = f.entries;
        j["whole_entries"] = f.wholeEntries;
        // The key is present even without a partial entry, as null, so that a reader of the JSON
        // can rely on it.
        if (f.tailBytes == 0)
            j["partial_last_entry"] = nullptr;
        else
            j["partial_last_entry"] = {{"bytes", f.tailBytes}, {"counted", f.tailCounted()}};
        j["deleted_entries"] = f.deleted;
        j["new_empty_entries"] = f.newEmpty;
        j["media"] = f.media;
        if (!r.mediaFilter.empty())
            j["media_identity"] = r.mediaFilter;
        j["undefined_bytes"] = f.undefinedBytes;
        j["zero_bytes"] = f.zeroBytes;
        // A file name may hold bytes that are not UTF-8. The replace handler puts a substitute
        // character there, where the default one would throw.
        std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        std::cout << "file: " << r.file << '\n'
                  << "bytes: " << f.bytes << '\n'
                  << "entries: " << f.entries << '\n'
                  << "partial last entry: " << partialText(f) << '\n'
                  << "deleted entries: " << f.deleted << '\n'
                  << "new empty entries: " << f.newEmpty << '\n'
                  << "media: " << f.media;
        if (!r.mediaFilter.empty())
            std::cout << " (identity holding " << r.mediaFilter << ")";
        std::cout << '\n'
                  << "undefined bytes: " << f.undefinedBytes << '\n'
                  << "zero bytes: " << f.zeroBytes << '\n';
    }
    return 0;
}

namespace {

// The catalogue as a web site in a folder of its own.
int runSiteExport(const Request& r)
{
    if (r.output.empty() || r.output == "-")
        throw UsageError("--format html writes a folder: give it with -o FOLDER");
    // Must follow the order of kFieldNames, since the same index picks the filter and its option
    // name in the message.
    const std::optional<std::string>* filters[FieldCount] = {&r.identity, &r.composer, &r.title,
                                                             &r.orchestra, &r.soloists, &r.cover};
    for (std::size_t f = 0; f < FieldCount; ++f)
        if (*filters[f])
            throw UsageError("--" + std::string(kFieldNames[f]) + ": a site holds the whole catalogue (no filters with "
                             "--format html)");
    if (r.bom)
        throw UsageError("--bom: a site's pages are UTF-8 and say so; they need no byte-order mark");
    SiteOptions o;
    o.folder = r.output;
    // Made absolute first, because a bare file name has no parent folder to take the icons from.
    const std::filesystem::path catalogue = std::filesystem::absolute(r.file);
    o.iconsFolder = catalogue.parent_path();
    o.coversFolder = r.covers ? std::filesystem::path(*r.covers) : PathMap(PathMap::defaultDriveRoot()).host(CoversDir);
    if (r.siteTitle) {
        // The title is only checked and stays UTF-8, unlike the export filters, which typedText
        // converts for comparison with the catalogue.
        if (firstMalformedByte(*r.siteTitle))
            throw UsageError("--site-title: the text is not UTF-8");
        o.title = *r.siteTitle;
    }
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a link is noticed too.
    // With an error code the call gives false for an output that does not exist yet, and a new
    // folder passes.
    if (std::filesystem::equivalent(r.output, r.file, ec))
        throw UsageError("-o " + r.output + " is the record file itself; the export would replace the catalogue");
    SiteFacts facts;
    {
        ProgressLine line("export", "entries");
        facts = exportSite(file, o, &line.progress());
    }
    std::cerr << "melodrion-tool: wrote " << r.output << ": " << facts.entries << " entries, " << facts.media
              << " media, " << facts.composers << " composers, " << facts.covers << " covers; open "
              << (std::filesystem::path(r.output) / "index.html").string() << '\n';
    return 0;
}

} // namespace

int runExport(const Request& r)
{
    // A site is no Format value and takes its own path; below this point r.format is empty or a
    // name for formatNamed.
    if (r.format == "html")
        return runSiteExport(r);
    if (r.covers || r.siteTitle)
        throw UsageError(std::string(r.covers ? "--covers" : "--site-title") + " goes with --format html");
    ExportOptions o;
    o.format = r.format.empty() ? Format::Csv : *formatNamed(r.format);
    const std::optional<std::string>* filters[FieldCount] = {&r.identity, &r.composer, &r.title,
                                                             &r.orchestra, &r.soloists, &r.cover};
    for (std::size_t f = 0; f < FieldCount; ++f)
        if (*filters[f])
            o.filters[f] = typedText(**filters[f], ("--" + std::string(kFieldNames[f])).c_str());
    if (r.bom && isJson(o.format))
        throw UsageError("--bom: JSON has no byte-order mark (JSON readers refuse one)");
    o.byteOrderMark = r.bom;
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    std::error_code ec;
    // Has to come before the sink for that name is made, as writing there would destroy the rows
    // still to be read. "-" is standard output and not a path, so it is not compared.
    if (!r.output.empty() && r.output != "-" && std::filesystem::equivalent(r.output, r.file, ec))
        throw UsageError("-o " + r.output + " is the record file itself; the export would replace the catalogue");
    const auto out = r.output.empty() || r.output == "-" ? descriptorSink(STDOUT_FILENO, "standard output")
                                                         : namedSink(r.output);
    ProgressLine line("export", "entries");
    exportCatalogue(file, o, *out, &line.progress());
    return 0;
}

int runImport(const Request& r)
{
    // The options are checked before the input is opened, so a wrong combination ends the command
    // with the catalogue untouched.
    ImportOptions o;
    o.format = formatOf(r, r.input);
    if (r.from)
        o.columns = *presetColumns(*r.from);
    // With a preset as well, its columns are passed along with the mapping; without one the
    // mapping stands alone.
    if (r.columns)
        o.columns = r.from ? mappedColumns(*r.columns, o.columns) : mappedColumns(*r.columns);
    if (r.delimiter) {
        if (o.format != Format::Csv)
            throw UsageError("--delimiter: only a CSV has a delimiter to name (TSV is separated by tabs)");
        o.delimiter = delimiterNamed(*r.delimiter);
    }
    if (r.tsvEscapes && o.format != Format::Tsv)
        throw UsageError("--tsv-escapes: only a TSV holds such escapes (a CSV quotes its values instead)");
    o.tsvEscapes = r.tsvEscapes;
    InputText::Options inputOptions;
    if (r.encoding) {
        // An unknown name comes back empty and is refused. Without --encoding the field keeps the
        // default of InputText::Options.
        inputOptions.encoding = encodingNamed(*r.encoding);
        if (!inputOptions.encoding)
            throw UsageError("--encoding: '" + *r.encoding +
                             "' is none of utf-8, utf-16, windows-1253, windows-1252, latin-1");
    }
    const std::filesystem::path folder = std::filesystem::path(r.file).parent_path();
    // The spool goes in the catalogue's own folder. A bare file name has an empty parent path, for
    // which "." stands in.
    inputOptions.spoolFolder = folder.empty() ? std::filesystem::path(".") : folder;
    o.replace = r.replace;
    o.dryRun = r.dryRun;
    o.strict = r.strict;
    o.allowEmpty = r.allowEmpty;
    if (r.allowEmpty && !r.replace)
        throw UsageError("--allow-empty goes with --replace");
    o.skipDuplicates = r.skipDuplicates;
    if (r.key) {
        if (!r.skipDuplicates)
            throw UsageError("--key goes with --skip-duplicates");
        o.key = keyFields(*r.key);
    }
    if (r.skipDuplicates && r.replace)
        throw UsageError("--skip-duplicates goes without --replace: a replaced catalogue holds no entry to compare");
    std::error_code ec;
    if (r.input != "-" && std::filesystem::equivalent(r.input, r.file, ec))
        throw UsageError(r.input + " is the record file itself, not rows to import");
    const InputText in(r.input, inputOptions);
    ImportResult result;
    {
        // Only a JSON document is counted in rows; CSV, TSV and JSONL are counted in bytes.
        ProgressLine line("import", o.format == Format::Json ? "rows" : "bytes");
        result = importCatalogue(in, r.file, o, [](const std::string& s) { std::cout << s << '\n'; },
                                 &line.progress());
    }
    // The sentence is built up in pieces. Three rows added to a catalogue of ten give "3 entries
    // from" the input, then ", after the 10 it held" and "; now 13 entries". The losses, the
    // duplicates left out and an overwritten tail follow only when there are any.
    std::string s = r.file + ": " + std::to_string(result.rows) + (result.rows == 1 ? " entry" : " entries") +
                    " from " + in.name();
    if (o.dryRun)
        s += " would be imported (a dry run: nothing was written)";
    else if (!result.written)
        s += ", nothing to change";
    else
        s += o.replace ? ", replacing the " + std::to_string(result.entriesBefore) + " it held"
                       : ", after the " + std::to_string(result.entriesBefore) + " it held";
    const auto entries = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); };
    if (o.dryRun)
        s += "; it would then hold " + entries(result.entriesAfter);
    else
        s += "; now " + entries(result.written ? result.entriesAfter : result.entriesBefore);
    if (result.duplicates)
        s += "; " + std::to_string(result.duplicates) +
             (result.duplicates == 1 ? " row equal to an entry there left out" : " rows equal to entries there left out");
    if (const std::string losses = lossSummary(result); !losses.empty())
        s += "; " + losses;
    // The tail is gone only if something was written. A dry run mentions it too, as a warning of
    // what a real run would do.
    if (result.droppedTail && (result.written || o.dryRun))
        s += "; the " + std::to_string(result.droppedTail) + " bytes after the last entry, too few to count, " +
             (o.dryRun ? "would be overwritten" : "were overwritten");
    std::cout << s << '\n';
    return 0;
}

int runCheck(const Request& r)
{
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    constexpr int Shown = 20; // of each kind; the rest are counted
    int shownZero = 0, shownUndefined = 0;
    ProgressLine line("check", "entries");
    const CatalogueFacts f = examineCatalogue(
        file,
        [&](const Finding& x) {
            int& shown = x.kind == Finding::Kind::ZeroByte ? shownZero : shownUndefined;
            // The two kinds are counted apart, so many zero bytes cannot crowd out the undefined
            // ones. The counter is raised even when the finding is not printed.
            if (shown++ >= Shown)
                return;
            std::cout << r.file << ": entry " << x.entry << ", " << fieldName(x.field) << ", character " << x.position;
            if (x.kind == Finding::Kind::ZeroByte) {
                std::cout << ": a zero byte\n";
            } else {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(x.byte));
                std::cout << ": byte " << byte << ", undefined in the code page\n";
            }
        },
        {}, &line.progress());
    bool sound = true;
    // Reports a defect and marks the file unsound in one step; the exit status depends on it.
    auto say = [&](const std::string& s) {
        std::cout << r.file << ": " << s << '\n';
        sound = false;
    };
    // With 23 zero bytes, 20 are listed and this line tells of 3 more. It does not go through say,
    // because the total further down does and marks the file.
    if (f.zeroBytes > Shown)
        std::cout << r.file << ": ... " << f.zeroBytes - Shown << " more zero bytes\n";
    if (f.undefinedBytes > Shown)
        std::cout << r.file << ": ... " << f.undefinedBytes - Shown << " more undefined bytes\n";
    if (f.tailBytes != 0) {
        // A tail makes the file unsound whether or not it counts as an entry; the second message
        // only tells which case it is.
        say("the length " + std::to_string(f.bytes) + " is no multiple of " + std::to_string(RecordLength));
        if (f.tailCounted())
            say("the last entry, " + std::to_string(f.entries) + ", is partial: " + std::to_string(f.tailBytes) + " of " +
                std::to_string(RecordLength) + " bytes");
        else
            say(std::to_string(f.tailBytes) + " bytes after entry " + std::to_string(f.entries) +
                " are too few to count as an entry");
    }
    if (f.zeroBytes)
        say(std::to_string(f.zeroBytes) + " zero bytes inside fields");
    if (f.undefinedBytes)
        say(std::to_string(f.undefinedBytes) + " bytes undefined in the code page");
    if (sound)
        std::cout << r.file << ": sound, " << f.entries << (f.entries == 1 ? " entry" : " entries") << '\n';
    return sound ? 0 : ExitFailed;
}

int runSort(const Request& r)
{
    // Whatever is not "composer" sorts by identity, so the name must have been checked when the
    // request was made.
    const SortBy by = r.sortBy == "composer" ? SortBy::Composer : SortBy::Identity;
    {
        // The sort reads the whole file first, then writes it: the line counts the bytes written.
        ProgressLine line("sort", "bytes written");
        resortRecordFile(r.file, by, [&](ResortStage stage, std::uint64_t done, std::uint64_t total) {
            line.progress().total.store(static_cast<std::int64_t>(total), std::memory_order_relaxed);
            // Done stays at 0 until the writing stage, so that reading and sorting do not show as
            // bytes written. Relaxed order is enough, because the numbers are only displayed and
            // no other data depends on them.
            line.progress().done.store(stage == ResortStage::Writing ? static_cast<std::int64_t>(done) : 0,
                                       std::memory_order_relaxed);
        });
    }
    std::cout << r.file << ": sorted by " << r.sortBy << '\n';
    return 0;
}

int runStats(const Request& r)
{
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    const StatsBy by = r.statsBy == "composer" ? StatsBy::Composer : r.statsBy == "label" ? StatsBy::Label : StatsBy::Medium;
    // Filled inside the block so that the progress line is gone before the results are printed.
    CatalogueStats stats;
    {
        ProgressLine line("stats", "entries");
        stats = catalogueStats(file, by, &line.progress());
    }
    const std::string& what = r.statsBy;
    if (r.format == "json") {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        // The groups one at a time, in the layout a whole document dumped with an indent has, so
        // that any number of groups goes out in little memory.
        nlohmann::ordered_json all{{"by", what}, {"entries", stats.entries}, {"media", stats.media}};
        std::string head = all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        // The dumped object ends in a line break and a closing brace. Both are removed so that
        // "groups" can follow as one more member, and the brace is written again after the last
        // group.
        head.pop_back(); // the closing brace
        while (!head.empty() && head.back() == '\n')
            head.pop_back();
        std::cout << head << ",\n  \"groups\": [";
        bool first = true;
        stats.groups.forEach([&](const StatsGroup& g) {
            const nlohmann::ordered_json one{
                {what, codepage::toUtf8(g.key)}, {"entries", g.entries}, {"media", g.media}};
            std::string text = one.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
            std::string indented = "    ";
            // A group is dumped as if it stood at the left margin, so four blanks go before its
            // first line and after each line break to set it at its depth in the array.
            for (char c : text) {
                indented += c;
                if (c == '\n')
                    indented += "    ";
            }
            std::cout << (first ? "\n" : ",\n") << indented;
            first = false;
        });
        // Without groups the bracket closes at once and the member reads "groups": [], as in a
        // whole document dumped by the library.
        std::cout << (first ? "]\n}\n" : "\n  ]\n}\n");
    } else if (r.format == "csv") {
        std::string out = what + ",entries,media\r\n";
        stats.groups.forEach([&](const StatsGroup& g) {
            appendDelimitedValue(out, g.key, ',');
            out += ',';
            out += std::to_string(g.entries);
            out += ',';
            out += std::to_string(g.media);
            out += "\r\n";
            // Rows are gathered and passed on in pieces of about 64 KiB, which bounds the memory
            // however many groups there are.
            if (out.size() >= (1 << 16)) {
                std::cout << out;
                out.clear();
            }
        });
        std::cout << out;
    } else {
        // A table for reading: the names as wide as the widest, the counts right-aligned.
        auto shownWidth = [](std::string_view utf8) {
            std::size_t n = 0;
            // Counts the bytes that do not continue a UTF-8 character, those not of the form
            // 10xxxxxx. A name of 7 bytes with one two-byte letter is 6 wide; counting bytes would
            // shift its columns.
            for (unsigned char c : utf8)
                n += (c & 0xC0) != 0x80;
            return n;
        };
        auto padded = [](const std::string& text, std::size_t width) {
            // Counting bytes will do here, as the texts are digits or plain headings. A number
            // wider than the column is printed whole and never cut.
            return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
        };
        // The groups are walked twice, for the widest name and then for the lines, so that they
        // need not all be held.
        auto nameOf = [](const StatsGroup& g) { return g.key.empty() ? "(none)" : printable(codepage::toUtf8(g.key)); };
        // Starts with the heading and "total", which are printed in the same column. The width
        // must reach that of the longest name, because line subtracts from it without a sign and a
        // longer name would wrap round to a huge count of blanks.
        std::size_t width = std::max(what.size(), std::string_view("total").size());
        stats.groups.forEach([&](const StatsGroup& g) { width = std::max(width, shownWidth(nameOf(g))); });
        auto line = [&](const std::string& name, const std::string& entries, const std::string& media) {
            std::cout << name << std::string(width - shownWidth(name), ' ') << "  " << padded(entries, 9) << "  "
                      << padded(media, 9) << '\n';
        };
        line(what, "entries", "media");
        stats.groups.forEach(
            [&](const StatsGroup& g) { line(nameOf(g), std::to_string(g.entries), std::to_string(g.media)); });
        // The totals come from the statistics themselves and are not added up from the lines
        // above.
        line("total", std::to_string(stats.entries), std::to_string(stats.media));
    }
    return 0;
}

} // namespace melodrion::tool
