#pragma once

#include <cstdint>
#include <string_view>

namespace melodrion {

// A number the user typed into an input box (the go-to and Paste prompts).
//
// Accepted: blanks (spaces or tabs) around an optional sign and decimal digits with at most one
// decimal point ("7", " 7 ", "+5", "-3", "2.5", "5.", ".5", "000000"). Everything else is not a
// number: letters, exponents ("1e2"), hexadecimal ("&H10"), thousands separators ("1,000"),
// currency signs, blanks inside the number, an empty or blank text.
struct TypedNumber {
    enum class Kind {
        NotANumber,
        TooLarge, // its whole number does not fit a 32-bit signed integer
        Number,
    };
    Kind kind = Kind::NotANumber;
    // The number rounded to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    // Meaningful for Kind::Number only.
    std::int32_t rounded = 0;

    bool isNumber() const { return kind == Kind::Number; }
    // Whether the exact value typed (not the rounded one) is greater than limit;
    // a TooLarge number exceeds every limit when positive and none when negative.
    bool exceeds(std::int32_t limit) const;

    bool negative = false;
    std::int64_t whole = 0;    // the digits before the decimal point
    bool hasFraction = false;  // a digit other than 0 after the decimal point
};

TypedNumber readTypedNumber(std::string_view text);

} // namespace melodrion
