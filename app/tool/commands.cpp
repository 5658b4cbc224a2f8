#include "commands.h"

#include "progress_line.h"

#include "exchange/export.h"
#include "exchange/facts.h"
#include "exchange/import.h"
#include "exchange/text.h"
#include "maintenance/resort.h"
#include "platform/codepage.h"
#include "storage/record_file.h"

#include <nlohmann/json.hpp>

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
    if (firstMalformedByte(utf8))
        throw UsageFault(std::string(option) + ": the text is not UTF-8");
    return codepage::fromUtf8(utf8);
}

Format formatOf(const Request& r, const std::string& fallbackName)
{
    if (!r.format.empty())
        return *formatNamed(r.format);
    if (auto f = formatOfName(fallbackName))
        return *f;
    throw UsageFault("give --format csv, tsv or json: the name " + fallbackName + " does not tell");
}

std::string partialText(const CatalogueFacts& f)
{
    if (f.tailBytes == 0)
        return "none";
    if (f.tailCounted())
        return "entry " + std::to_string(f.entries) + ", " + std::to_string(f.tailBytes) + " of " +
               std::to_string(RecordLength) + " bytes";
    return "none; " + std::to_string(f.tailBytes) + " bytes after the last entry are too few to count";
}

const char* fieldName(Field f) { return kFieldNames[static_cast<std::size_t>(f)].data(); }

} // namespace

int runInfo(const Request& r)
{
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    ProgressLine line("info", "entries");
    const CatalogueFacts f =
        examineCatalogue(file, {}, r.mediaFilter.empty() ? std::string() : typedText(r.mediaFilter, "--media-identity"),
                         &line.progress());
    if (r.json) {
        nlohmann::ordered_json j;
        j["file"] = r.file;
        j["bytes"] = f.bytes;
        j["entries"] = f.entries;
        j["whole_entries"] = f.wholeEntries;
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

int runExport(const Request& r)
{
    ExportOptions o;
    o.format = r.format.empty() ? Format::Csv : *formatNamed(r.format);
    if (r.identity)
        o.identity = typedText(*r.identity, "--identity");
    if (r.composer)
        o.composer = typedText(*r.composer, "--composer");
    o.byteOrderMark = r.bom;
    const RecordFile file(r.file, RecordFile::ReadOnly{});
    std::error_code ec;
    if (!r.output.empty() && r.output != "-" && std::filesystem::equivalent(r.output, r.file, ec))
        throw UsageFault("-o " + r.output + " is the record file itself; the export would replace the catalogue");
    const auto out = r.output.empty() || r.output == "-" ? descriptorSink(STDOUT_FILENO, "standard output")
                                                         : namedSink(r.output);
    ProgressLine line("export", "entries");
    exportCatalogue(file, o, *out, &line.progress());
    return 0;
}

int runImport(const Request& r)
{
    ImportOptions o;
    o.format = formatOf(r, r.input);
    try {
        if (r.columns)
            o.columns = mappedColumns(*r.columns);
    } catch (const UsageError& e) {
        throw UsageFault(e.what());
    }
    o.replace = r.replace;
    o.dryRun = r.dryRun;
    std::error_code ec;
    if (r.input != "-" && std::filesystem::equivalent(r.input, r.file, ec))
        throw UsageFault(r.input + " is the record file itself, not rows to import");
    const InputText in(r.input);
    ImportResult result;
    {
        ProgressLine line("import", o.format == Format::Json ? "rows" : "bytes");
        result = importCatalogue(in, r.file, o, [](const std::string& s) { std::cout << s << '\n'; },
                                 &line.progress());
    }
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
    if (result.cuts)
        s += "; " + std::to_string(result.cuts) + (result.cuts == 1 ? " value cut" : " values cut");
    if (result.standIns)
        s += "; " + std::to_string(result.standIns) +
             (result.standIns == 1 ? " character not in the code page" : " characters not in the code page");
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
    auto say = [&](const std::string& s) {
        std::cout << r.file << ": " << s << '\n';
        sound = false;
    };
    if (f.zeroBytes > Shown)
        std::cout << r.file << ": ... " << f.zeroBytes - Shown << " more zero bytes\n";
    if (f.undefinedBytes > Shown)
        std::cout << r.file << ": ... " << f.undefinedBytes - Shown << " more undefined bytes\n";
    if (f.tailBytes != 0) {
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
    const SortBy by = r.sortBy == "composer" ? SortBy::Composer : SortBy::Identity;
    {
        // The sort reads the whole file first, then writes it: the line counts the bytes written.
        ProgressLine line("sort", "bytes written");
        resortRecordFile(r.file, by, [&](ResortStage stage, std::uint64_t done, std::uint64_t total) {
            line.progress().total.store(static_cast<std::int64_t>(total), std::memory_order_relaxed);
            line.progress().done.store(stage == ResortStage::Writing ? static_cast<std::int64_t>(done) : 0,
                                       std::memory_order_relaxed);
        });
    }
    std::cout << r.file << ": sorted by " << r.sortBy << '\n';
    return 0;
}

} // namespace melodrion::tool
