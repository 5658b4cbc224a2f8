// melodrion-resort: the tool behind the re-sort jobs "ndxcomp.bat" and "ndxid.bat". It rewrites
// a record file in place with its entries ordered by composer or by identity.
//
//   melodrion-resort --by composer|identity FILE

#include "framework/command_line.h"
#include "maintenance/resort.h"
#include "framework/command_line.h"
#include "record_window/catalogue_folder.h"

#include "storage/catalog_record.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr const char* Usage =
    "Usage: melodrion-resort --by composer|identity FILE\n"
    "Sorts the Melodrion record file FILE by composer or by identity, keeping the order of\n"
    "entries that compare equal. The sorted file is written beside FILE and renamed over it,\n"
    "so a failure leaves FILE as it was. The re-sort jobs ndxcomp.bat and ndxid.bat run it.\n"
    "It tells on standard output how many entries it has read, sorted and written.\n"
    "\n"
    "  --by composer   order by the Composer field\n"
    "  --by identity   order by the Identity field\n"
    "  --help          show this text and end\n"
    "  --version       show the version and end\n"
    "\n"
    "Exit status: 0 sorted, 1 the file could not be sorted, 2 wrong arguments.\n";

// The job window shows what the sort says as it goes, a line at a time: the entries read, sorted
// and written, the written ones every tenth of the file or every quarter second, whichever is
// later, and the end. Each line is flushed at once, as the window reads a pipe.
class Progress {
public:
    Progress(std::string file, std::string by) : m_file(std::move(file)), m_by(std::move(by)) {}

    void tell(melodrion::ResortStage stage, std::uint64_t done, std::uint64_t total)
    {
        using melodrion::ResortStage;
        m_total = total / melodrion::RecordLength;
        const std::uint64_t entries = std::min(done / melodrion::RecordLength, m_total);
        switch (stage) {
        case ResortStage::Reading:
            say("Read " + std::to_string(m_total) + " entries of " + m_file);
            return;
        case ResortStage::Sorting:
            say("Sorted " + std::to_string(m_total) + " entries by " + m_by);
            return;
        case ResortStage::Writing: {
            const auto now = std::chrono::steady_clock::now();
            const bool last = entries == m_total;
            if (last && m_toldAll)
                return;
            if (!last && (entries < m_nextTenth || now - m_lastTold < std::chrono::milliseconds(250)))
                return;
            m_nextTenth = entries + std::max<std::uint64_t>(1, m_total / 10);
            m_lastTold = now;
            m_toldAll = last;
            say("Written " + std::to_string(entries) + " of " + std::to_string(m_total) + " entries");
            return;
        }
        }
    }
    void ended() { say(m_file + " is sorted by " + m_by + ": " + std::to_string(m_total) + " entries"); }

private:
    static void say(const std::string& line) { std::cout << line << std::endl; }

    std::string m_file, m_by;
    std::uint64_t m_total = 0, m_nextTenth = 0;
    std::chrono::steady_clock::time_point m_lastTold{};
    bool m_toldAll = false;
};

} // namespace

int main(int argc, char** argv)
{
    using melodrion::SortBy;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--by") {
            ++i; // its value is checked below
            continue;
        }
        if (auto status = melodrion::commonOption("melodrion-resort", a, Usage))
            return *status;
    }
    if (argc != 4 || std::strcmp(argv[1], "--by") != 0 ||
        (std::strcmp(argv[2], "composer") != 0 && std::strcmp(argv[2], "identity") != 0)) {
        std::cerr << "usage: melodrion-resort --by composer|identity FILE\n";
        return 2;
    }
    // A file-size limit must end in a failed write and status 1, with the old file kept, not in a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const SortBy by = std::strcmp(argv[2], "composer") == 0 ? SortBy::Composer : SortBy::Identity;
    try {
        const std::filesystem::path file = std::filesystem::absolute(argv[3]);
        // Held for the whole rewrite; the window's own re-sort job finds it handed down.
        const auto lock = melodrion::takeUpCatalogue(file.parent_path(), file, melodrion::CatalogueAccess::Write);
        Progress progress(argv[3], argv[2]);
        melodrion::resortRecordFile(argv[3], by,
                                    [&](melodrion::ResortStage stage, std::uint64_t done, std::uint64_t total) {
                                        progress.tell(stage, done, total);
                                    });
        progress.ended();
    } catch (const melodrion::CatalogueBusy& e) {
        std::cerr << "melodrion-resort: " << e.what() << ": not sorted, the file is left as it was\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "melodrion-resort: " << e.what() << " (the file is left as it was)\n";
        return 1;
    }
    return 0;
}
