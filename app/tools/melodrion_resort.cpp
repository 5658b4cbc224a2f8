// melodrion-resort: the tool behind the re-sort jobs "ndxcomp.bat" and "ndxid.bat". It rewrites
// a record file in place with its entries ordered by composer or by identity.
//
//   melodrion-resort --by composer|identity FILE

#include "maintenance/resort.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using melodrion::SortBy;
    if (argc != 4 || std::strcmp(argv[1], "--by") != 0 ||
        (std::strcmp(argv[2], "composer") != 0 && std::strcmp(argv[2], "identity") != 0)) {
        std::cerr << "usage: melodrion-resort --by composer|identity FILE\n";
        return 2;
    }
    const SortBy by = std::strcmp(argv[2], "composer") == 0 ? SortBy::Composer : SortBy::Identity;
    try {
        melodrion::resortRecordFile(argv[3], by);
    } catch (const std::exception& e) {
        std::cerr << "melodrion-resort: " << e.what() << " (the file is left as it was)\n";
        return 1;
    }
    return 0;
}
