#pragma once

#include "framework/folder_set.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// The distinct keys of a sort's batch, each kept once and numbered in the order it came: their
// texts in one buffer and a table of open addressing over them, so that a key costs no
// allocation of its own and a look-up mostly compares a stored hash, not text.
class BatchKeys {
public:
    static constexpr std::uint32_t None = 0xffffffffu;
    // What a key costs beside its text: its start, its hash and its share of the table.
    static constexpr std::size_t PerKey = 64;

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }
    // The key's number, or None.
    std::uint32_t find(std::string_view key, std::size_t hash) const;
    // Adds a key not yet held; its number.
    std::uint32_t insert(std::string_view key, std::size_t hash);
    std::string_view operator[](std::uint32_t i) const
    {
        return std::string_view(m_text.data() + m_start[i], m_start[i + 1] - m_start[i]);
    }
    std::size_t size() const { return m_start.size() - 1; }
    void clear();

private:
    void grow();
    std::string m_text;
    std::vector<std::uint32_t> m_start{0}; // key i is m_text[m_start[i], m_start[i + 1])
    std::vector<std::uint32_t> m_hash;     // the low bits of each key's hash
    std::vector<std::uint32_t> m_slots;    // key number + 1, 0 for none; a power of two long
};

// Sorts records in bounded memory: they are gathered up to a budget, sorted and written as runs
// into work files of a folder being prepared, then merged, so that a catalogue of any size is sorted
// in the same few tens of megabytes. A record is a key and a tail, and records come out in the order
// of their keys (as unsigned bytes), those with equal keys in the order they were added; every
// caller's tails grow with the order of adding (an Opus Number first), so that the order is also
// that of the whole records, which the merge of the runs compares. Equal keys are many (a word in a
// thousand entries, a composer's every entry): each batch sorts its distinct keys only, and places
// the records by their key's rank.
class ExternalSort {
public:
    ExternalSort(FolderSet& folder, std::string workName, std::size_t budget = 24u << 20);
    ~ExternalSort();
    ExternalSort(const ExternalSort&) = delete;
    ExternalSort& operator=(const ExternalSort&) = delete;

    void add(std::string_view key, std::string_view tail);
    // Calls each(record) for every record (key then tail) in order, then removes the work files.
    void drain(const std::function<void(std::string_view)>& each);
    // The same for the records of several sorts together (filled on several threads, each from a
    // part of the catalogue): one merge of all their runs.
    static void drainTogether(const std::vector<ExternalSort*>& sorts, const std::function<void(std::string_view)>& each);

private:
    struct Record {
        std::uint32_t key;  // the key's number in this batch
        std::uint32_t tail; // where the tail begins in m_tails
        std::uint32_t tailLength;
    };
    // The batch's records in order, as whole records after their 4-byte lengths.
    void sortedBatch(const std::function<void(std::string_view)>& each);
    void spill();
    FolderSet& m_folder;
    std::string m_work;
    std::size_t m_budget;
    std::size_t m_used = 0;
    BatchKeys m_keys; // the distinct keys of the batch
    std::string m_tails;
    std::vector<Record> m_records;
    std::vector<std::string> m_runs; // the work files written so far
};

// The words of a part of the catalogue with the Opus Numbers of the entries that hold them,
// sorted in bounded memory as ExternalSort sorts, for an index cut into ranges of words merged
// apart (each on a thread of its own). A batch writes each word once, with all its numbers of the
// batch, so that a word of every entry costs one record a batch and not one an entry; and it
// writes each range of words into a run of its own. Range r holds the words from bounds[r - 1]
// (from the first word for r = 0) up to before bounds[r].
class WordSort {
public:
    WordSort(FolderSet& folder, std::string workName, std::vector<std::string> bounds, std::size_t budget);
    ~WordSort();
    WordSort(const WordSort&) = delete;
    WordSort& operator=(const WordSort&) = delete;

    void add(std::string_view word, std::uint32_t number);
    // Writes what the batch holds: call once the part's words are all added.
    void finish() { spill(); }
    std::size_t ranges() const { return m_bounds.size() + 1; }
    // Calls each(word, numbers) for the words of range r of all the sorts in word order, a word
    // as often as batches held it, its numbers (4 bytes each, most significant first) ascending
    // from one call to the next when the sorts' numbers are (the parts in the order of the
    // catalogue, each adding its numbers ascending); then removes the range's work files.
    static void drainRange(const std::vector<WordSort*>& sorts, std::size_t r,
                           const std::function<void(std::string_view word, std::string_view numbers)>& each);

private:
    void spill();
    FolderSet& m_folder;
    std::string m_work;
    std::vector<std::string> m_bounds;
    std::size_t m_budget, m_used = 0;
    BatchKeys m_keys;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_records; // key, number
    std::vector<std::vector<std::string>> m_runs; // per range
    std::size_t m_spills = 0;
};

// Four bytes of a number, most significant first, so that numbers sort as their records do.
void appendBigEndian(std::string& out, std::uint32_t n);
std::uint32_t readBigEndian(const char* p);

} // namespace melodrion::exchange
