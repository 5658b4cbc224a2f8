#include "maintenance.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "record_window/frm_istoriki.h"
#include "safe_copy.h"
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
    app.show(app.form("frmSplash"));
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
    const auto destinationPrefix = prefixOf(destination);
    // A cancelled save dialog, or a set copied onto itself: nothing to copy.
    if (!destinationPrefix || sameFile(source, destination))
        return;

    bool filesClosed = false;
    bool complete = true;
    try {
        copyFileSafely(source, destination);
        for (const char* list : Lists)
            copyFileSafely(*sourcePrefix + list, *destinationPrefix + list);
        app.closeAllFiles();
        filesClosed = true;
        copyFileSafely(*sourcePrefix + RecordFileName, *destinationPrefix + RecordFileName);
    } catch (const Failure& f) {
        if (f.condition() == Condition::DiskFull) {
            ask(p, "Destination disk is full. Partial or No Back Up files were copied.", MsgButtons::OK,
                MsgIcon::Error);
            if (filesClosed)
                rebuild(w);
            return;
        }
        if (f.condition() != Condition::FileNotFound && f.condition() != Condition::PathNotFound) {
            if (filesClosed)
                rebuild(w);
            return;
        }
        // A file of the set is missing: the report below says the set is incomplete.
        complete = false;
    }

    std::error_code ec;
    if (complete && fs::is_regular_file(*destinationPrefix + RecordFileName, ec))
        ask(p,
            "Your classical music collection files have been copied to selected Drive/Directory.\r\n"
            "If you have saved on an external disk, remove it from the drive.",
            MsgButtons::OK, MsgIcon::Information);
    else
        ask(p, "Partial or No Back Up files were copied.", MsgButtons::OK, MsgIcon::Error);
    rebuild(w);
}

} // namespace melodrion
