/*
 * Reads whole files and splits them into items, appends lines, and creates files and folders.
 * Reading goes from raw bytes through the splitter, so quotes and line ends are judged in one
 * place. Appending and creating go through an AppendSet, which must be closed after the last
 * write. Failures are reported by exceptions, with errno saved before any call that could change
 * it.
 */
#include "text_files.h"

#include "errors.h"
#include "file_set.h"
#include "write_steps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion {

std::vector<std::string> splitItems(std::string_view s)
{
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        while (i < n && s[i] == ' ')
            ++i;
        if (i >= n)
            break;
        if (s[i] == '\r' || s[i] == '\n') {
            // A line end right where an item would start: a blank line, or the end of a line
            // whose last item ended at a comma or a quote.
            ++i;
            continue;
        }
        // For the text a, "b,c" x,,d the items are a, then b,c (the x is skipped), then an empty
        // item between the two commas, then d. A comma at the end of the text adds no empty item.
        std::string item;
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            // An unclosed quote takes the rest of the text. The index then becomes n + 1, which is
            // why the loops test i < n and not i != n.
            if (close == std::string_view::npos)
                close = n;
            item.assign(s.substr(i + 1, close - i - 1));
            i = close + 1;
            // What follows the closing quote up to the separator belongs to no item.
            while (i < n && s[i] != ',' && s[i] != '\r' && s[i] != '\n')
                ++i;
            if (i < n && s[i] == ',')
                ++i;
        } else {
            size_t end = i;
            while (end < n && s[end] != ',' && s[end] != '\r' && s[end] != '\n')
                ++end;
            item.assign(s.substr(i, end - i));
            while (!item.empty() && item.back() == ' ')
                item.pop_back();
            i = end;
            if (i < n && s[i] == ',')
                ++i;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string readFileBytes(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("cannot open " + path.string(), errno);
    std::string bytes;
    struct stat st {};
    // The size is only a hint that saves reallocations; the loop below reads until end of file, so
    // a file that grows or reports no size is still read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            throwErrno("cannot read " + path.string(), err);
        }
        if (got == 0)
            break;
        bytes.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> readItems(const std::filesystem::path& path)
{
    auto items = splitItems(readFileBytes(path));
    if (items.empty())
        throw Failure(Condition::InputPastEnd, "Input past end of file: " + path.string());
    return items;
}

void appendLine(const std::filesystem::path& path, std::string_view text)
{
    AppendSet set;
    // The two extra bytes are for the CR LF.
    OutputFile& out = set.add(path, text.size() + 2);
    out.write(text);
    out.write("\r\n", 2);
    set.close();
}

void createFile(const std::filesystem::path& path)
{
    AppendSet set;
    set.add(path, 0);
    set.close();
}

void ensureDirectories(const std::filesystem::path& path)
{
    std::filesystem::path made;
    // Parents come first: "/a/b" makes "/a" and then "/a/b", while the root itself is skipped.
    // Normalizing beforehand removes "." and ".." parts.
    for (const auto& part : std::filesystem::absolute(path).lexically_normal()) {
        made /= part;
        if (made != made.root_path() && !part.empty())
            ensureDirectory(made);
    }
}

void ensureDirectory(const std::filesystem::path& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as the folder.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    if (steps::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        const int err = errno;
        throw Failure(err == ENOENT || err == ENOTDIR ? Condition::PathNotFound : Condition::General,
                      "cannot create the folder " + path.string() + ": " + std::strerror(err));
    }
    // EEXIST can mean that another process just made the folder or that a plain file has the name;
    // this second look tells them apart.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Failure(Condition::General, "cannot create the folder " + path.string());
}

} // namespace melodrion
