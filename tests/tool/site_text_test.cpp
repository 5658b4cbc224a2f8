#include "exchange/html_fold.h"
#include "exchange/html_text.h"
#include "framework/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace melodrion;
using namespace melodrion::exchange;

namespace {

std::vector<std::string> foldedWords(const std::string& utf8)
{
    std::vector<std::string> words;
    forEachFoldedWord(codepage::fromUtf8(utf8), [&](std::string_view w) { words.emplace_back(w); });
    return words;
}

} // namespace

// The export folds the catalogue's words as the page folds what is typed (the browser test gives
// the page the same sample): accents and case away, a final sigma a sigma, words split at signs.
TEST(SiteText, WordsFoldAsThePageFoldsThem)
{
    EXPECT_EQ(foldedWords("Μπετόβεν, Λούντβιχ-ΒΑΝ ς Σ"),
              (std::vector<std::string>{"μπετοβεν", "λουντβιχ", "βαν", "σ", "σ"}));
    EXPECT_EQ(foldedWords("Ϊ ΰ ΐ Ώρα op.67 No.5 «Χορωδιακή»"),
              (std::vector<std::string>{"ι", "υ", "ι", "ωρα", "op", "67", "no", "5", "χορωδιακη"}));
    EXPECT_EQ(foldUtf8("Dvořák ÉCOLE Μπετόβεν"), "dvorak ecole μπετοβεν");
}

// Every text goes out as text: markup in HTML as references, in the data as \u escapes.
TEST(SiteText, MarkupIsEscapedInPagesAndData)
{
    std::string html;
    appendHtmlText(html, "<img src=x onerror='a()'> & \"q\"\t<b>");
    EXPECT_EQ(html, "&lt;img src=x onerror=&#39;a()&#39;&gt; &amp; &quot;q&quot; &lt;b&gt;");
    std::string js;
    appendJsString(js, "</script><script>alert(\"x\\y\")</script>");
    EXPECT_EQ(js, "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(\\\"x\\\\y\\\")\\u003c/script\\u003e\"");
    std::string greek;
    appendJsString(greek, codepage::fromUtf8("Θεοδωράκης"));
    EXPECT_EQ(greek, "\"Θεοδωράκης\"");
    EXPECT_TRUE(holdsGreek(codepage::fromUtf8("ΐ")));
    EXPECT_FALSE(holdsGreek("Beethoven"));
}
