/*
 * Counts entries and media by key within a memory budget, then hands the groups out in their final
 * order, as an external sort does. GroupTally gathers tallies in a hash map and spills them,
 * sorted by key, as runs of a RunFile. Its finish() merges those runs so that each key becomes one
 * group, and feeds the groups to OrderedRuns, which sorts by entries and spills to a second
 * RunFile when it outgrows the same budget. The resulting StatsGroups owns either a sorted vector
 * or that second file, merged again on each walk. The tallies rely on media numbers arriving in
 * catalogue order.
 */
#include "stats_groups.h"

#include "framework/codepage.h"
#include "framework/errors.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <queue>

namespace melodrion::exchange {

// Runs of sorted records in an unnamed temporary file: O_TMPFILE where the system has it, else a
// file made in a folder of its own and unlinked, with its folder, at once. Nothing of it outlives
// the program, whatever way it ends.
class RunFile {
public:
    RunFile()
    {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec)
            dir = "/tmp";
        m_fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            // mkdtemp replaces the six X characters in place, so from here on the string holds the
            // real folder name.
            std::string folder = (dir / "melodrion-stats.XXXXXX").string();
            if (!::mkdtemp(folder.data()))
                throwErrno("cannot make a temporary folder in " + dir.string() + " for the groups", errno);
            std::string name = folder + "/runs";
            m_fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
            // The error is kept before unlink and rmdir can overwrite errno. The file goes first,
            // since rmdir removes only an empty folder; the open descriptor keeps the data
            // reachable without a name.
            const int err = errno;
            if (m_fd >= 0)
                ::unlink(name.c_str());
            ::rmdir(folder.c_str());
            if (m_fd < 0)
                throwErrno("cannot make a temporary file in " + folder + " for the groups", err);
        }
        m_buffer.reserve(Buffer);
    }
    ~RunFile() { ::close(m_fd); }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // Counts the buffered bytes too, so it is the offset at which the next put() will land. That
    // lets a spill note the start and end of its run.
    std::uint64_t size() const { return m_written + m_buffer.size(); }
    void put(const void* data, std::size_t n)
    {
        const char* p = static_cast<const char*>(data);
        m_buffer.insert(m_buffer.end(), p, p + n);
        if (m_buffer.size() >= Buffer)
            flush();
    }
    // Empties the buffer to the file, carrying on after short writes. read() sees only what has
    // been flushed, so a run must be flushed before a reader is opened on it.
    void flush()
    {
        for (std::size_t done = 0; done < m_buffer.size();) {
            const ssize_t w = ::pwrite(m_fd, m_buffer.data() + done, m_buffer.size() - done,
                                       static_cast<off_t>(m_written + done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throwErrno("cannot write the groups to a temporary file", w < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(w);
        }
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    // May return fewer bytes than asked for, and 0 at the end of the file; RunReader::get loops
    // for the rest. pread leaves no shared file position behind, so many readers can use the one
    // descriptor in turn.
    std::size_t read(std::uint64_t at, char* to, std::size_t n) const
    {
        for (;;) {
            const ssize_t r = ::pread(m_fd, to, n, static_cast<off_t>(at));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                throwErrno("cannot read the groups back from their temporary file", errno);
            return static_cast<std::size_t>(r);
        }
    }

private:
    static constexpr std::size_t Buffer = 1 << 20;
    int m_fd = -1;
    std::uint64_t m_written = 0;
    std::vector<char> m_buffer;
};

namespace {

// One run read in order, a buffer at a time.
class RunReader {
public:
    RunReader(const RunFile& file, std::uint64_t begin, std::uint64_t end) : m_file(&file), m_pos(begin), m_end(end)
    {
        m_buffer.resize(1 << 16);
    }
    // A run is finished only when the buffer is used up and the file position has reached the
    // run's end; either alone can hold in the middle of a run.
    bool done() const { return m_at == m_have && m_pos == m_end; }
    void get(void* to, std::size_t n)
    {
        char* p = static_cast<char*>(to);
        while (n > 0) {
            // Refills only when the buffer is empty, so a number or text may straddle two refills.
            // The request is cut at m_end, which keeps a reader from running into the next run;
            // asking for more than the run holds throws.
            if (m_at == m_have) {
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_end - m_pos));
                m_have = want ? m_file->read(m_pos, m_buffer.data(), want) : 0;
                if (m_have == 0)
                    throw Failure(Condition::General, "the groups' temporary file ended early");
                m_pos += m_have;
                m_at = 0;
            }
            const std::size_t k = std::min(n, m_have - m_at);
            std::memcpy(p, m_buffer.data() + m_at, k);
            m_at += k;
            p += k;
            n -= k;
        }
    }
    void getText(std::string& s)
    {
        std::uint32_t n = 0;
        get(&n, sizeof n);
        s.resize(n);
        get(s.data(), n);
    }

private:
    const RunFile* m_file;
    std::uint64_t m_pos, m_end;
    std::vector<char> m_buffer;
    std::size_t m_at = 0, m_have = 0;
};

// Writes the length and then the bytes, so keys may hold any byte, zero included, and an empty key
// is just a length of 0. getText reads the same layout; the numbers are in the machine's own form
// because the same process reads them back.
void putText(RunFile& f, std::string_view s)
{
    const auto n = static_cast<std::uint32_t>(s.size());
    f.put(&n, sizeof n);
    f.put(s.data(), s.size());
}
void putNumber(RunFile& f, std::int64_t n) { f.put(&n, sizeof n); }
std::int64_t getNumber(RunReader& r)
{
    std::int64_t n = 0;
    r.get(&n, sizeof n);
    return n;
}

// A group with the key the final order compares first among equal counts.
struct Ordered {
    std::string sortKey;
    StatsGroup group;
};
// Used both to sort each run and to merge the runs, which must agree or the merge would come out
// disordered. The raw key decides last, so that different keys with equal sort keys still have a
// fixed order.
bool before(const Ordered& a, const Ordered& b)
{
    if (a.group.entries != b.group.entries)
        return a.group.entries > b.group.entries;
    return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.group.key < b.group.key;
}
// The room a string takes beyond its own object: none while it is short enough to be held inside.
std::size_t heapOf(const std::string& s) { return s.size() > 15 ? (s.size() + 16) / 16 * 16 + 16 : 0; }
// What one Ordered costs in memory: its slot (twice, for the room a growing vector keeps) and
// its strings' rooms.
std::size_t costOf(const Ordered& o) { return 2 * sizeof(Ordered) + heapOf(o.sortKey) + heapOf(o.group.key); }

using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The groups in the final order, held while they fit and written in sorted runs past that.
class OrderedRuns {
public:
    explicit OrderedRuns(std::size_t budget) : m_budget(budget) {}
    // Braced initialisers run from left to right, so the sort key is made from g.key before g is
    // moved from.
    void add(StatsGroup g)
    {
        Ordered o{codepage::sortKey(g.key), std::move(g)};
        m_used += costOf(o);
        m_held.push_back(std::move(o));
        ++m_count;
        if (m_used > m_budget)
            spill();
    }
    void spill()
    {
        if (m_held.empty())
            return;
        if (!m_file)
            m_file = std::make_unique<RunFile>();
        std::sort(m_held.begin(), m_held.end(), before);
        const std::uint64_t start = m_file->size();
        for (const auto& o : m_held) {
            putText(*m_file, o.group.key);
            putText(*m_file, o.sortKey);
            putNumber(*m_file, o.group.entries);
            putNumber(*m_file, o.group.media);
        }
        m_file->flush();
        m_spans.emplace_back(start, m_file->size());
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity; m_used can then restart from 0.
        std::vector<Ordered>().swap(m_held);
        m_used = 0;
    }
    // Ends the collecting: the groups or the file are moved out. If nothing was spilled the held
    // groups are sorted and returned without a file; otherwise the remainder becomes the last run,
    // so that every group is found in the file.
    StatsGroups groups()
    {
        if (!m_file) {
            std::sort(m_held.begin(), m_held.end(), before);
            std::vector<StatsGroup> held;
            held.reserve(m_held.size());
            for (auto& o : m_held)
                held.push_back(std::move(o.group));
            return StatsGroups(std::move(held), nullptr, {}, m_count);
        }
        spill();
        return StatsGroups({}, std::move(m_file), std::move(m_spans), m_count);
    }

private:
    std::size_t m_budget, m_used = 0;
    std::vector<Ordered> m_held;
    std::unique_ptr<RunFile> m_file;
    Spans m_spans;
    std::int64_t m_count = 0;
};

} // namespace

// The special members are defined here, after RunFile is complete, because destroying a unique_ptr
// to it needs the full type, which the header only declares.
StatsGroups::StatsGroups() = default;
StatsGroups::StatsGroups(std::vector<StatsGroup> held, std::unique_ptr<RunFile> runs, Spans spans, std::int64_t count)
    : m_held(std::move(held)), m_runs(std::move(runs)), m_spans(std::move(spans)), m_count(count)
{
}
StatsGroups::StatsGroups(StatsGroups&&) noexcept = default;
StatsGroups& StatsGroups::operator=(StatsGroups&&) noexcept = default;
StatsGroups::~StatsGroups() = default;

// Merges the runs by keeping the next group of each in `heads` and the run numbers in a queue. The
// readers are local, so each call starts from the beginning of the runs. The group passed to
// `take` is reused for the run's next one, so a caller that needs it later must copy it.
void StatsGroups::forEach(const std::function<void(const StatsGroup&)>& take) const
{
    if (!m_runs) {
        for (const auto& g : m_held)
            take(g);
        return;
    }
    std::vector<RunReader> readers;
    std::vector<Ordered> heads(m_spans.size());
    for (const auto& [begin, end] : m_spans)
        readers.emplace_back(*m_runs, begin, end);
    auto load = [&](std::size_t i) {
        if (readers[i].done())
            return false;
        readers[i].getText(heads[i].group.key);
        readers[i].getText(heads[i].sortKey);
        heads[i].group.entries = getNumber(readers[i]);
        heads[i].group.media = getNumber(readers[i]);
        return true;
    };
    // priority_queue puts the greatest element on top, so the comparison is turned round to bring
    // out the group that comes first.
    auto later = [&](std::size_t a, std::size_t b) { return before(heads[b], heads[a]); };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (load(i))
            queue.push(i);
    while (!queue.empty()) {
        const std::size_t i = queue.top();
        // The run leaves the queue before load() changes its head, since the queue compares
        // through `heads` and a changed head would break its order.
        queue.pop();
        take(heads[i].group);
        if (load(i))
            queue.push(i);
    }
}

// Reserves buckets for one key per 256 bytes of budget: 64 MiB gives 262144, which spares
// rehashing while the map fills.
GroupTally::GroupTally(std::size_t budget) : m_budget(budget) { m_tallies.reserve(budget / 256); }
GroupTally::~GroupTally() = default;

void GroupTally::add(std::string_view key, std::int64_t medium)
{
    auto it = m_tallies.find(key);
    if (it == m_tallies.end()) {
        it = m_tallies.emplace(std::string(key), Tally{}).first;
        // A node of the map, its bucket, and the key's own room when it is too long to be held inside.
        m_used += 128 + heapOf(it->first);
    }
    Tally& t = it->second;
    ++t.entries;
    // Comparing with the last medium alone is enough because media come in order. Entries on media
    // 0, 0 and 3 give entries 3, media 2, firstMedium 0 and lastMedium 3.
    if (t.lastMedium != medium) {
        ++t.media;
        if (t.firstMedium < 0)
            t.firstMedium = medium;
        t.lastMedium = medium;
    }
    if (m_used > m_budget)
        spill();
}

void GroupTally::add(std::string_view key, const Tally& part)
{
    if (part.entries == 0)
        return;
    auto it = m_tallies.find(key);
    if (it == m_tallies.end()) {
        it = m_tallies.emplace(std::string(key), Tally{}).first;
        m_used += 128 + heapOf(it->first);
    }
    Tally& t = it->second;
    t.entries += part.entries;
    // With media 4 and lastMedium 7 so far, a part with media 3 that starts on medium 7 gives 4 +
    // 3 - 1 = 6. A new key has lastMedium -1, so nothing is taken off.
    t.media += part.media - (t.lastMedium >= 0 && t.lastMedium == part.firstMedium ? 1 : 0);
    if (t.firstMedium < 0)
        t.firstMedium = part.firstMedium;
    t.lastMedium = part.lastMedium;
    // Checked last because spill() empties the map that `t` refers into.
    if (m_used > m_budget)
        spill();
}

void GroupTally::spill()
{
    if (m_tallies.empty())
        return;
    if (!m_runs)
        m_runs = std::make_unique<RunFile>();
    // Sorts pointers to the map's nodes rather than copies of the keys. They stay valid until the
    // map is swapped away below, after the last write.
    std::vector<const std::pair<const std::string, Tally>*> order;
    order.reserve(m_tallies.size());
    for (const auto& kv : m_tallies)
        order.push_back(&kv);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
    const std::uint64_t start = m_runs->size();
    for (const auto* kv : order) {
        putText(*m_runs, kv->first);
        putNumber(*m_runs, kv->second.entries);
        putNumber(*m_runs, kv->second.media);
        putNumber(*m_runs, kv->second.firstMedium);
        putNumber(*m_runs, kv->second.lastMedium);
    }
    m_runs->flush();
    m_spans.emplace_back(start, m_runs->size());
    std::vector<const std::pair<const std::string, Tally>*>().swap(order);
    Tallies().swap(m_tallies);
    m_tallies.reserve(m_budget / 256);
    m_used = 0;
}

StatsGroups GroupTally::finish()
{
    OrderedRuns ordered(m_budget);
    if (!m_runs) {
        for (auto& [key, t] : m_tallies)
            ordered.add({key, t.entries, t.media});
        Tallies().swap(m_tallies);
        return ordered.groups();
    }
    spill();
    // The runs merged by key; a key's tallies from several runs are one group, a medium that two
    // runs both saw the key on counted once (runs follow each other in the catalogue's order).
    std::vector<RunReader> readers;
    struct Head {
        std::string key;
        Tally t;
    };
    std::vector<Head> heads(m_spans.size());
    for (const auto& [begin, end] : m_spans)
        readers.emplace_back(*m_runs, begin, end);
    auto load = [&](std::size_t i) {
        if (readers[i].done())
            return false;
        readers[i].getText(heads[i].key);
        heads[i].t.entries = getNumber(readers[i]);
        heads[i].t.media = getNumber(readers[i]);
        heads[i].t.firstMedium = getNumber(readers[i]);
        heads[i].t.lastMedium = getNumber(readers[i]);
        return true;
    };
    // By key, and for equal keys the earlier run first. The sum below compares its last medium
    // with the next run's first, which works only if a key's runs arrive in catalogue order.
    auto later = [&](std::size_t a, std::size_t b) {
        return heads[a].key != heads[b].key ? heads[b].key < heads[a].key : b < a;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (load(i))
            queue.push(i);
    // Tells "no group yet" apart from a group whose key is empty, which is a valid one.
    bool have = false;
    std::string key;
    Tally sum;
    while (!queue.empty()) {
        const std::size_t i = queue.top();
        queue.pop();
        const Head& h = heads[i];
        if (have && h.key == key) {
            sum.entries += h.t.entries;
            // If run 0 has 5 media ending on medium 12 and run 1 has 3 starting on 12, the sum is
            // 7. Only this boundary medium can be shared, since runs do not otherwise overlap.
            sum.media += h.t.media - (sum.lastMedium == h.t.firstMedium ? 1 : 0);
            sum.lastMedium = h.t.lastMedium;
        } else {
            if (have)
                ordered.add({key, sum.entries, sum.media});
            key = h.key;
            sum = h.t;
            have = true;
        }
        if (load(i))
            queue.push(i);
    }
    // The loop hands a group over only when the next key appears, so the last one is still waiting
    // here.
    if (have)
        ordered.add({key, sum.entries, sum.media});
    // The readers point at the file, so they go before it does.
    readers.clear();
    m_runs.reset();
    return ordered.groups();
}

} // namespace melodrion::exchange
