/*
 * Finds, checks and creates the folder a catalogue lives in, and sets up access to it. At a
 * desktop start, prepareCatalogueFolder settles on a folder and, if it holds no catalogue, has
 * makeCatalogue fill it from the starter files. takeUpCatalogue then names that folder as the one
 * in use, guards its files and, depending on the access asked for, recovers interrupted writes or
 * takes the lock. LookupListFiles is the shared table behind the tests for existing, missing and
 * empty lists. New files are added to one set and committed together.
 */
#include "catalogue_folder.h"

#include "frm_istoriki.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/registry.h"
#include "framework/safe_copy.h"
#include "framework/text_files.h"
#include "framework/write_records.h"
#include "storage/record_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace melodrion {

namespace fs = std::filesystem;

// The first name doubles as the probe by which findStarterDir recognises a folder of starter
// files.
const char* const LookupListFiles[8] = {"Composers.txt",  "Conductors.txt", "Title.txt", "Orchestras.txt",
                                        "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt", "Labels.txt"};

namespace {


// Follows links and answers false on any error, so a link whose target is gone is not a file that
// can be copied.
bool isFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Does not follow links: a link whose target is gone still counts as present, so makeCatalogue
// leaves that name alone.
bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Compares the folders themselves rather than their spelling, so a path through a link matches
// too. An error, such as a folder that does not exist, gives false.
bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

} // namespace

// One list is enough: a folder that has lost its record file is still treated as a catalogue, and
// no starter files are copied into it.
bool holdsCatalogue(const fs::path& folder)
{
    if (present(folder / RecordFileName))
        return true;
    for (const char* list : LookupListFiles)
        if (present(folder / list))
            return true;
    return false;
}

fs::path chooseCatalogueFolder(const fs::path& current, const PathMap& paths)
{
    if (holdsCatalogue(current))
        return current;
    return paths.host(InstallDir);
}

const std::vector<std::string>& starterFileNames()
{
    // Built on the first call and kept, so the returned reference stays valid. The icon names get
    // their ending here: "45" becomes "45.jpg".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n(std::begin(LookupListFiles), std::end(LookupListFiles));
        for (const char* icon : {"45", "78", "Sa", "Cd", "Da", "Dv", "Lp", "Dt", "Rl", "Dc", "Mc", "Vc", "Md", "MP3",
                                 "splash", "picture1", "picture2", "picture3"})
            n.push_back(std::string(icon) + ".jpg");
        for (const char* other : {"MDHelp400.HLP", "ndxcomp.bat", "ndxid.bat", "Backup.txt"})
            n.emplace_back(other);
        return n;
    }();
    return names;
}

fs::path findStarterDir(const fs::path& executable)
{
    const fs::path programDir = executable.parent_path();
    // For /opt/app/bin/program this gives /opt/app/share/melodrion. It is tried first, so files
    // installed beside the program win over the folders fixed at build time.
    const fs::path beside = programDir.parent_path() / "share" / "melodrion";
    if (isFile(beside / LookupListFiles[0]))
        return beside;
#ifdef MELODRION_BUILD_APP_DIR
    // Used only when the program runs from the build folder itself; a copy run from elsewhere goes
    // on to the next choice.
    if (sameFolder(programDir, MELODRION_BUILD_APP_DIR) && isFile(fs::path(MELODRION_BUILD_DATA_DIR) / LookupListFiles[0]))
        return MELODRION_BUILD_DATA_DIR;
#endif
#ifdef MELODRION_INSTALLED_DATA_DIR
    if (isFile(fs::path(MELODRION_INSTALLED_DATA_DIR) / LookupListFiles[0]))
        return MELODRION_INSTALLED_DATA_DIR;
#endif
    return {};
}

std::unique_ptr<CatalogueLock> takeUpCatalogue(const fs::path& folder, const fs::path& recordFile,
                                               CatalogueAccess access)
{
    // The folder and its guarded names are set before any recovery or locking, for all three kinds
    // of access.
    setCatalogueFolder(folder);
    std::vector<fs::path> own{recordFile.empty() ? folder / RecordFileName : recordFile};
    for (const char* list : LookupListFiles)
        own.push_back(folder / list);
    guardCatalogueFiles(std::move(own));
    switch (access) {
    case CatalogueAccess::Read:
        // A writer holding the lock keeps its own records locked, and recovery leaves them to it.
        recoverInterruptedWrites();
        return nullptr;
    // A null pointer here means that no lock was taken, not that taking it failed.
    case CatalogueAccess::Window:
        return nullptr;
    case CatalogueAccess::Write:
        break;
    }
    return CatalogueLock::take(folder, CatalogueUse::Writing);
}

std::vector<std::string> makeCatalogue(const fs::path& folder, const fs::path& starterDir)
{
    std::vector<std::string> made;
    if (holdsCatalogue(folder))
        return made;
    // Without the lists the record window cannot start: a starter folder that lacks one is no
    // starter folder.
    for (const char* list : LookupListFiles)
        if (!isFile(folder / list) && !isFile(starterDir / list))
            throw Failure(Condition::FileNotFound, "File not found: " + (starterDir / list).string());
    // The new catalogue is one set, the empty record file last: a failure or a kill before it is
    // in place leaves only prepared files, which the next start takes up, never half a catalogue.
    FileSet set;
    for (const std::string& name : starterFileNames()) {
        const fs::path target = folder / name;
        // The lists were checked above, so a file missing from the starter folder at this point is
        // an icon, a picture or another extra, and the catalogue is made without it.
        if (present(target) || !isFile(starterDir / name))
            continue;
        copyInto(set, starterDir / name, target);
        made.push_back(name);
    }
    set.add(folder / RecordFileName);
    made.emplace_back(RecordFileName);
    set.commit();
    // Reached only after the commit, so the names are returned only for a complete set.
    return made;
}

StartFolder prepareCatalogueFolder(const std::optional<fs::path>& given, const fs::path& current,
                                   const PathMap& paths)
{
    std::error_code ec;
    fs::path folder;
    if (given) {
        // A mistyped name makes no new catalogue.
        if (!fs::is_directory(*given, ec))
            return {{}, given->string() + ": no such folder"};
        // Made absolute so that a later change of the current folder cannot point it elsewhere.
        folder = fs::absolute(*given, ec);
    } else {
        folder = chooseCatalogueFolder(current, paths);
    }
    // An error here is not reported at once: ec is set again by the next call, and a catalogue
    // folder that cannot be made is caught below.
    fs::create_directories(paths.driveRoot(), ec);
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return {{}, "cannot create the catalogue folder " + folder.string() + ": " + ec.message()};
    }
    // An existing catalogue returns before the starter files are looked at, so it opens even when
    // none are installed.
    if (holdsCatalogue(folder))
        return {folder, {}};
    if (paths.dataDir().empty())
        return {{}, folder.string() + " holds no catalogue, and the starter files of a new one were not found "
                                      "(is Melodrion installed?)"};
    try {
        makeCatalogue(folder, paths.dataDir());
    } catch (const std::exception& e) {
        // Exceptions end here: the caller learns of a failure from the error text.
        return {{}, "cannot make a new catalogue in " + folder.string() + ": " + e.what()};
    }
    return {folder, {}};
}

std::vector<std::string> missingListFiles(const fs::path& folder)
{
    std::vector<std::string> missing;
    for (const char* list : LookupListFiles)
        if (!present(folder / list))
            missing.emplace_back(list);
    return missing;
}

std::vector<std::string> emptyListFiles(const fs::path& folder)
{
    std::vector<std::string> empty;
    for (const char* list : LookupListFiles) {
        std::error_code ec;
        // file_size gives a huge value on error, not 0, and ec is checked as well, so an
        // unreadable size is not taken for an empty list. A missing list is left to
        // missingListFiles: with Vocal.txt gone and Labels.txt at 0 bytes, only Labels.txt is
        // returned.
        if (fs::is_regular_file(folder / list, ec) && fs::file_size(folder / list, ec) == 0 && !ec)
            empty.emplace_back(list);
    }
    return empty;
}

bool registerSystemInfoTool(const fs::path& registryFile, const fs::path& tool)
{
    if (readRegistryFile(registryFile, MsInfoKey, "PATH"))
        return false;
    std::string content;
    if (present(registryFile)) {
        content = readFileBytes(registryFile);
        // Without this line break the new section heading would be joined to the end of the last
        // line.
        if (!content.empty() && content.back() != '\n')
            content += '\n';
    }
    content += std::string("[") + MsInfoKey + "]\nPATH=" + codepage::fromUtf8(tool.string()) + "\n";
    std::error_code ec;
    fs::create_directories(registryFile.parent_path(), ec);
    ReplaceBeside out(registryFile);
    out.write(content.data(), content.size());
    // The whole text, old and new, is written before the commit puts it in place.
    out.commit();
    return true;
}

} // namespace melodrion
