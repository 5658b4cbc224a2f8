// melodrion-resort: the tool behind the re-sort jobs "ndxcomp.bat" and "ndxid.bat". It rewrites
// a record file in place with its entries ordered by composer or by identity.
//
//   melodrion-resort --by composer|identity FILE

#include "maintenance/resort.h"
#include "platform/command_line.h"
#include "record_window/catalogue_folder.h"

#include <csignal>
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
    "\n"
    "  --by composer   order by the Composer field\n"
    "  --by identity   order by the Identity field\n"
    "  --help          show this text and end\n"
    "  --version       show the version and end\n"
    "\n"
    "Exit status: 0 sorted, 1 the file could not be sorted, 2 wrong arguments.\n";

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
        melodrion::takeUpCatalogue(file.parent_path(), file);
        melodrion::resortRecordFile(argv[3], by);
    } catch (const std::exception& e) {
        std::cerr << "melodrion-resort: " << e.what() << " (the file is left as it was)\n";
        return 1;
    }
    return 0;
}
