#pragma once

#include <string>
#include <string_view>

namespace melodrion::exchange {

// The words of a text as the site's search compares them: decomposed (NFD), the combining marks
// left out, in lower case, a final sigma as a sigma; a word is a run of letters and digits. The
// page's script folds what the user types the same way, so "μπετοβεν" meets "Μπετόβεν" and
// "dvorak" meets "Dvořák".

// Calls each(word) for every word of code-page text, in order, folded (UTF-8).
template <class Each>
void forEachFoldedWord(std::string_view cp1253, Each&& each);

// The folded form of one code-page byte (UTF-8, empty for a mark alone) and whether it is part of a word.
struct FoldedByte {
    std::string text;
    bool inWord = false;
};
const FoldedByte& foldedByte(unsigned char b);

// Folds UTF-8 text as a whole (what the page does with a search), for the tests and the index.
std::string foldUtf8(std::string_view utf8);

template <class Each>
void forEachFoldedWord(std::string_view cp1253, Each&& each)
{
    std::string word;
    for (const char c : cp1253) {
        const FoldedByte& f = foldedByte(static_cast<unsigned char>(c));
        if (f.inWord) {
            word += f.text;
        } else if (!word.empty()) {
            each(std::string_view(word));
            word.clear();
        }
    }
    if (!word.empty())
        each(std::string_view(word));
}

} // namespace melodrion::exchange
