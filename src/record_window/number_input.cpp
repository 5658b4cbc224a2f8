/*
 * Reads a typed decimal number in one pass over the text and rounds it with integers alone, so no
 * floating-point error can creep in. readTypedNumber keeps the sign, the whole part and the
 * presence of a fraction beside the rounded value, because exceeds compares what was typed and not
 * what it was rounded to.
 */
#include "number_input.h"

#include <limits>

namespace melodrion {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Beyond this the whole part cannot round into 32 bits anyway; it keeps the arithmetic in 64 bits.
constexpr std::int64_t WholeCap = std::int64_t{1} << 40;

} // namespace

TypedNumber readTypedNumber(std::string_view text)
{
    TypedNumber n;
    size_t i = 0, end = text.size();
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false, capped = false;
    for (; i < end && digit(text[i]); ++i) {
        anyDigit = true;
        // Further digits are still consumed once capped, so that the syntax check sees the whole
        // text, but they are no longer added up. The last step starts from at most WholeCap, so
        // ten times that plus a digit fits in 64 bits.
        if (!capped) {
            n.whole = n.whole * 10 + (text[i] - '0');
            capped = n.whole > WholeCap;
        }
    }
    // The first fraction digit decides the rounding; any later non-zero digit breaks a tie.
    int firstFraction = -1;
    bool laterFraction = false;
    if (i < end && text[i] == '.') {
        for (++i; i < end && digit(text[i]); ++i) {
            anyDigit = true;
            int d = text[i] - '0';
            if (firstFraction < 0)
                firstFraction = d;
            else if (d != 0)
                laterFraction = true;
            if (d != 0)
                n.hasFraction = true;
        }
    }
    // A leftover character or a text without digits, such as "+" or ".", keeps the default
    // NotANumber.
    if (i != end || !anyDigit)
        return n;

    std::int64_t r = n.whole;
    // 4.5 stays 4, 5.5 becomes 6 and 4.501 becomes 5. The sign is applied afterwards, so -4.5
    // gives -4.
    if (firstFraction > 5 || (firstFraction == 5 && (laterFraction || (r % 2) == 1)))
        ++r;
    if (n.negative)
        r = -r;
    // The range is checked after rounding: 2147483647.5 rounds up to 2147483648 and is TooLarge.
    if (capped || r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min()) {
        n.kind = TypedNumber::Kind::TooLarge;
        return n;
    }
    n.kind = TypedNumber::Kind::Number;
    n.rounded = static_cast<std::int32_t>(r);
    return n;
}

bool TypedNumber::exceeds(std::int32_t limit) const
{
    if (kind == Kind::NotANumber)
        return false;
    if (kind == Kind::TooLarge)
        return !negative;
    // 7.2 exceeds 7 although it rounds to 7.
    if (!negative)
        return whole > limit || (whole == limit && hasFraction);
    // -(whole + fraction) > limit  <=>  whole + fraction < -limit
    const std::int64_t m = -static_cast<std::int64_t>(limit);
    // For -2.5 and limit -3, 2 < 3 holds, so it exceeds. The fraction needs no test: a whole part
    // below the integer m stays below it with any fraction added. The limit is widened before the
    // negation because the negated 32-bit minimum does not fit 32 bits.
    return whole < m;
}

} // namespace melodrion
