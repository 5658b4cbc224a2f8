#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace melodrion {

// What tells that a file changed: its size, change time (ns) and inode.
struct FileStamp {
    std::int64_t bytes = 0;
    std::int64_t time = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp& o) const { return bytes == o.bytes && time == o.time && inode == o.inode; }
};

// The stamp of a regular file; nullopt for anything else or nothing at all.
std::optional<FileStamp> fileStamp(const std::string& path);

// The results of a check of files, each kept while its file stays as it was: a picture shown at
// every move is read and checked only when it is new or changed. At most `keep` files are kept.
template <class Result>
class FileChecks {
public:
    explicit FileChecks(std::size_t keep = 64) : m_keep(keep) {}

    template <class Check> Result get(const std::string& path, const FileStamp& stamp, Check&& check)
    {
        auto it = m_results.find(path);
        if (it != m_results.end() && it->second.first == stamp)
            return it->second.second;
        Result r = check();
        if (m_results.size() >= m_keep && it == m_results.end())
            m_results.clear();
        m_results[path] = {stamp, r};
        return r;
    }

private:
    std::size_t m_keep;
    std::map<std::string, std::pair<FileStamp, Result>> m_results;
};

} // namespace melodrion
