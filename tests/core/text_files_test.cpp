/*
 * Checks how splitItems cuts a list's bytes into items, one table row per test.
 */
#include "framework/text_files.h"

#include <gtest/gtest.h>

using namespace melodrion;

struct SplitCase {
    // Ends the test's name, so it must be unique and hold only letters, digits or underscores.
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
};

class ItemReader : public testing::TestWithParam<SplitCase> {};

// Compares whole lists, so a stray empty item or a changed order fails too.
TEST_P(ItemReader, Splits) { EXPECT_EQ(splitItems(GetParam().bytes), GetParam().items); }

// Quotes group only when they open an item: a quoted "Bach, J.S." stays one item, while The
// "Great" keeps its quote marks.
INSTANTIATE_TEST_SUITE_P(
    Lists, ItemReader,
    testing::Values(SplitCase{"lines", "Bach\r\nBrahms\r\n", {"Bach", "Brahms"}},
                    SplitCase{"lastLineWithoutCrLf", "Bach\r\nBrahms", {"Bach", "Brahms"}},
                    SplitCase{"commaSplits", "Bach, J.S.\r\n", {"Bach", "J.S."}},
                    SplitCase{"quotedKeepsCommas", "\"Bach, J.S.\"\r\nBrahms\r\n", {"Bach, J.S.", "Brahms"}},
                    SplitCase{"leadingBlanksSkipped", "   Bach\r\n", {"Bach"}},
                    SplitCase{"blankLinesGiveNothing", "Bach\r\n\r\n\r\nBrahms\r\n", {"Bach", "Brahms"}},
                    SplitCase{"bareLf", "Bach\nBrahms\n", {"Bach", "Brahms"}},
                    SplitCase{"quoteInsideUnquoted", "The \"Great\"\r\n", {"The \"Great\""}},
                    SplitCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });
