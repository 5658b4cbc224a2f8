/*
 * Sorts records in bounded memory: a batch gathers in memory, is put in order, written to a work
 * file as a run, and the runs are merged with a heap of readers. BatchKeys holds a batch's
 * distinct keys and byKey places the records by key rank, for ExternalSort and WordSort alike. In
 * a run, a record stands after its length in four bytes, most significant first, which RunReader
 * takes off again. ExternalSort writes its last batch itself when drained, while WordSort needs
 * finish() before drainRange. Draining takes the run names out of the sorts, so a destructor
 * removes just the runs that were not drained.
 */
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


// One run read back a block at a time.
class RunReader {
public:
    // A failed open throws before the object exists, so the destructor does not run and has no
    // descriptor of -1 to close. The read-ahead hint changes speed at most, so its result is
    // ignored.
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
        // m_at stays on the length until the whole record is in the block, because have() may move
        // the unread bytes to the front and set m_at to 0.
        if (!have(4 + n))
            throw Failure(Condition::General, "Cannot read " + m_path.string() + ": the work file is cut short");
        m_current = std::string_view(m_block.data() + m_at + 4, n);
        m_at += 4 + n;
        return true;
    }
    std::string_view current() const { return m_current; }

private:
    // Makes at least n unread bytes available from m_at on, or returns false if the run ends
    // first. It may move or reallocate m_block, which ends the life of the view in m_current.
    bool have(std::size_t n)
    {
        if (m_block.size() - m_at >= n)
            return true;
        m_block.erase(0, m_at);
        m_at = 0;
        while (m_block.size() < n) {
            const std::size_t old = m_block.size();
            // A record longer than a block is fetched by what it lacks: with 100 bytes left and
            // 70004 needed, 69904 are asked for instead of 65536.
            const std::size_t want = std::max<std::size_t>(BlockSize, n - old);
            m_block.resize(old + want);
            const ssize_t got = ::read(m_fd, m_block.data() + old, want);
            if (got < 0 && errno == EINTR) {
                // The block was enlarged before the read, so an interrupted read must shrink it
                // again, or the filler bytes would count as data.
                m_block.resize(old);
                continue;
            }
            if (got < 0)
                throwErrno("Cannot read " + m_path.string(), errno);
            // A read may deliver less than was asked for; the block keeps the bytes that came and
            // the loop asks again.
            m_block.resize(old + static_cast<std::size_t>(got));
            if (got == 0)
                return m_block.size() >= n && n > 0 ? true : false;
        }
        return true;
    }
    static constexpr std::size_t BlockSize = 64 * 1024;
    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_block;
    std::size_t m_at = 0;
    std::string_view m_current;
};

// The distinct keys in order (`order`: key indices), each key's first place in that order
// (`start`, by rank, one more at the end) and the records placed by their key's rank, keeping their
// order within a key (`placed`: record indices): a counting sort of a batch.
struct KeyOrder {
    // With keys b (0) and a (1) and records of keys 0, 1, 0, order is {1, 0}, start is {0, 1, 3}
    // and placed is {1, 0, 2}: the record of a first, then both of b as they came.
    std::vector<std::uint32_t> order, start, placed;
};

// Compares text just to sort the distinct keys; the records are then placed in two linear passes.
// keyOf(i) must give the key number of record i, below keyText.size().
template <typename Keys, typename KeyOf>
KeyOrder byKey(const Keys& keyText, std::size_t records, KeyOf keyOf)
{
    KeyOrder k;
    k.order.resize(keyText.size());
    for (std::uint32_t i = 0; i < k.order.size(); ++i)
        k.order[i] = i;
    // The keys are distinct, so no two compare equal and an unstable sort gives one definite
    // order. string_view compares chars as unsigned bytes.
    std::sort(k.order.begin(), k.order.end(), [&](std::uint32_t a, std::uint32_t b) { return keyText[a] < keyText[b]; });
    std::vector<std::uint32_t> rank(k.order.size());
    k.start.assign(k.order.size() + 1, 0);
    for (std::uint32_t r = 0; r < k.order.size(); ++r)
        rank[k.order[r]] = r;
    // The count for rank r goes into start[r + 1], so that the running sum below turns start[r]
    // into the number of records with smaller keys.
    for (std::uint32_t i = 0; i < records; ++i)
        ++k.start[rank[keyOf(i)] + 1];
    for (std::size_t r = 1; r < k.start.size(); ++r)
        k.start[r] += k.start[r - 1];
    k.placed.resize(records);
    // A copy of the starts serves as the next free place of each rank. Walking the records in the
    // order they were added keeps that order within a key.
    std::vector<std::uint32_t> at(k.start.begin(), k.start.end() - 1);
    for (std::uint32_t i = 0; i < records; ++i)
        k.placed[at[rank[keyOf(i)]]++] = i;
    return k;
}

} // namespace

// Probes slot after slot from the hash's place. The search ends because insert() keeps at least
// half of the slots empty; the slot holds number + 1, hence the subtraction.
std::uint32_t BatchKeys::find(std::string_view key, std::size_t hash) const
{
    if (m_slots.empty())
        return None;
    // The table's length is a power of two, so the mask stands in for a remainder.
    const std::size_t mask = m_slots.size() - 1;
    const auto h = static_cast<std::uint32_t>(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = m_slots[at];
        if (slot == 0)
            return None;
        if (m_hash[slot - 1] == h && (*this)[slot - 1] == key)
            return slot - 1;
    }
}

// The key must not be held already: this is not checked, and a second copy would get a number of
// its own. Text offsets are 32 bits wide, so the key text of a batch has to stay below 4 GiB.
std::uint32_t BatchKeys::insert(std::string_view key, std::size_t hash)
{
    // At most half full, so that a look-up ends soon at an empty slot.
    if ((size() + 1) * 2 > m_slots.size())
        grow();
    // Taken before m_start grows, since size() is derived from its length. In a table of 1024
    // slots, the 513th key is the one that makes it grow.
    const auto number = static_cast<std::uint32_t>(size());
    m_text.append(key);
    m_start.push_back(static_cast<std::uint32_t>(m_text.size()));
    m_hash.push_back(static_cast<std::uint32_t>(hash));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    m_slots[at] = number + 1;
    return number;
}

// Rebuilds the slots alone; key numbers, texts and hashes stay, so numbers already stored in
// records remain valid. The keys are known to be distinct, so no text is compared.
void BatchKeys::grow()
{
    // The stored hashes are the low 32 bits, enough to place a key in a table of up to 2^32 slots.
    std::vector<std::uint32_t> slots(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t i = 0; i < size(); ++i) {
        std::size_t at = m_hash[i] & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = i + 1;
    }
    m_slots = std::move(slots);
}

void BatchKeys::clear()
{
    m_text.clear();
    // The single 0 has to remain: size() is the length of m_start less one, and the first key's
    // text begins there.
    m_start.assign(1, 0);
    m_hash.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0u); // the table keeps its size for the next batch
}

void appendBigEndian(std::string& out, std::uint32_t n)
{
    // Each cast keeps the low eight bits, so 258 becomes the bytes 0, 0, 1, 2.
    const char b[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
    out.append(b, 4);
}

std::uint32_t readBigEndian(const char* p)
{
    // Where char is signed, a byte from 0x80 up would widen to a negative number and spoil the
    // higher bits; reading through unsigned char prevents that.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}

ExternalSort::ExternalSort(FolderSet& folder, std::string workName, std::size_t budget)
    : m_folder(folder), m_work(std::move(workName)), m_budget(budget)
{
}

// Removes runs left by a sort that was not drained. An exception must not leave a destructor, so a
// failed removal is passed over and the next run is still tried.
ExternalSort::~ExternalSort()
{
    for (const std::string& run : m_runs) {
        try {
            m_folder.remove(run);
        } catch (const std::exception&) {
        }
    }
}

void ExternalSort::add(std::string_view key, std::string_view tail)
{
    // What a record costs: its place in the list, its tail, and for a new key the key with its
    // place in the table.
    constexpr std::size_t PerRecord = sizeof(Record), PerKey = BatchKeys::PerKey;
    const std::size_t hash = BatchKeys::hashOf(key);
    std::uint32_t number = m_keys.find(key, hash);
    if (number == BatchKeys::None) {
        // An empty batch is not spilled, so a single record larger than the whole budget is still
        // taken in.
        if (m_used + PerKey + key.size() + PerRecord + tail.size() > m_budget && !m_records.empty()) {
            spill();
        }
        number = m_keys.insert(key, hash);
        m_used += PerKey + key.size();
    } else if (m_used + PerRecord + tail.size() > m_budget) {
        // Spilling empties the key table, so the number just found no longer holds and the key is
        // entered anew. A key that was found has a record in the batch, so there is something to
        // write.
        spill();
        number = m_keys.insert(key, hash);
        m_used += PerKey + key.size();
    }
    m_records.push_back({number, static_cast<std::uint32_t>(m_tails.size()), static_cast<std::uint32_t>(tail.size())});
    m_tails.append(tail);
    m_used += PerRecord + tail.size();
}

// Hands out the batch in order and then empties it, so key numbers start again from 0. The record
// passed to the callback lives in a reused buffer and is valid during that call only.
void ExternalSort::sortedBatch(const std::function<void(std::string_view)>& each)
{
    const KeyOrder sorted = byKey(m_keys, m_records.size(), [&](std::uint32_t i) { return m_records[i].key; });
    std::string whole;
    for (const std::uint32_t i : sorted.placed) {
        const Record& rec = m_records[i];
        const std::string_view key = m_keys[rec.key];
        whole.clear();
        // The length counts key and tail but not its own four bytes: a key of 2 bytes with a tail
        // of 4 gives 6, and 10 bytes in the file.
        appendBigEndian(whole, static_cast<std::uint32_t>(key.size() + rec.tailLength));
        whole += key;
        whole.append(m_tails, rec.tail, rec.tailLength);
        each(whole);
    }
    m_keys.clear();
    m_tails.clear();
    m_records.clear();
    m_used = 0;
}

void ExternalSort::spill()
{
    const std::string name = m_work + "." + std::to_string(m_runs.size());
    auto file = m_folder.open(name);
    // Noted before anything is written, so that the destructor also removes a run whose writing
    // failed. The length of this list numbers the next run.
    m_runs.push_back(name);
    sortedBatch([&](std::string_view whole) { file->write(whole); });
    file->close();
}

void ExternalSort::drain(const std::function<void(std::string_view)>& each)
{
    // Without runs the batch goes straight to the caller and no work file is made. The four length
    // bytes are cut off so that the caller gets the same form as from the merge.
    if (m_runs.empty()) {
        sortedBatch([&](std::string_view whole) { each(whole.substr(4)); }); // everything fitted
        return;
    }
    drainTogether({this}, each);
}

namespace {

// Merges runs into `each` in the order of their records.
void mergeRuns(const std::vector<std::filesystem::path>& runs, const std::function<void(std::string_view)>& each)
{
    std::vector<std::unique_ptr<RunReader>> readers;
    for (const auto& run : runs)
        readers.push_back(std::make_unique<RunReader>(run));
    // The standard heap keeps the greatest element on top, so comparing by \"later\" brings up the
    // earliest record. Only records with identical bytes tie, and then the reader with the lower
    // index goes first.
    auto later = [&](std::size_t a, std::size_t b) {
        const std::string_view x = readers[a]->current(), y = readers[b]->current();
        return x != y ? x > y : a > b;
    };
    // A heap of the readers by their current record, earliest on top. The top's reader moves on
    // and is sifted down in place: one walk down the heap a record instead of a pop and a push.
    std::vector<std::size_t> heap;
    // A run without records does not enter the heap, so each reader in it has a current record to
    // compare.
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (readers[i]->next())
            heap.push_back(i);
    std::make_heap(heap.begin(), heap.end(), later);
    // Restores the heap after its top changed; the heap must not be empty. The moving reader is
    // held aside while earlier children rise, and is put down once no child comes before it.
    auto siftDown = [&] {
        const std::size_t n = heap.size();
        std::size_t at = 0;
        const std::size_t moving = heap[0];
        for (;;) {
            std::size_t child = 2 * at + 1;
            if (child >= n)
                break;
            if (child + 1 < n && later(heap[child], heap[child + 1]))
                ++child;
            if (!later(moving, heap[child]))
                break;
            heap[at] = heap[child];
            at = child;
        }
        heap[at] = moving;
    };
    while (!heap.empty()) {
        const std::size_t i = heap.front();
        // The record is handed on before next(), which may overwrite the bytes the view points to.
        each(readers[i]->current());
        if (!readers[i]->next()) {
            // An exhausted reader gives its place to the last one in the heap, which is then
            // sifted down like a reader that moved on.
            heap.front() = heap.back();
            heap.pop_back();
            if (heap.empty())
                break;
        }
        siftDown();
    }
}

// At most this many runs are read at once, so that the merge's buffers stay the same few
// megabytes however large the catalogue: more runs are first merged into fewer.
constexpr std::size_t MaxRunsAtOnce = 64;

} // namespace

namespace {

// Merges the runs (work files of `folder`) into `each`, more than MaxRunsAtOnce first into fewer,
// and removes them.
void mergeAll(FolderSet& folder, const std::string& workName, std::vector<std::string> runs,
              const std::function<void(std::string_view)>& each)
{
    auto paths = [&](auto begin, auto end) {
        std::vector<std::filesystem::path> out;
        for (auto it = begin; it != end; ++it)
            out.push_back(folder.prepared() / *it);
        return out;
    };
    std::size_t merged = 0;
    // Each pass turns 64 runs into one: 130 runs become 67, then 4, which the final merge reads
    // together.
    while (runs.size() > MaxRunsAtOnce) {
        const std::string name = workName + ".m" + std::to_string(merged++);
        auto file = folder.open(name);
        std::string whole;
        mergeRuns(paths(runs.begin(), runs.begin() + MaxRunsAtOnce), [&](std::string_view r) {
            whole.clear();
            // mergeRuns hands over records without their length, so it is written again for the
            // merged file to be readable as a run.
            appendBigEndian(whole, static_cast<std::uint32_t>(r.size()));
            whole += r;
            file->write(whole);
        });
        file->close();
        // The inputs go only after the merged file is closed; until then they are the finished
        // copy of their records.
        for (auto it = runs.begin(); it != runs.begin() + MaxRunsAtOnce; ++it)
            folder.remove(*it);
        runs.erase(runs.begin(), runs.begin() + MaxRunsAtOnce);
        runs.push_back(name);
    }
    mergeRuns(paths(runs.begin(), runs.end()), each);
    for (const std::string& run : runs)
        folder.remove(run);
}

} // namespace

// The bounds must be ascending, as spill() passes them once alongside the sorted words. The number
// of ranges is read from m_bounds, which is declared before m_runs, and not from the parameter
// already moved from.
WordSort::WordSort(FolderSet& folder, std::string workName, std::vector<std::string> bounds, std::size_t budget)
    : m_folder(folder), m_work(std::move(workName)), m_bounds(std::move(bounds)), m_budget(budget),
      m_runs(m_bounds.size() + 1)
{
}

WordSort::~WordSort()
{
    for (const auto& range : m_runs)
        for (const std::string& run : range) {
            try {
                m_folder.remove(run);
            } catch (const std::exception&) {
            }
        }
}

void WordSort::add(std::string_view word, std::uint32_t number)
{
    // A new word costs its place in the table, its text and its place in the list.
    constexpr std::size_t PerRecord = sizeof(m_records[0]), PerKey = BatchKeys::PerKey;
    const std::size_t hash = BatchKeys::hashOf(word);
    std::uint32_t key = m_keys.find(word, hash);
    // A known word is added without a check beforehand, so its number stays valid; the check at
    // the end then spills if needed. A first word that exceeds the budget alone is written at once
    // by that same check.
    if (key == BatchKeys::None) {
        if (m_used + PerKey + word.size() + PerRecord > m_budget && !m_records.empty())
            spill();
        key = m_keys.insert(word, hash);
        m_used += PerKey + word.size();
    }
    m_records.emplace_back(key, number);
    m_used += PerRecord;
    if (m_used > m_budget)
        spill();
}

void WordSort::spill()
{
    // finish() may come right after a spill or with no words added; then no file is made.
    if (m_records.empty())
        return;
    // The distinct words in order, each word's numbers in the order they came.
    const KeyOrder sorted = byKey(m_keys, m_records.size(), [&](std::uint32_t i) { return m_records[i].first; });
    const std::vector<std::uint32_t>& order = sorted.order;
    const std::vector<std::uint32_t>& start = sorted.start;
    std::unique_ptr<FolderSet::File> file;
    std::size_t range = 0;
    std::string whole;
    for (std::uint32_t r = 0; r < order.size(); ++r) {
        const std::string_view word = m_keys[order[r]];
        bool next = !file;
        // With bounds f and p, \"apple\" falls in range 0, \"grape\" in 1 and \"zebra\" in 2. If
        // \"zebra\" follows \"apple\" directly, both bounds are passed at once and range 1 gets no
        // run from this batch.
        while (range < m_bounds.size() && word >= m_bounds[range]) {
            ++range;
            next = true;
        }
        if (next) {
            if (file)
                file->close();
            const std::string name = m_work + "." + std::to_string(range) + "." + std::to_string(m_spills);
            file = m_folder.open(name);
            m_runs[range].push_back(name);
        }
        const std::uint32_t from = start[r], to = start[r + 1];
        whole.clear();
        // Word, zero byte and four bytes a number: \"ab\" with three numbers makes 2 + 1 + 12 =
        // 15.
        appendBigEndian(whole, static_cast<std::uint32_t>(word.size() + 1 + 4 * (to - from)));
        whole += word;
        // The zero byte sorts below the bytes of a word, so \"ab\" comes before \"abc\" in the
        // merge, whatever numbers follow.
        whole += '\0';
        for (std::uint32_t k = from; k < to; ++k)
            appendBigEndian(whole, m_records[sorted.placed[k]].second);
        file->write(whole);
    }
    if (file)
        file->close();
    // The count is part of the run's name and keeps the batches of one range apart.
    ++m_spills;
    m_keys.clear();
    m_records.clear();
    m_used = 0;
}

// Batches still in memory are not seen here, so finish() must have been called on each sort. All
// runs are looked up in the first sort's folder, so the sorts have to share it and use different
// work names.
void WordSort::drainRange(const std::vector<WordSort*>& sorts, std::size_t r,
                          const std::function<void(std::string_view, std::string_view)>& each)
{
    if (sorts.empty())
        return;
    std::vector<std::string> runs;
    for (WordSort* sort : sorts) {
        if (r < sort->m_runs.size()) {
            runs.insert(runs.end(), sort->m_runs[r].begin(), sort->m_runs[r].end());
            sort->m_runs[r].clear();
        }
    }
    // A word is never empty and holds no zero byte: the record's first zero byte ends it.
    mergeAll(sorts.front()->m_folder, sorts.front()->m_work + ".r" + std::to_string(r), std::move(runs),
             [&](std::string_view record) {
                 // Numbers may contain zero bytes themselves, so the split is at the first one.
                 const std::size_t z = record.find('\0');
                 each(record.substr(0, z), record.substr(z + 1));
             });
}

// Merges across sorts whose folders may differ: each run is kept with its sort, which supplies the
// path and the removal.
void ExternalSort::drainTogether(const std::vector<ExternalSort*>& sorts,
                                 const std::function<void(std::string_view)>& each)
{
    std::vector<std::pair<ExternalSort*, std::string>> runs;
    for (ExternalSort* sort : sorts) {
        // The rest of the batch becomes a run too, so that the merge has one kind of source; an
        // empty batch would give a run without records.
        if (!sort->m_records.empty())
            sort->spill();
        for (const std::string& run : sort->m_runs)
            runs.emplace_back(sort, run);
        sort->m_runs.clear();
    }
    auto paths = [](const std::vector<std::pair<ExternalSort*, std::string>>& of) {
        std::vector<std::filesystem::path> out;
        for (const auto& [sort, run] : of)
            out.push_back(sort->m_folder.prepared() / run);
        return out;
    };
    auto removeRuns = [](const std::vector<std::pair<ExternalSort*, std::string>>& of) {
        for (const auto& [sort, run] : of)
            sort->m_folder.remove(run);
    };
    std::size_t merged = 0;
    while (runs.size() > MaxRunsAtOnce) {
        const std::vector<std::pair<ExternalSort*, std::string>> group(runs.begin(), runs.begin() + MaxRunsAtOnce);
        // The merged file belongs to the group's first sort and is listed under it again, so that
        // later passes find it in the right folder.
        ExternalSort* owner = group.front().first;
        const std::string name = owner->m_work + ".m" + std::to_string(merged++);
        auto file = owner->m_folder.open(name);
        std::string whole;
        mergeRuns(paths(group), [&](std::string_view r) {
            whole.clear();
            appendBigEndian(whole, static_cast<std::uint32_t>(r.size()));
            whole += r;
            file->write(whole);
        });
        file->close();
        removeRuns(group);
        runs.erase(runs.begin(), runs.begin() + MaxRunsAtOnce);
        runs.emplace_back(owner, name);
    }
    mergeRuns(paths(runs), each);
    removeRuns(runs);
}

} // namespace melodrion::exchange
