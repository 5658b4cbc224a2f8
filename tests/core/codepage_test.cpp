/*
 * Checks how text passes between UTF-8 and the one-byte code page, and how code page strings are
 * ordered. The first tests fix the byte mapping and what becomes of characters the code page
 * lacks; the later ones compare sort keys or sort whole lists. Names typed as UTF-8 go through
 * fromUtf8 before they are sorted, since the ordering works on code page bytes.
 */
#include "framework/codepage.h"
#include "framework/form.h"

#include <gtest/gtest.h>

using namespace melodrion;

TEST(Codepage, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    // The counter is an int: a char could not reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // This holds from bytes to UTF-8 and back; text that starts as UTF-8 may lose accents, as the
    // Fold cases show.
    EXPECT_EQ(codepage::fromUtf8(codepage::toUtf8(all)), all);
}

TEST(Codepage, GreekAndUndefinedBytes)
{
    EXPECT_EQ(codepage::toUtf8("\xCC"), "\xCE\x9C");                // Greek capital Mu
    EXPECT_EQ(codepage::fromUtf8("\xCE\x9C\xCE\xB1\xCF\x81"), "\xCC\xE1\xF1"); // Μαρ
    // An undefined byte needs a code point of its own, here 0xF700 + 0xAA, or the round trip would
    // lose it.
    EXPECT_EQ(codepage::toUnicode(0xAA), U'\xF7AA');                  // undefined in the code page
    EXPECT_EQ(codepage::toUnicode(0x80), U'\x20AC');                  // euro sign
}

struct Fold {
    const char* utf8;
    const char* stored;
};

class CodepageFold : public testing::TestWithParam<Fold> {};

TEST_P(CodepageFold, CharacterOutsideTheCodePage)
{
    EXPECT_EQ(codepage::fromUtf8(GetParam().utf8), GetParam().stored);
}

// An accented letter falls back to its base letter. The note sign and the CJK character have none
// and give one '?' each, not one for each of their three UTF-8 bytes. A combining mark just
// disappears.
INSTANTIATE_TEST_SUITE_P(Letters, CodepageFold,
                         testing::Values(Fold{"Dvo\xC5\x99\xC3\xA1k", "Dvorak"},        // Dvořák
                                         Fold{"Saint-Sa\xC3\xABns", "Saint-Saens"},     // Saint-Saëns
                                         Fold{"Sch\xC3\xB6nberg", "Schonberg"},         // Schönberg
                                         Fold{"B\xC3\xA9la", "Bela"},                   // Béla
                                         Fold{"Ligeti \xE2\x99\xAA", "Ligeti ?"},       // a note sign
                                         Fold{"\xE6\x97\xA5", "?"},                     // CJK
                                         Fold{"Be\xCC\x81la", "Bela"}));                // combining acute

TEST(Codepage, SortKeyIgnoresCaseAndAccents)
{
    auto less = [](const std::string& a, const std::string& b) { return codepage::sortKey(a) < codepage::sortKey(b); };
    // Plain byte order would fail here, as 'b' is 0x62 and 'B' 0x42.
    EXPECT_TRUE(less("bach", "Brahms"));
    EXPECT_TRUE(less("Brahms", "chopin"));
    // Greek: ά (0xDC) sorts with α, before β; Greek after Latin.
    EXPECT_TRUE(less("\xDC\xEB\xF6\xE1", "\xE2\xE7\xF4\xE1"));
    EXPECT_TRUE(less("Zelenka", "\xC1\xED\xE4\xF1\xDD\xE1\xF2"));
    EXPECT_TRUE(less("\xC1\xE3\xE3\xDD\xEB\xE7\xF2", "\xE2\xE1\xF3\xDF\xEB\xE7\xF2"));
}

// A lookup list puts each accented Greek letter, the final sigma and the letters with a diaeresis
// beside their capital: between the names that go on with the letters before and after.
struct GreekLetter {
    const char* variant; // UTF-8
    const char* capital;
};

class GreekListOrder : public testing::TestWithParam<GreekLetter> {};

TEST_P(GreekListOrder, TheLetterStandsBesideItsCapital)
{
    const std::string v = codepage::fromUtf8(GetParam().variant), c = codepage::fromUtf8(GetParam().capital);
    const std::string before = c + codepage::fromUtf8("Α"), with = v + codepage::fromUtf8("Β"),
                      after = c + codepage::fromUtf8("Γ");
    // The list starts out of order, so the sort has to move items. For ά it must give ΑΑ, άΒ, ΑΓ;
    // by bytes άΒ would come last, ά being 0xDC and Α 0xC1.
    std::vector<std::string> items = {after, with, before};
    sortItems(items);
    EXPECT_EQ(items, (std::vector<std::string>{before, with, after}));
}

INSTANTIATE_TEST_SUITE_P(Letters, GreekListOrder,
                         testing::Values(GreekLetter{"ά", "Α"}, GreekLetter{"Ά", "Α"}, GreekLetter{"έ", "Ε"},
                                         GreekLetter{"Έ", "Ε"}, GreekLetter{"ή", "Η"}, GreekLetter{"Ή", "Η"},
                                         GreekLetter{"ί", "Ι"}, GreekLetter{"Ί", "Ι"}, GreekLetter{"ϊ", "Ι"},
                                         GreekLetter{"Ϊ", "Ι"}, GreekLetter{"ΐ", "Ι"}, GreekLetter{"ό", "Ο"},
                                         GreekLetter{"Ό", "Ο"}, GreekLetter{"ύ", "Υ"}, GreekLetter{"Ύ", "Υ"},
                                         GreekLetter{"ϋ", "Υ"}, GreekLetter{"Ϋ", "Υ"}, GreekLetter{"ΰ", "Υ"},
                                         GreekLetter{"ώ", "Ω"}, GreekLetter{"Ώ", "Ω"}, GreekLetter{"ς", "Σ"},
                                         GreekLetter{"σ", "Σ"}, GreekLetter{"α", "Α"}, GreekLetter{"ω", "Ω"}));

TEST(GreekListOrder, NamesOfOneFamilyStandTogether)
{
    auto cp = [](std::initializer_list<const char*> names) {
        std::vector<std::string> v;
        for (const char* n : names)
            v.push_back(codepage::fromUtf8(n));
        return v;
    };
    // Κάλβος must precede both Κάλλας names, because β comes before λ once case and accent are
    // ignored; by bytes ΚΑΛΛΑΣ would come first. The two then tie up to the blank, and Α before Μ
    // decides.
    std::vector<std::string> items = cp({"Θεόφιλος", "Κάλλας Μαρία", "Θεοδωράκης Μίκης", "ΚΑΛΛΑΣ Α", "Κάλβος"});
    sortItems(items);
    EXPECT_EQ(items, cp({"Θεοδωράκης Μίκης", "Θεόφιλος", "Κάλβος", "ΚΑΛΛΑΣ Α", "Κάλλας Μαρία"}));
}
