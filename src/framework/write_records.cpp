#include "write_records.h"

#include "file_set.h"
#include "folder_set.h"
#include "write_steps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace melodrion {

namespace fs = std::filesystem;

namespace {

constexpr const char* RecordPrefix = ".melodrion-record-";
// A record is made under this name, locked and written, and only then renamed to its own name, so
// that a starting program never finds an unlocked record that a live run is still making.
constexpr const char* MakingPrefix = ".melodrion-new-record-";
// Where a record that is not to be acted on is put, so that later starts leave it alone.
constexpr const char* AsidePrefix = ".melodrion-set-aside-";
constexpr const char* RecordHeader = "melodrion-record 1 ";
// The largest record: a set of a few dozen files with long names, or an entry's old and new bytes.
// Anything larger is no record of ours and is never read.
constexpr off_t MaxRecordSize = 1 << 20;

std::mutex g_lock;
fs::path g_catalogue;
std::vector<fs::path> g_guarded;

fs::path absoluteName(const fs::path& p)
{
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

// A name as the system knows it: its folder with every link resolved, and its own last part.
fs::path ownName(const fs::path& p)
{
    const fs::path a = absoluteName(p);
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(a.parent_path(), ec);
    return (ec ? a.parent_path() : folder) / a.filename();
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void syncFolder(const fs::path& folder)
{
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        steps::fsync(dir, folder.c_str());
        ::close(dir);
    }
}

// A folder whose records may be acted on: the user's own, or sticky (where nobody else can
// rename or remove the user's files). Empty when it may, else why not.
std::string untrustedFolder(const struct stat& dir)
{
    if (dir.st_uid == ::geteuid() || (dir.st_mode & S_ISVTX))
        return {};
    return "its folder belongs to another user (uid " + std::to_string(dir.st_uid) +
           ") and is not sticky, so anyone who may write it may have put it there";
}

bool trustedFolder(const fs::path& folder)
{
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && untrustedFolder(st).empty();
}

std::mutex g_noticesLock;
std::vector<std::string> g_notices;

// Each notice once a run, however often recovery runs (it runs whenever the catalogue is locked).
void tell(const std::string& notice)
{
    const std::lock_guard lock(g_noticesLock);
    if (std::find(g_notices.begin(), g_notices.end(), notice) != g_notices.end())
        return;
    std::fprintf(stderr, "melodrion: %s\n", notice.c_str());
    g_notices.push_back(notice);
}

// --- reading records -------------------------------------------------------------------------

struct Item {
    char tag = 0;
    std::vector<std::string> fields;
    long long number(std::size_t i) const { return i < fields.size() ? std::atoll(fields[i].c_str()) : 0; }
};

// The whole items of a record; a last item cut short by a kill is left out.
std::vector<Item> itemsOf(const std::string& text)
{
    std::vector<Item> items;
    std::size_t at = 0;
    while (at < text.size()) {
        Item item;
        item.tag = text[at++];
        bool whole = false;
        while (at < text.size()) {
            if (text[at] == '\n') {
                ++at;
                whole = true;
                break;
            }
            if (text[at] != ' ')
                return items;
            const std::size_t colon = text.find(':', ++at);
            if (colon == std::string::npos)
                return items;
            const std::size_t length = std::strtoull(text.c_str() + at, nullptr, 10);
            if (colon + 1 + length > text.size())
                return items;
            item.fields.push_back(text.substr(colon + 1, length));
            at = colon + 1 + length;
        }
        if (!whole)
            return items;
        items.push_back(std::move(item));
    }
    return items;
}

FileVersion versionFrom(const Item& item, std::size_t first)
{
    FileVersion v;
    v.exists = item.number(first) != 0;
    v.dev = static_cast<dev_t>(std::strtoull(first + 1 < item.fields.size() ? item.fields[first + 1].c_str() : "0",
                                             nullptr, 10));
    v.ino = static_cast<ino_t>(std::strtoull(first + 2 < item.fields.size() ? item.fields[first + 2].c_str() : "0",
                                             nullptr, 10));
    v.size = static_cast<off_t>(item.number(first + 3));
    v.mtimeNs = item.number(first + 4);
    return v;
}

fs::path besideName(const fs::path& p, const char* suffix)
{
    fs::path b = p;
    b += suffix;
    return b;
}

// A prepared file whose run is gone (no lock on it) is removed.
void removeUnheld(const fs::path& prepared)
{
    struct stat st {};
    if (::lstat(prepared.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const int fd = ::open(prepared.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        steps::unlink(prepared.c_str());
    ::close(fd);
}

// A set: the prepared files go in place if its record was complete, else they go.
void recoverSet(const std::vector<Item>& items, std::set<fs::path>& folders)
{
    struct File {
        fs::path prepared, target;
        std::optional<FileVersion> prepVersion, oldVersion;
    };
    std::vector<File> files;
    std::size_t commits = 0;
    bool complete = false, undo = false;
    for (const Item& item : items) {
        if (item.tag == 'P' && item.fields.size() == 2)
            files.push_back({item.fields[0], item.fields[1], {}, {}});
        else if (item.tag == 'C' && item.fields.size() == 11) {
            const auto i = static_cast<std::size_t>(item.number(0));
            if (i < files.size()) {
                files[i].prepVersion = versionFrom(item, 1);
                files[i].oldVersion = versionFrom(item, 6);
                ++commits;
            }
        } else if (item.tag == 'E')
            complete = static_cast<std::size_t>(item.number(0)) == commits && commits == files.size();
        else if (item.tag == 'U')
            undo = true;
    }
    for (const File& f : files) {
        folders.insert(f.target.parent_path());
        if (!complete) {
            removeUnheld(f.prepared);
            continue;
        }
        const fs::path previous = besideName(f.target, ".prev");
        const FileVersion now = FileVersion::of(f.target);
        const FileVersion prepared = FileVersion::of(f.prepared);
        if (!undo) {
            if (prepared == *f.prepVersion) {
                // Not yet in place. A file written at its name since the kill is newer than this set.
                if (now == *f.oldVersion)
                    steps::rename(f.prepared.c_str(), f.target.c_str());
                else
                    steps::unlink(f.prepared.c_str());
            }
        } else if (now == *f.prepVersion) {
            if (f.oldVersion->exists && FileVersion::of(previous).sameFile(*f.oldVersion))
                steps::rename(previous.c_str(), f.target.c_str());
            else if (!f.oldVersion->exists)
                steps::unlink(f.target.c_str());
        } else if (prepared == *f.prepVersion) {
            steps::unlink(f.prepared.c_str());
        }
        // The old version's second name goes while it is still that version, or a second name of
        // the file now at the target (changed there since): the content stays under the target.
        const FileVersion prev = FileVersion::of(previous);
        if (f.oldVersion->exists && (prev == *f.oldVersion ||
                                     (prev.sameFile(*f.oldVersion) && prev.sameFile(FileVersion::of(f.target)))))
            steps::unlink(previous.c_str());
    }
}

// A folder set (a web site): see finishOrUndoFolderSet.
void recoverFolderSet(const std::vector<Item>& items, std::set<fs::path>& folders)
{
    auto number = [](const std::string& field) { return std::strtoull(field.c_str(), nullptr, 10); };
    auto folderAt = [&](const Item& item, std::size_t first) {
        FolderIdentity f;
        f.exists = number(item.fields[first]) != 0;
        f.dev = static_cast<dev_t>(number(item.fields[first + 1]));
        f.ino = static_cast<ino_t>(number(item.fields[first + 2]));
        f.mark = static_cast<ino_t>(number(item.fields[first + 3]));
        return f;
    };
    FolderSetRecord r;
    for (const Item& item : items) {
        if (item.tag == 'N' && item.fields.size() == FolderSetNamed) {
            r.target = item.fields[0];
            r.prepared = item.fields[1];
            r.aside = item.fields[2];
            r.old = folderAt(item, 5);
        } else if (item.tag == 'I' && item.fields.size() == FolderSetMade) {
            FolderIdentity made;
            made.exists = true;
            made.dev = static_cast<dev_t>(number(item.fields[0]));
            made.ino = static_cast<ino_t>(number(item.fields[1]));
            made.mark = static_cast<ino_t>(number(item.fields[2]));
            r.made = made;
        }
    }
    if (r.target.empty())
        return;
    finishOrUndoFolderSet(r);
    folders.insert(r.target.parent_path());
}

// The file an item names (its name, device and inode in its first three fields), opened only when
// it is still that regular file: a file put at the name since the record was written is not ours
// to cut or mend. -1 otherwise.
int openRecordedFile(const Item& item, int flags, struct stat& st)
{
    const int fd = ::open(item.fields[0].c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_dev == static_cast<dev_t>(std::strtoull(item.fields[1].c_str(), nullptr, 10)) &&
        st.st_ino == static_cast<ino_t>(std::strtoull(item.fields[2].c_str(), nullptr, 10)))
        return fd;
    ::close(fd);
    return -1;
}

// Appends: each file is cut back to the length it had when its last append was done.
void recoverAppends(const std::vector<Item>& items)
{
    for (const Item& item : items) {
        if (item.tag != 'F' || item.fields.size() != 4)
            continue;
        struct stat st {};
        const int fd = openRecordedFile(item, O_WRONLY, st);
        if (fd < 0)
            continue;
        const off_t kept = static_cast<off_t>(item.number(3));
        // Shorter than its last commit, the file is no longer the one the appends went to.
        if (st.st_size > kept) {
            steps::ftruncate(fd, kept, item.fields[0].c_str());
            steps::fsync(fd, item.fields[0].c_str());
        }
        ::close(fd);
    }
}

// An entry written in place: a write that did not finish gives the old bytes back.
void recoverEntry(const std::vector<Item>& items)
{
    for (const Item& item : items) {
        if (item.tag != 'W' || item.fields.size() != 7)
            continue;
        struct stat st {};
        const int fd = openRecordedFile(item, O_RDWR, st);
        if (fd < 0)
            continue;
        const char* target = item.fields[0].c_str();
        const off_t position = static_cast<off_t>(item.number(3));
        const off_t oldLength = static_cast<off_t>(item.number(4));
        const std::string& oldBytes = item.fields[5];
        const std::string& newBytes = item.fields[6];
        // A file of another length than the write could leave is not the one it was written to.
        if (st.st_size < oldLength || st.st_size > std::max<off_t>(oldLength, position + static_cast<off_t>(newBytes.size()))) {
            ::close(fd);
            continue;
        }
        std::string now(newBytes.size(), '\0');
        const ssize_t got = ::pread(fd, now.data(), now.size(), position);
        if (got != static_cast<ssize_t>(now.size()) || now != newBytes) {
            if (!oldBytes.empty())
                steps::pwrite(fd, oldBytes.data(), oldBytes.size(), position, target);
            if (st.st_size > oldLength)
                steps::ftruncate(fd, oldLength, target);
            steps::fsync(fd, target);
        }
        ::close(fd);
    }
}

// Why the names of a record may not be acted on, or empty when they may: every name absolute; a
// prepared name its target's with ".part"; in a record beside a catalogue, only files of that folder.
std::string badNames(char kind, const std::vector<Item>& items, const struct stat* onlyIn)
{
    auto bad = [&](const std::string& name) -> std::string {
        const fs::path p(name);
        if (name.empty() || !p.is_absolute() || p.lexically_normal() != p || name.find("/../") != std::string::npos ||
            name.find('\0') != std::string::npos)
            return "it names \"" + name + "\", which is not a whole name from the root";
        if (onlyIn) {
            struct stat st {};
            if (::stat(p.parent_path().c_str(), &st) != 0 || st.st_dev != onlyIn->st_dev || st.st_ino != onlyIn->st_ino)
                return "it names " + name + ", a file outside the folder it stands in";
        }
        return {};
    };
    for (const Item& item : items) {
        std::string why;
        if (kind == 'S' && item.tag == 'P' && item.fields.size() == 2) {
            why = bad(item.fields[1]);
            if (why.empty() && item.fields[0] != item.fields[1] + ".part")
                why = "it names " + item.fields[0] + " as the prepared file of " + item.fields[1];
        } else if (kind == 'S' && (item.tag == 'C' || item.tag == 'E' || item.tag == 'U'))
            continue;
        else if (kind == 'D' && item.tag == 'N' && item.fields.size() == FolderSetNamed) {
            // The folder, its prepared and its aside name, and the folder they stand in by device
            // and inode: a record whose folder was since replaced (a link put on its way, say)
            // would act on another folder's names.
            const std::string& target = item.fields[0];
            why = bad(target);
            if (why.empty() && (item.fields[1] != target + ".part" || item.fields[2] != target + ".old"))
                why = "it names " + item.fields[1] + " and " + item.fields[2] + " as the prepared and the aside "
                      "folders of " + target;
            struct stat st {};
            const std::string parent = fs::path(target).parent_path().string();
            if (why.empty() &&
                (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                 st.st_dev != static_cast<dev_t>(std::strtoull(item.fields[3].c_str(), nullptr, 10)) ||
                 st.st_ino != static_cast<ino_t>(std::strtoull(item.fields[4].c_str(), nullptr, 10))))
                why = "the folder " + parent + " is no longer the one it names (another device or inode)";
        } else if (kind == 'D' && item.tag == 'I' && item.fields.size() == FolderSetMade)
            continue;
        else if ((kind == 'A' && item.tag == 'F' && item.fields.size() == 4) ||
                 (kind == 'W' && item.tag == 'W' && item.fields.size() == 7))
            why = bad(item.fields[0]);
        else
            why = "it is not a record of this program";
        if (!why.empty())
            return why;
    }
    return {};
}

// A record not to be acted on: one of the user's own is put aside under another name, so that it
// is told once; another user's is left to that user's runs.
void refuse(const fs::path& record, bool own, const std::string& why)
{
    if (own) {
        const std::string name = record.filename().string();
        const fs::path aside = record.parent_path() / (AsidePrefix + name.substr(name.rfind(RecordPrefix) == 0
                                                                                   ? std::strlen(RecordPrefix)
                                                                                   : 0));
        if (steps::rename(record.c_str(), aside.c_str()) == 0) {
            tell("the write record " + record.string() + " was not acted on and is set aside as " + aside.string() +
                 ": " + why);
            return;
        }
    }
    tell("the write record " + record.string() + " was not acted on and is left as it is: " + why);
}

// A record a run was making when it was killed, before it was complete: nothing was done under it.
void removeUnfinished(const fs::path& making)
{
    const int fd = ::open(making.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        steps::unlink(making.c_str());
    ::close(fd);
}

void recoverIn(const fs::path& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    struct stat dirSt {};
    const bool dirKnown = ::fstat(dirFd, &dirSt) == 0;
    ::close(dirFd);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir || !dirKnown) {
        if (dir)
            ::closedir(dir);
        return;
    }
    std::vector<fs::path> records, unfinished;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, RecordPrefix, std::strlen(RecordPrefix)) == 0)
            records.push_back(folder / e->d_name);
        else if (std::strncmp(e->d_name, MakingPrefix, std::strlen(MakingPrefix)) == 0)
            unfinished.push_back(folder / e->d_name);
    }
    ::closedir(dir);
    for (const fs::path& making : unfinished)
        removeUnfinished(making);
    const std::string folderWhy = untrustedFolder(dirSt);
    const bool stateRecords = sameFolder(folder, stateFolder());
    for (const fs::path& record : records) {
        const int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            struct stat ls {};
            if (::lstat(record.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode))
                refuse(record, false, "it is a symbolic link, not a file");
            else if (errno != ENOENT)
                refuse(record, false, std::string("it cannot be opened (") + std::strerror(errno) + ")");
            continue;
        }
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            refuse(record, false, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a file");
            continue;
        }
        if (st.st_uid != ::geteuid()) {
            refuse(record, false, "it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue; // a live run's
        std::string why;
        if (!folderWhy.empty())
            why = folderWhy;
        else if (st.st_mode & (S_IWGRP | S_IWOTH))
            why = "others may write it";
        else if (st.st_nlink != 1)
            why = "it has other names (hard links)";
        else if (st.st_size > MaxRecordSize)
            why = "at " + std::to_string(st.st_size) + " bytes it is larger than any record (" +
                  std::to_string(MaxRecordSize) + " bytes at most)";
        if (!why.empty()) {
            refuse(record, true, why);
            continue;
        }
        std::string text;
        char buffer[1 << 14];
        for (ssize_t n; text.size() <= static_cast<std::size_t>(MaxRecordSize) &&
                        (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        const std::size_t headerLength = std::strlen(RecordHeader);
        std::set<fs::path> folders;
        if (text.size() > headerLength + 1 && text.compare(0, headerLength, RecordHeader) == 0 &&
            text[headerLength + 1] == '\n') {
            const char kind = text[headerLength];
            const std::vector<Item> items = itemsOf(text.substr(headerLength + 2));
            why = kind == 'S' || kind == 'A' || kind == 'W' || kind == 'D'
                      ? badNames(kind, items, stateRecords ? nullptr : &dirSt)
                      : "it is not a record of this program";
            if (why.empty() && kind == 'D' &&
                std::none_of(items.begin(), items.end(), [](const Item& i) { return i.tag == 'N'; }))
                why = "it names no folder";
            if (!why.empty()) {
                refuse(record, true, why);
                continue;
            }
            if (kind == 'S')
                recoverSet(items, folders);
            else if (kind == 'A')
                recoverAppends(items);
            else if (kind == 'D')
                recoverFolderSet(items, folders);
            else
                recoverEntry(items);
        } else if (std::string_view(RecordHeader).substr(0, std::min(text.size(), headerLength)) !=
                   std::string_view(text).substr(0, std::min(text.size(), headerLength))) {
            refuse(record, true, "it is not a record of this program");
            continue;
        }
        for (const fs::path& f : folders)
            syncFolder(f);
        steps::unlink(record.c_str());
        syncFolder(folder);
    }
}

} // namespace

void setCatalogueFolder(const fs::path& folder)
{
    const std::lock_guard lock(g_lock);
    g_catalogue = absoluteName(folder);
}

fs::path stateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "melodrion";
    const char* home = std::getenv("HOME");
    return fs::path(home && home[0] ? home : "/") / ".local" / "state" / "melodrion";
}

std::vector<std::string> recoveryNotices()
{
    const std::lock_guard lock(g_noticesLock);
    return g_notices;
}

void recoverInterruptedWrites()
{
    fs::path catalogue;
    {
        const std::lock_guard lock(g_lock);
        catalogue = g_catalogue;
    }
    if (!catalogue.empty())
        recoverIn(catalogue);
    const fs::path state = stateFolder();
    if (catalogue.empty() || !sameFolder(catalogue, state))
        recoverIn(state);
}

void guardCatalogueFiles(std::vector<fs::path> files)
{
    for (auto& f : files)
        f = absoluteName(f);
    const std::lock_guard lock(g_lock);
    g_guarded = std::move(files);
}

void refuseCatalogueUnderAnotherName(const fs::path& named)
{
    std::vector<fs::path> guarded;
    {
        const std::lock_guard lock(g_lock);
        guarded = g_guarded;
    }
    struct stat out {};
    if (guarded.empty() || ::stat(named.c_str(), &out) != 0)
        return;
    for (const fs::path& g : guarded) {
        struct stat st {};
        if (::stat(g.c_str(), &st) != 0 || st.st_dev != out.st_dev || st.st_ino != out.st_ino)
            continue;
        if (ownName(named) == ownName(g))
            return;
        throw WriteFailure(named, "it is the catalogue's file " + g.string() +
                                      " under another name, and that file is written under its own name only");
    }
}

// --- writing records -------------------------------------------------------------------------

WriteRecord::WriteRecord(char kind, const fs::path& near) : m_kind(kind)
{
    fs::path catalogue;
    {
        const std::lock_guard lock(g_lock);
        catalogue = g_catalogue;
    }
    // Beside the catalogue only where the next start will act on it (see recoverIn). A folder set
    // (a web site) is no file of a catalogue: its record goes to the state folder, which every
    // start reads, whichever catalogue it opens.
    if (kind != 'D' && !catalogue.empty() && !near.empty() &&
        sameFolder(absoluteName(near).parent_path(), catalogue) && trustedFolder(catalogue))
        m_folders.push_back(catalogue);
    m_folders.push_back(stateFolder());
    m_beside = near.empty() ? fs::path() : absoluteName(near).parent_path();
    m_header = std::string(RecordHeader) + kind + "\n";
}

WriteRecord::~WriteRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The record is made in the first folder that takes it whole: under a name no start acts on, locked,
// written and synced, and only then renamed to a record's name. Where no folder takes it (a full
// disk, a file-size limit below a record's size), the write goes on without one: a failure is still
// undone and told, only a kill at that moment is not covered. A state folder that cannot be used at
// all (a file, a dangling link, unwritable, another user's) refuses the write instead: none of its
// writes could be finished or undone after a kill.
bool WriteRecord::start(const std::string& bytes)
{
    if (static_cast<off_t>(bytes.size()) > MaxRecordSize)
        return false;
    for (; m_next < m_folders.size(); ++m_next) {
        const fs::path& folder = m_folders[m_next];
        // The state folder is made when missing; a folder beside the set's files, after it, is not.
        const bool state = folder == stateFolder();
        if (state) {
            std::error_code ec;
            fs::create_directories(folder, ec);
        }
        fs::path making;
        int unusable = 0;
        for (unsigned seq = 0; seq < 1000 && m_fd < 0; ++seq) {
            const std::string tail = std::to_string(::getpid()) + "-" + std::to_string(seq) + "-" + m_kind;
            making = folder / (MakingPrefix + tail);
            m_fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0) {
                steps::created(making.c_str());
                m_path = folder / (RecordPrefix + tail);
                struct stat mine {}, named {};
                if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(m_fd, &mine) != 0 ||
                    ::lstat(making.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
                    ::access(m_path.c_str(), F_OK) == 0) {
                    ::close(m_fd); // taken by a start between its making and its lock, or the name is in use
                    m_fd = -1;
                }
            } else if (errno != EEXIST) {
                unusable = errno;
                break;
            }
        }
        if (m_fd >= 0 && state && !trustedFolder(folder)) {
            steps::unlink(making.c_str());
            ::close(m_fd);
            m_fd = -1;
            unusable = EPERM;
        }
        if (m_fd < 0) {
            // A state folder that is no folder (a file, a dangling link) refuses the write; one that
            // may not be written (or is another user's) leaves the record beside the set's files.
            if (state && (unusable == ENOTDIR || unusable == ENOENT || unusable == ELOOP || unusable == EEXIST))
                throw WriteFailure(folder, "this write is refused: its record, which lets the next start finish or "
                                           "undo it after a kill, cannot be kept in the state folder (" +
                                               std::string(std::strerror(unusable)) + ")");
            if (state && (unusable == EACCES || unusable == EPERM || unusable == EROFS) && !m_beside.empty() &&
                !sameFolder(m_beside, folder)) {
                static std::once_flag toldOnce;
                std::call_once(toldOnce, [&] {
                    tell("the state folder " + folder.string() + " cannot be used (" +
                         (unusable == EPERM ? std::string("it is another user's") : std::strerror(unusable)) +
                         "): the records of writes outside the catalogue folder are kept beside their files");
                });
                m_folders.push_back(m_beside);
                m_beside.clear();
            }
            continue;
        }
        if (steps::recordWrite(m_fd, bytes.data(), bytes.size(), 0, making.c_str()) ==
                static_cast<ssize_t>(bytes.size()) &&
            (m_lazy || steps::fsync(m_fd, making.c_str()) == 0 || errno == EINVAL || errno == EROFS) &&
            steps::recordRename(making.c_str(), m_path.c_str()) == 0) {
            if (m_lazy)
                m_unsynced = true;
            else
                syncFolder(folder);
            m_end = static_cast<off_t>(bytes.size());
            ++m_next;
            return true;
        }
        steps::unlink(making.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

void WriteRecord::drop()
{
    if (m_fd < 0)
        return;
    steps::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_end = 0;
}

void WriteRecord::writeAt(const std::string& bytes, off_t at)
{
    if (at + static_cast<off_t>(bytes.size()) > MaxRecordSize) {
        m_failed = true; // a record too large for a start to read would be set aside, not acted on
        drop();
        return;
    }
    if (m_fd < 0 && at == 0) {
        start(bytes);
        return;
    }
    if (m_fd < 0)
        return;
    if (steps::recordWrite(m_fd, bytes.data(), bytes.size(), at, m_path.c_str()) !=
        static_cast<ssize_t>(bytes.size())) {
        // A record that cannot be completed must not be acted on as if it were.
        m_failed = true;
        drop();
    }
}

void WriteRecord::append(std::string_view items)
{
    if (m_failed)
        return;
    if (m_end == 0) {
        writeAt(m_header + std::string(items), 0);
        return;
    }
    writeAt(std::string(items), m_end);
    if (m_fd >= 0)
        m_end += static_cast<off_t>(items.size());
}

void WriteRecord::rewrite(std::string_view whole)
{
    if (m_failed)
        return;
    const std::string bytes = m_header + std::string(whole);
    if (m_fd < 0) {
        writeAt(bytes, 0);
        return;
    }
    writeAt(bytes, 0);
    if (m_fd >= 0 && static_cast<off_t>(bytes.size()) < m_end &&
        steps::ftruncate(m_fd, static_cast<off_t>(bytes.size()), m_path.c_str()) != 0) {
        m_failed = true; // a stale end after the items would not read as a record
        drop();
    }
    if (m_fd >= 0)
        m_end = static_cast<off_t>(bytes.size());
}

void WriteRecord::sync()
{
    if (m_fd < 0 || m_unsynced) // a lazy record goes to the disk whole at durable()
        return;
    if (steps::fsync(m_fd, m_path.c_str()) != 0 && errno != EINVAL && errno != EROFS) {
        m_failed = true;
        drop();
    }
}

void WriteRecord::durable()
{
    if (m_fd < 0 || !m_unsynced)
        return;
    m_unsynced = false;
    if (steps::fsync(m_fd, m_path.c_str()) != 0 && errno != EINVAL && errno != EROFS) {
        m_failed = true;
        drop();
        return;
    }
    syncFolder(m_path.parent_path());
}

void WriteRecord::syncData()
{
    if (m_fd >= 0 && steps::datasync(m_fd, m_path.c_str()) != 0 && errno != EINVAL && errno != EROFS) {
        m_failed = true;
        drop();
    }
}

bool WriteRecord::takes(const fs::path& file) const
{
    if (m_folders.size() < 2)
        return true;
    const fs::path& catalogue = m_folders.front();
    if (!m_path.empty() && !sameFolder(m_path.parent_path(), catalogue))
        return true;
    return sameFolder(absoluteName(file).parent_path(), catalogue);
}

// A record of appends holds the lengths the files go back to, and a set that closes removes it
// without writing the last lengths: its removal must reach the disk before the appends are told,
// or a power cut would bring it back to cut them off. The others' removal is not synced: one that
// a power cut brings back names files its own write left whole (it is removed only after them),
// and a later write to them makes its own record in the same folder first, whose sync takes this
// removal to the disk with it.
void WriteRecord::remove()
{
    // A lazy record that never reached the disk leaves nothing there to take away.
    const bool made = m_fd >= 0 && !m_unsynced;
    drop();
    if (made && m_kind == 'A')
        syncFolder(m_path.parent_path());
}

void putField(std::string& item, std::string_view field)
{
    item += ' ';
    item += std::to_string(field.size());
    item += ':';
    item.append(field);
}

void putNumber(std::string& item, long long n) { putField(item, std::to_string(n)); }

void putFixedNumber(std::string& item, long long n)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%020lld", n);
    putField(item, digits);
}

FileVersion FileVersion::of(const fs::path& path)
{
    FileVersion v;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return v;
    v.exists = true;
    v.dev = st.st_dev;
    v.ino = st.st_ino;
    v.size = st.st_size;
    v.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return v;
}

FileVersion FileVersion::ofOpen(int fd)
{
    FileVersion v;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return v;
    v.exists = true;
    v.dev = st.st_dev;
    v.ino = st.st_ino;
    v.size = st.st_size;
    v.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return v;
}

void putVersion(std::string& item, const FileVersion& v)
{
    putNumber(item, v.exists ? 1 : 0);
    putField(item, std::to_string(static_cast<unsigned long long>(v.dev)));
    putField(item, std::to_string(static_cast<unsigned long long>(v.ino)));
    putNumber(item, static_cast<long long>(v.size));
    putNumber(item, v.mtimeNs);
}

} // namespace melodrion
