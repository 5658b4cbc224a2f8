#include "maintenance.h"

#include "framework/application.h"
#include "framework/catalogue_lock.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/safe_copy.h"
#include "record_window/frm_istoriki.h"
#include "record_window/splash/frm_splash_names.h"
#include "storage/record_file.h"

#include <filesystem>
#include <optional>

namespace melodrion {

namespace {

namespace fs = std::filesystem;

constexpr const char* Title = "Melodrion 5.0x64 - Back Up Important Files";
constexpr const char* Marker = "Backup.txt";
constexpr const char* Filter = "Opus Backup file (*Backup.txt)|*Backup.txt";
constexpr unsigned OpenFlags = 0x80200;
constexpr unsigned SaveFlags = 0x87FFB;

// The lists in the order they are copied.
constexpr const char* Lists[] = {"Composers.txt",  "Conductors.txt", "Orchestras.txt", "Title.txt",
                                 "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt",      "Labels.txt"};

// A marker's prefix: its path up to the first "Backup.txt" of its file name. Only the file name is
// searched, so a folder whose name holds "Backup.txt" never sends the set outside the marker's folder.
std::optional<std::string> prefixOf(const std::string& marker)
{
    const std::size_t name = marker.find_last_of('/') == std::string::npos ? 0 : marker.find_last_of('/') + 1;
    const std::size_t at = marker.find(Marker, name);
    if (at == std::string::npos)
        return std::nullopt;
    return marker.substr(0, at);
}

MsgResult ask(Platform& p, const std::string& text, MsgButtons buttons, MsgIcon icon)
{
    return p.showMessage(text, buttons, icon, Title, false);
}

void rebuild(FrmIstoriki& w)
{
    Application& app = w.app();
    app.unload(w);
    app.show(app.form(splash_window::Window));
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

} // namespace

void backUp(FrmIstoriki& w)
{
    Application& app = w.app();
    Platform& p = app.platform();

    std::string source;
    for (;;) {
        const MsgResult r = ask(p,
                                "Click on 'Yes' to select Default Destination Drive/Directory\r\n"
                                "Click on 'No' to select BOTH Source and Destination Drive/Directory\r\n"
                                "For more information read the Melodrion Manual",
                                MsgButtons::YesNoCancel, MsgIcon::Question);
        if (r == MsgResult::Cancel)
            return;
        if (r == MsgResult::No) {
            source = p.fileDialog(DialogKind::Open, "Melodrion 5.0x64 - Select Installation Drive/Directory", Filter,
                                  OpenFlags, "");
            if (source.empty())
                return;
            break;
        }
        // The default set is the one the program works on: the record file and the lists are read
        // from the working directory, so its marker is the one there.
        std::error_code cwd;
        source = fs::absolute(app.paths().host(Marker), cwd).string();
        std::error_code ec;
        if (fs::is_regular_file(source, ec))
            break;
        ask(p,
            "You changed the default instalation location during the original setup.\r\n"
            "In the next window click on 'No' to select BOTH Source and Destination Drive/Directory.",
            MsgButtons::OK, MsgIcon::Warning);
    }
    const auto sourcePrefix = prefixOf(source);
    if (!sourcePrefix)
        return;
    const std::string destination = p.fileDialog(
        DialogKind::Save, "Melodrion 5.0x64 - Select Drive/Directory to Save BackUp Files", Filter, SaveFlags, source);
    // A cancelled save dialog gives the initial name back: the destination is the source itself.
    if (!destination.empty() && sameFile(source, destination)) {
        ask(p,
            "The destination is the set you are backing up:\r\n" + destination +
                "\r\nNo Back Up files were copied. Choose another Drive/Directory.",
            MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    const auto destinationPrefix = prefixOf(destination);
    if (!destinationPrefix)
        return;

    // The set is copied as a whole: every file is prepared beside its name at the destination, and
    // only when all are complete do they replace the old set there. Any failure leaves the old set
    // (or none) and never new lists beside an old record file.
    std::string failure;
    bool diskFull = false;
    try {
        // A set copied into a catalogue folder (a restore) rewrites that catalogue whole: it is
        // refused while another program has it open, and holds its lock while it is written.
        // This window's own catalogue is under its own lock already.
        const fs::path into = fs::path(destination).parent_path();
        std::unique_ptr<CatalogueLock> destinationLock;
        if (CatalogueLock* mine = CatalogueLock::held(); !mine || !mine->covers(into))
            destinationLock = CatalogueLock::take(into, CatalogueUse::Writing);
        FileSet set;
        copyInto(set, source, destination);
        for (const char* list : Lists)
            copyInto(set, *sourcePrefix + list, *destinationPrefix + list);
        app.closeAllFiles();
        copyInto(set, *sourcePrefix + RecordFileName, *destinationPrefix + RecordFileName);
        set.commit();
    } catch (const CatalogueBusy& busy) {
        failure = "The catalogue in " + codepage::fromUtf8(busy.folder().string()) + " is in use by " +
                  codepage::fromUtf8(busy.holder().described()) + ": it is not written while it is open there.";
    } catch (const Failure& f) {
        diskFull = f.condition() == Condition::DiskFull;
        failure = f.what();
    }

    if (failure.empty())
        ask(p,
            "Your classical music collection files have been copied to selected Drive/Directory.\r\n"
            "If you have saved on an external disk, remove it from the drive.",
            MsgButtons::OK, MsgIcon::Information);
    else
        ask(p,
            failure + "\r\n" + (diskFull ? "Destination disk is full. " : "") +
                "Partial or No Back Up files were copied.",
            MsgButtons::OK, MsgIcon::Error);
    rebuild(w);
}

} // namespace melodrion
