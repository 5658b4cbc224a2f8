#pragma once

#include "harness.h"

#include <string>
#include <vector>

namespace melodrion::testing {

// The printer's part of a run: its transcript lines (print, print-font, print-color, print-mode,
// print-y) cut into the sheets that come out of the printer. A page break or the end of a document
// closes a sheet; a page on which nothing was printed gives no sheet.
struct Printout {
    std::vector<std::vector<std::string>> sheets;
    int documents = 0; // print-end lines
};

inline Printout printout(const ScriptRun& run)
{
    Printout p;
    std::vector<std::string> sheet;
    bool drawn = false;
    auto close = [&] {
        if (drawn)
            p.sheets.push_back(sheet);
        sheet.clear();
        drawn = false;
    };
    for (const auto& l : run.lines) {
        if (l == "print-page") {
            close();
        } else if (l == "print-end") {
            close();
            ++p.documents;
        } else if (l.rfind("print", 0) == 0) {
            sheet.push_back(l);
            drawn = drawn || l.rfind("print \"", 0) == 0;
        }
    }
    close();
    return p;
}

// A transcript print line for a text in the code page's ASCII part.
inline std::string print(const std::string& text)
{
    std::string out = "print \"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A text cut or blank-filled to a width, as a field is stored.
inline std::string width(const std::string& text, size_t w)
{
    return text.size() >= w ? text.substr(0, w) : text + std::string(w - text.size(), ' ');
}

inline const std::string Dashes(250, '-');
inline const std::string Underscores(250, '_');

} // namespace melodrion::testing
