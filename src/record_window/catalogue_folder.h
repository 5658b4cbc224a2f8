#pragma once

#include "framework/catalogue_lock.h"
#include "framework/paths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace melodrion {

// The eight lookup lists, in the order the record window loads them.
extern const char* const LookupListFiles[8];

// What a program does with its catalogue, which decides whether it takes the catalogue's lock.
enum class CatalogueAccess {
    Read,   // reads only (info, check, export, stats): beside any other program, no lock
    Window, // a window: the lock is taken as the record window loads (FrmIstoriki), not here
    Write   // rewrites or adds to the catalogue: the lock is taken here, for the whole run
};

// Makes `folder` the catalogue the program works on: its record file and lists are guarded
// against being written under another name. Every program calls it at start, before it reads the
// catalogue. A reading program then finishes or undoes what a killed run left unfinished there
// (or in the state folder); a writing one takes the catalogue's lock, which does so as it is
// taken, and gets it back (a CatalogueBusy names the program holding it). `recordFile` is the
// record file when it has another name than Melodrion.dat (melodrion-tool's FILE).
std::unique_ptr<CatalogueLock> takeUpCatalogue(const std::filesystem::path& folder,
                                               const std::filesystem::path& recordFile = {},
                                               CatalogueAccess access = CatalogueAccess::Read);

// Whether a folder holds a catalogue: the record file or any of the eight lookup lists.
bool holdsCatalogue(const std::filesystem::path& folder);

// The catalogue folder of a start without a folder named: the current folder when it holds a
// catalogue, otherwise the installation folder under the drive root.
std::filesystem::path chooseCatalogueFolder(const std::filesystem::path& current, const PathMap& paths);

// The files a new catalogue starts with, by bare name: the lookup lists, the media icons, the
// window pictures, the help file, the re-sort jobs and the back-up marker. The record file is
// not among them: a new catalogue starts empty.
const std::vector<std::string>& starterFileNames();

// The folder of the starter files for the program at `executable`: the installed data folder
// (../share/melodrion beside the program, or the one the build was configured for), or, for a
// program in the build tree, the build's output. Empty when there is none.
std::filesystem::path findStarterDir(const std::filesystem::path& executable);

// Makes a new catalogue in a folder that holds none yet: copies the starter files from
// `starterDir` (never replacing a file already there) and creates the empty record file last.
// Returns the names it put there; nothing when the folder already holds a catalogue. A failure
// removes what this call put there and throws a Failure naming the file and the reason.
std::vector<std::string> makeCatalogue(const std::filesystem::path& folder, const std::filesystem::path& starterDir);

// What the desktop program does before its first window. The catalogue folder is `given` when
// one was named (it must exist), else the one chooseCatalogueFolder picks from `current`; the
// drive root and the default folder are created when missing, and a folder without a catalogue
// gets a new one from the starter files of paths.dataDir(). Returns the folder, or the reason
// the program cannot start (and then names no file it made: a named folder that is not there
// leaves nothing behind).
struct StartFolder {
    std::filesystem::path folder;
    std::string error; // empty when the folder is ready
};
StartFolder prepareCatalogueFolder(const std::optional<std::filesystem::path>& given,
                                   const std::filesystem::path& current, const PathMap& paths);

// The lookup lists missing from a folder, in load order.
std::vector<std::string> missingListFiles(const std::filesystem::path& folder);
// The lookup lists of the folder that are there but hold nothing, in the same order.
std::vector<std::string> emptyListFiles(const std::filesystem::path& folder);

// Names the system-information tool in the registry file as the value the about box reads
// first, unless the file already names one. The file is rewritten beside itself and renamed.
// Returns whether it wrote.
bool registerSystemInfoTool(const std::filesystem::path& registryFile, const std::filesystem::path& tool);

} // namespace melodrion
