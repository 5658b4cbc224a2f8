#include "html_sort.h"

#include "framework/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <queue>
#include <unistd.h>

namespace melodrion::exchange {

namespace {

std::string_view recordAt(const std::string& data, std::uint32_t start)
{
    return {data.data() + start + 4, readBigEndian(data.data() + start)};
}

// One run read back a block at a time.
class RunReader {
public:
    explicit RunReader(const std::filesystem::path& path) : m_path(path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throwErrno("Cannot read " + path.string(), errno);
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~RunReader() { ::close(m_fd); }
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // The next record, valid until the next call; false at the end.
    bool next()
    {
        if (!have(4))
            return false;
        const std::uint32_t n = readBigEndian(m_block.data() + m_at);
        if (!have(4 + n))
            throw Failure(Condition::General, "Cannot read " + m_path.string() + ": the work file is cut short");
        m_current = std::string_view(m_block.data() + m_at + 4, n);
        m_at += 4 + n;
        return true;
    }
    std::string_view current() const { return m_current; }

private:
    bool have(std::size_t n)
    {
        if (m_block.size() - m_at >= n)
            return true;
        m_block.erase(0, m_at);
        m_at = 0;
        while (m_block.size() < n) {
            const std::size_t old = m_block.size();
            const std::size_t want = std::max<std::size_t>(BlockSize, n - old);
            m_block.resize(old + want);
            const ssize_t got = ::read(m_fd, m_block.data() + old, want);
            if (got < 0 && errno == EINTR) {
                m_block.resize(old);
                continue;
            }
            if (got < 0)
                throwErrno("Cannot read " + m_path.string(), errno);
            m_block.resize(old + static_cast<std::size_t>(got));
            if (got == 0)
                return m_block.size() >= n && n > 0 ? true : false;
        }
        return true;
    }
    static constexpr std::size_t BlockSize = 128 * 1024;
    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_block;
    std::size_t m_at = 0;
    std::string_view m_current;
};

} // namespace

void appendBigEndian(std::string& out, std::uint32_t n)
{
    const char b[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
    out.append(b, 4);
}

std::uint32_t readBigEndian(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}

ExternalSort::ExternalSort(FolderSet& folder, std::string workName, std::size_t budget)
    : m_folder(folder), m_work(std::move(workName)), m_budget(budget)
{
    m_data.reserve(budget + 4096);
}

ExternalSort::~ExternalSort()
{
    for (const std::string& run : m_runs) {
        try {
            m_folder.remove(run);
        } catch (const std::exception&) {
        }
    }
}

void ExternalSort::add(std::string_view record)
{
    if (m_data.size() + record.size() + 4 > m_budget && !m_starts.empty())
        spill();
    m_starts.push_back(static_cast<std::uint32_t>(m_data.size()));
    appendBigEndian(m_data, static_cast<std::uint32_t>(record.size()));
    m_data.append(record);
}

void ExternalSort::spill()
{
    const std::string& data = m_data;
    std::sort(m_starts.begin(), m_starts.end(),
              [&](std::uint32_t a, std::uint32_t b) { return recordAt(data, a) < recordAt(data, b); });
    const std::string name = m_work + "." + std::to_string(m_runs.size());
    auto file = m_folder.open(name);
    m_runs.push_back(name);
    for (const std::uint32_t s : m_starts)
        file->write(m_data.data() + s, 4 + readBigEndian(m_data.data() + s));
    file->close();
    m_data.clear();
    m_starts.clear();
}

void ExternalSort::drain(const std::function<void(std::string_view)>& each)
{
    if (m_runs.empty()) {
        // Everything fitted: sorted where it is.
        const std::string& data = m_data;
        std::sort(m_starts.begin(), m_starts.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return recordAt(data, a) < recordAt(data, b); });
        for (const std::uint32_t s : m_starts)
            each(recordAt(m_data, s));
        m_data.clear();
        m_starts.clear();
        return;
    }
    if (!m_starts.empty())
        spill();
    std::string().swap(m_data);
    std::vector<std::uint32_t>().swap(m_starts);
    std::vector<std::unique_ptr<RunReader>> readers;
    for (const std::string& run : m_runs)
        readers.push_back(std::make_unique<RunReader>(m_folder.prepared() / run));
    auto later = [&](std::size_t a, std::size_t b) { return readers[a]->current() > readers[b]->current(); };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (readers[i]->next())
            heap.push(i);
    while (!heap.empty()) {
        const std::size_t i = heap.top();
        heap.pop();
        each(readers[i]->current());
        if (readers[i]->next())
            heap.push(i);
    }
    readers.clear();
    for (const std::string& run : m_runs)
        m_folder.remove(run);
    m_runs.clear();
}

} // namespace melodrion::exchange
