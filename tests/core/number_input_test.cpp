/*
 * Checks how typed text is read as a number, by two tables run through readTypedNumber. The first
 * fixes the kind of result and the rounded value, the second the comparison with a limit. They are
 * separate because the comparison works on the value before rounding, so one can be right while
 * the other is wrong.
 */
#include "record_window/number_input.h"

#include <gtest/gtest.h>

#include <limits>

using melodrion::readTypedNumber;
using melodrion::TypedNumber;
using Kind = TypedNumber::Kind;

namespace {

struct Reading {
    const char* typed;
    Kind kind;
    int rounded;
};

class TypedNumberReading : public ::testing::TestWithParam<Reading> {};

TEST_P(TypedNumberReading, GivesItsKindAndRoundedValue)
{
    const auto& c = GetParam();
    TypedNumber n = readTypedNumber(c.typed);
    EXPECT_EQ(n.kind, c.kind);
    // For the other kinds the rounded value is left unchecked, so the 0 in those rows promises
    // nothing.
    if (c.kind == Kind::Number) {
        EXPECT_EQ(n.rounded, c.rounded);
    }
}

// The upper edge depends on the rounding: 2147483647.5 is a half whose even neighbour is
// 2147483648, one more than a 32-bit integer holds, so it is TooLarge though its whole part fits.
// By the same rule .5 gives 0.
INSTANTIATE_TEST_SUITE_P(Table, TypedNumberReading, ::testing::Values(
    Reading{"7", Kind::Number, 7},
    Reading{" 7 ", Kind::Number, 7},
    Reading{"\t12\t", Kind::Number, 12},
    Reading{"+5", Kind::Number, 5},
    Reading{"-3", Kind::Number, -3},
    Reading{"5.", Kind::Number, 5},
    Reading{".5", Kind::Number, 0},
    Reading{"000000", Kind::Number, 0},
    Reading{"0012", Kind::Number, 12},
    // Halves go to the even neighbour; anything past a half goes up.
    Reading{"2.5", Kind::Number, 2},
    Reading{"3.5", Kind::Number, 4},
    Reading{"2.50000", Kind::Number, 2},
    Reading{"2.500001", Kind::Number, 3},
    Reading{"2.49999", Kind::Number, 2},
    Reading{"-2.5", Kind::Number, -2},
    Reading{"-3.5", Kind::Number, -4},
    Reading{"2147483647", Kind::Number, std::numeric_limits<std::int32_t>::max()},
    Reading{"2147483647.5", Kind::TooLarge, 0},
    Reading{"2147483648", Kind::TooLarge, 0},
    Reading{"99999999999", Kind::TooLarge, 0},
    Reading{"-99999999999", Kind::TooLarge, 0},
    Reading{"123456789012345678901234567890", Kind::TooLarge, 0},
    Reading{"abc", Kind::NotANumber, 0},
    Reading{"", Kind::NotANumber, 0},
    Reading{"   ", Kind::NotANumber, 0},
    Reading{".", Kind::NotANumber, 0},
    Reading{"-", Kind::NotANumber, 0},
    Reading{"1e2", Kind::NotANumber, 0},
    Reading{"&H10", Kind::NotANumber, 0},
    Reading{"1,000", Kind::NotANumber, 0},
    Reading{"1 2", Kind::NotANumber, 0},
    Reading{"1.2.3", Kind::NotANumber, 0},
    Reading{"12abc", Kind::NotANumber, 0},
    Reading{"+-1", Kind::NotANumber, 0}));

struct Bound {
    const char* typed;
    int limit;
    bool exceeds;
};

class TypedNumberBound : public ::testing::TestWithParam<Bound> {};

// The exact value typed is compared, not the rounded one: 5.4 lies beyond entry 5.
TEST_P(TypedNumberBound, ComparesTheValueAsTyped)
{
    const auto& c = GetParam();
    EXPECT_EQ(readTypedNumber(c.typed).exceeds(c.limit), c.exceeds) << c.typed << " > " << c.limit;
}

// Rounding first would fail two rows: 5.4 would become 5 and -3.5 would become -4, neither beyond
// its limit. Values too large to round still compare by sign and size, so 99999999999 exceeds the
// largest limit and -99999999999 does not exceed 5. Text that is no number exceeds nothing.
INSTANTIATE_TEST_SUITE_P(Table, TypedNumberBound, ::testing::Values(
    Bound{"5", 5, false},
    Bound{"5.0", 5, false},
    Bound{"5.4", 5, true},
    Bound{"4.5", 5, false},
    Bound{"6", 5, true},
    Bound{"500", 120, true},
    Bound{"-3", 5, false},
    Bound{"-3.5", -4, true},
    Bound{"-4.5", -4, false},
    Bound{"99999999999", 2147483647, true},
    Bound{"-99999999999", 5, false},
    Bound{"abc", 5, false}));

} // namespace
