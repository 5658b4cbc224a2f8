// melodrion-tool: the catalogue from the command line. Counts and checks a record file, exchanges
// its entries with spreadsheets and other programs in CSV, TSV and JSON, and sorts it, with the
// same core as the desktop program. See docs/man/melodrion-tool.1.

#include "commands.h"

#include "framework/errors.h"
#include "framework/version.h"
#include "catalogue/catalogue_folder.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Help begins with the usage line, as every Melodrion program's does; the description follows.
class UsageFirst : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        if (mode == CLI::AppFormatMode::Sub)
            return CLI::Formatter::make_help(app, name, mode);
        std::string out = make_usage(app, name);
        if (!app->get_description().empty())
            out += "\n" + app->get_description() + "\n";
        out += make_positionals(app);
        out += make_groups(app, mode);
        out += make_subcommands(app, mode);
        out += make_footer(app);
        return out;
    }
};

// The one line a parse fault is told in.
std::string faultLine(const CLI::ParseError& e)
{
    if (const auto* extras = dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::string what = extras->what();
        const std::size_t colon = what.find(": ");
        const std::string first = colon == std::string::npos ? std::string() : what.substr(colon + 2);
        if (!first.empty() && first[0] == '-')
            return "unknown option " + first.substr(0, first.find(' '));
    }
    std::string what = e.what();
    if (const auto nl = what.find('\n'); nl != std::string::npos)
        what.erase(nl);
    return what;
}

// The record file every command takes last.
const std::string FileHelp = "the record file (default: Melodrion.dat in the current directory)";
const std::vector<std::string> Formats{"csv", "tsv", "json", "jsonl"};

// The commands, one entry each: its name, what --help says of it, its options (read into the
// request), what runs it, and, for a command that writes the catalogue, how it is named when
// another program holds the catalogue's lock (nothing when, as asked, it only reads).
struct Verb {
    const char* name;
    const char* summary;
    void (*options)(CLI::App& command, melodrion::tool::Request& r);
    int (*run)(const melodrion::tool::Request& r);
    const char* (*writes)(const melodrion::tool::Request& r) = nullptr;
};

const Verb Verbs[] = {
    {"info", "Counts the entries, deleted and new empty entries, media and odd bytes",
     [](CLI::App& c, melodrion::tool::Request& r) {
         c.add_option("FILE", r.file, FileHelp);
         c.add_flag("--json", r.json, "the same as one JSON object");
         c.add_option("--media-identity", r.mediaFilter,
                      "count only the media whose identity holds TEXT, as Media Counting does with a filter");
     },
     melodrion::tool::runInfo},
    {"export", "Writes every entry as a row of CSV, TSV, JSON or JSON Lines (UTF-8), or the catalogue as a web site "
               "(html)",
     [](CLI::App& c, melodrion::tool::Request& r) {
         std::vector<std::string> exportFormats = Formats;
         exportFormats.push_back("html");
         c.add_option("--format", r.format,
                      "csv (the default), tsv, json, jsonl, or html: a static web site written to the folder -o names "
                      "(it opens from the disk or any web host); tsv writes a tab, line break or backslash in a value "
                      "as \\t, \\n, \\r or \\\\, read back by import --tsv-escapes; a zero byte goes out as U+2400 in "
                      "csv, tsv, json and jsonl and comes back in as one")
             ->check(CLI::IsMember(exportFormats));
         c.add_option("--covers", r.covers,
                      "html: the folder of the cover pictures (default: the desktop program's Covers folder)");
         c.add_option("--site-title", r.siteTitle, "html: the site's title (default: Melodrion catalogue)");
         c.add_option("--identity", r.identity, "only the entries whose identity holds TEXT (case kept)");
         c.add_option("--composer", r.composer, "only the entries whose composer holds TEXT (case kept)");
         c.add_option("--title", r.title, "only the entries whose title holds TEXT (case kept)");
         c.add_option("--orchestra", r.orchestra, "only the entries whose orchestra holds TEXT (case kept)");
         c.add_option("--soloists", r.soloists, "only the entries whose soloists hold TEXT (case kept)");
         c.add_option("--cover", r.cover, "only the entries whose cover notes hold TEXT (case kept)");
         c.add_option("-o,--output", r.output,
                      "the file to write (default, or -: standard output; a named pipe or a device is written "
                      "straight through); with --format html the site's folder, replaced whole");
         c.add_flag("--bom", r.bom, "begin with a UTF-8 byte-order mark, for spreadsheets that look for one (not JSON)");
         c.add_option("FILE", r.file, FileHelp);
     },
     melodrion::tool::runExport},
    {"import", "Adds the entries of a CSV, TSV, JSON or JSON Lines file to the catalogue",
     [](CLI::App& c, melodrion::tool::Request& r) {
         c.add_option("--format", r.format, "csv, tsv, json or jsonl (default: from IN's name)")
             ->check(CLI::IsMember(Formats));
         c.add_option("--delimiter", r.delimiter,
                      "CSV: the sign between values: , ; tab or | (default: a sep= first line, else the header row's)");
         c.add_flag("--tsv-escapes", r.tsvEscapes,
                    "TSV: \\t, \\n, \\r and \\\\ stand for a tab, line break or backslash, as export --format tsv "
                    "writes them (by default a backslash is read as it stands, as spreadsheets mean it)");
         c.add_option("--encoding", r.encoding,
                      "utf-8 (the default; UTF-16 is told by its byte-order mark), utf-16, windows-1253, windows-1252 "
                      "or latin-1");
         c.add_option("--from", r.from, "discogs or tellico: the columns of that program's export")
             ->check(CLI::IsMember({"discogs", "tellico"}));
         c.add_option("--columns", r.columns,
                      "FIELD=COLUMN[+COLUMN...],... reads the fields from the columns (or keys) of another program's "
                      "names; columns joined by + are joined with a blank");
         c.add_flag("--replace", r.replace, "the imported entries replace all entries of the catalogue");
         c.add_flag("--allow-empty", r.allowEmpty, "with --replace: an input without rows may empty the catalogue");
         c.add_flag("--skip-duplicates", r.skipDuplicates, "leaves out rows equal to an entry the catalogue holds");
         c.add_option("--key", r.key, "FIELD,... with --skip-duplicates: the fields that make two entries equal "
                                      "(default: all six)");
         c.add_flag("--strict", r.strict, "any loss (a cut, a character not in the code page, an empty row) fails");
         c.add_flag("--dry-run", r.dryRun, "reads, converts and reports everything, writes nothing");
         c.add_option("IN", r.input, "the file to import; - for standard input")->required();
         c.add_option("FILE", r.file, FileHelp);
     },
     melodrion::tool::runImport,
     [](const melodrion::tool::Request& r) -> const char* {
         return r.dryRun ? nullptr : r.replace ? "import --replace" : "import";
     }},
    {"check", "Exit status 0 for a sound record file, 1 and a report otherwise",
     [](CLI::App& c, melodrion::tool::Request& r) { c.add_option("FILE", r.file, FileHelp); },
     melodrion::tool::runCheck},
    {"sort", "Sorts the catalogue by composer or identity, as the re-sort jobs do",
     [](CLI::App& c, melodrion::tool::Request& r) {
         c.add_option("--by", r.sortBy, "composer or identity")
             ->required()
             ->check(CLI::IsMember({"composer", "identity"}));
         c.add_option("FILE", r.file, FileHelp);
     },
     melodrion::tool::runSort, [](const melodrion::tool::Request&) -> const char* { return "sort"; }},
    {"stats", "Counts the entries and media by composer, label or medium",
     [](CLI::App& c, melodrion::tool::Request& r) {
         c.add_option("--by", r.statsBy, "composer, label (the cover notes up to two blanks) or medium (the "
                                         "identity's first word)")
             ->required()
             ->check(CLI::IsMember({"composer", "label", "medium"}));
         c.add_option("--format", r.format, "table (the default), csv or json")
             ->check(CLI::IsMember({"table", "csv", "json"}));
         c.add_option("FILE", r.file, FileHelp);
     },
     melodrion::tool::runStats},
};

// "info, export, import, check, sort or stats"
std::string verbNames()
{
    std::string names;
    const std::size_t n = std::size(Verbs);
    for (std::size_t i = 0; i < n; ++i)
        names += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + Verbs[i].name;
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace melodrion::tool;
    // A file-size limit fails the write that meets it, which is reported with the file and the
    // reason, instead of killing the tool midway.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"The Melodrion catalogue from the command line: info, export, import, check, sort and stats.",
                 "melodrion-tool"};
    app.formatter(std::make_shared<UsageFirst>());
    app.set_version_flag("--version", std::string("melodrion-tool (Melodrion) ") + melodrion::VersionText);
    app.require_subcommand(1);
    app.fallthrough(false);

    Request r;
    std::vector<CLI::App*> commands;
    for (const Verb& v : Verbs) {
        CLI::App* command = app.add_subcommand(v.name, v.summary);
        v.options(*command, r);
        commands.push_back(command);
    }

    // An unknown option before the command is told as such, not as a missing command.
    if (argc > 1 && argv[1][0] == '-' && std::string(argv[1]) != "-h" && std::string(argv[1]) != "--help" &&
        std::string(argv[1]) != "--version") {
        std::fprintf(stderr, "melodrion-tool: unknown option %s (see melodrion-tool --help)\n", argv[1]);
        return ExitUsage;
    }
    // A word that names no command is told as such; the parser would only miss a command.
    if (argc > 1 && argv[1][0] != '-') {
        const std::string word = argv[1];
        bool known = false;
        for (const auto* command : app.get_subcommands({}))
            known = known || command->get_name() == word;
        if (!known) {
            std::fprintf(stderr, "melodrion-tool: unknown command %s (%s; see melodrion-tool --help)\n", argv[1],
                         verbNames().c_str());
            return ExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        std::fprintf(stderr, "melodrion-tool: %s (see melodrion-tool --help)\n", faultLine(e).c_str());
        return ExitUsage;
    }

    try {
        // What a killed run left unfinished is settled before the record file is read. The
        // commands that write hold the catalogue's lock for their whole run; a window or another
        // writer holding it makes them refuse, saying which.
        const std::filesystem::path file = std::filesystem::absolute(r.file);
        const Verb* verb = nullptr;
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i]->parsed())
                verb = &Verbs[i];
        const char* writing = verb && verb->writes ? verb->writes(r) : nullptr;
        std::unique_ptr<melodrion::CatalogueLock> lock;
        try {
            lock = melodrion::takeUpCatalogue(file.parent_path(), file,
                                              writing ? melodrion::CatalogueAccess::Write
                                                      : melodrion::CatalogueAccess::Read);
        } catch (const melodrion::CatalogueBusy& e) {
            std::fprintf(stderr, "melodrion-tool: %s: %s refused, nothing was written\n", e.what(), writing);
            return ExitFailed;
        }
        const int status = verb ? verb->run(r) : ExitUsage;
        // What a command told on standard output is part of its result: a report lost to a full
        // disk or a closed pipe is a failure, whatever the command did.
        std::cout.flush();
        if (!std::cout)
            throw melodrion::Failure(melodrion::Condition::DiskFull, "cannot write to standard output");
        return status;
    } catch (const melodrion::UsageError& e) {
        std::fprintf(stderr, "melodrion-tool: %s\n", e.what());
        return ExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "melodrion-tool: %s\n", e.what());
        return ExitFailed;
    }
}
