#pragma once

#include "framework/folder_set.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// Sorts records (any bytes) in bounded memory: they are gathered up to a budget, sorted and written
// as runs into work files of a folder being prepared, then merged. A catalogue of any size is sorted
// in the same few tens of megabytes. Records compare as unsigned bytes.
class ExternalSort {
public:
    ExternalSort(FolderSet& folder, std::string workName, std::size_t budget = 24u << 20);
    ~ExternalSort();
    ExternalSort(const ExternalSort&) = delete;
    ExternalSort& operator=(const ExternalSort&) = delete;

    void add(std::string_view record);
    // Calls each(record) for every record in order (equal records each time), then removes the work files.
    void drain(const std::function<void(std::string_view)>& each);

private:
    void spill();
    FolderSet& m_folder;
    std::string m_work;
    std::size_t m_budget;
    std::string m_data;                  // the records gathered, each after its 4-byte length
    std::vector<std::uint32_t> m_starts; // where each record's length begins in m_data
    std::vector<std::string> m_runs;     // the work files written so far
};

// Four bytes of a number, most significant first, so that numbers sort as their records do.
void appendBigEndian(std::string& out, std::uint32_t n);
std::uint32_t readBigEndian(const char* p);

} // namespace melodrion::exchange
