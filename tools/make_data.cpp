// Build-time converter: the readable sources under data/ become the files a working directory
// holds, in the program's own code page. The record file is always made from its source, never
// edited by hand.
//
//   melodrion-make-data lists SOURCE_DIR OUT_DIR NAME...   (each NAME.txt converted, CR LF ends)
//   melodrion-make-data catalogue SOURCE OUT_FILE           (Melodrion.dat, 455 bytes an entry)

#include "data_source.h"

#include "storage/record_file.h"

#include <cstring>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace melodrion;

namespace {

int usage()
{
    std::cerr << "usage: melodrion-make-data lists SOURCE_DIR OUT_DIR NAME...\n"
                 "       melodrion-make-data catalogue SOURCE OUT_FILE\n";
    return 2;
}

void makeLists(const fs::path& sourceDir, const fs::path& outDir, int count, char** names)
{
    fs::create_directories(outDir);
    for (int i = 0; i < count; ++i) {
        const std::string file = std::string(names[i]) + ".txt";
        std::string bytes;
        for (const std::string& item : tools::readListSource(sourceDir / file))
            bytes += item + "\r\n";
        tools::writeFileAtomically(outDir / file, bytes);
    }
}

void makeCatalogue(const fs::path& source, const fs::path& out)
{
    const auto entries = tools::readCatalogueSource(source);
    fs::path partial = out;
    partial += ".part";
    fs::remove(partial);
    {
        RecordFile file(partial);
        std::int32_t n = 0;
        for (const auto& entry : entries)
            file.write(++n, entry.record);
    }
    fs::rename(partial, out);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc >= 4 && std::strcmp(argv[1], "lists") == 0)
            makeLists(argv[2], argv[3], argc - 4, argv + 4);
        else if (argc == 4 && std::strcmp(argv[1], "catalogue") == 0)
            makeCatalogue(argv[2], argv[3]);
        else
            return usage();
    } catch (const std::exception& e) {
        std::cerr << "melodrion-make-data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
