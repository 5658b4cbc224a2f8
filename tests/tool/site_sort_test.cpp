#include "exchange/html_sort.h"
#include "framework/folder_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace melodrion;
using namespace melodrion::exchange;

namespace fs = std::filesystem;

namespace {

class SiteSort : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("melodrion-site-sort-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Keys that repeat (a word of many entries), that are new each time (an identity), and that
    // share long beginnings, in an order of their own.
    static std::vector<std::string> keys(std::size_t n)
    {
        std::mt19937 random(7);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) {
            switch (random() % 4) {
            case 0: out.push_back("live"); break;
            case 1: out.push_back("cd" + std::to_string(random() % 100000)); break;
            case 2: out.push_back("symphony no " + std::to_string(random() % 300)); break;
            default: out.push_back(std::string(1 + random() % 3, static_cast<char>('a' + random() % 26))); break;
            }
        }
        return out;
    }

    fs::path m_dir;
};

} // namespace

// Through batches far smaller than what they sort (so many runs that they are merged in more than
// one pass), the records come out as a stable sort in memory puts them, a key's records in the
// order they came.
TEST_F(SiteSort, RecordsComeOutAsAStableSortInMemoryHasThem)
{
    FolderSet folder(m_dir / "site");
    folder.makeFolder("work");
    const std::vector<std::string> in = keys(60000);
    std::vector<std::pair<std::string, std::string>> expected;
    {
        ExternalSort sort(folder, "work/sort", 16 * 1024);
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::string tail;
            appendBigEndian(tail, static_cast<std::uint32_t>(i));
            sort.add(in[i], tail);
            expected.emplace_back(in[i], tail);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> got;
        sort.drain([&](std::string_view record) { got.emplace_back(record); });
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i].first + expected[i].second) << "record " << i;
    }
    folder.removeFolder("work"); // every work file is gone once drained
}

// The words of several parts, each through small batches, come out range by range in word order
// with every number of every part, ascending, and each word in the range its bounds give it.
TEST_F(SiteSort, WordsComeOutInTheirRangesWithAllTheirNumbers)
{
    FolderSet folder(m_dir / "site");
    folder.makeFolder("work");
    const std::vector<std::string> bounds{"c", "l", "s"};
    const std::vector<std::string> in = keys(40000);
    std::map<std::string, std::vector<std::uint32_t>> expected;
    {
        std::vector<std::unique_ptr<WordSort>> parts;
        std::vector<WordSort*> sorts;
        for (int p = 0; p < 3; ++p) {
            parts.push_back(std::make_unique<WordSort>(folder, "work/words" + std::to_string(p), bounds, 8 * 1024));
            sorts.push_back(parts.back().get());
        }
        for (std::size_t i = 0; i < in.size(); ++i) {
            const auto number = static_cast<std::uint32_t>(i + 1);
            parts[i * 3 / in.size()]->add(in[i], number);
            expected[in[i]].push_back(number);
        }
        for (auto& part : parts)
            part->finish();
        std::map<std::string, std::vector<std::uint32_t>> got;
        std::string last;
        for (std::size_t r = 0; r < sorts.front()->ranges(); ++r) {
            WordSort::drainRange(sorts, r, [&](std::string_view word, std::string_view numbers) {
                const std::string w(word);
                ASSERT_GE(w, last) << "word order";
                last = w;
                ASSERT_TRUE(r == 0 || w >= bounds[r - 1]) << w << " in range " << r;
                ASSERT_TRUE(r == bounds.size() || w < bounds[r]) << w << " in range " << r;
                ASSERT_EQ(numbers.size() % 4, 0u);
                for (std::size_t k = 0; k < numbers.size(); k += 4)
                    got[w].push_back(readBigEndian(numbers.data() + k));
            });
        }
        EXPECT_EQ(got, expected);
    }
    folder.removeFolder("work");
}
