#pragma once

#include "framework/folder_set.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace melodrion::exchange {

// What the pages show that the export gathered on its way through the catalogue.
struct SiteSummary {
    std::string title; // UTF-8
    std::int64_t entries = 0, media = 0, composers = 0;
    struct Composer {
        std::string name; // code page
        std::int64_t id = 0, entries = 0;
    };
    std::vector<Composer> topComposers; // most entries first
    struct Kind {
        std::string name; // code page
        std::int64_t id = 0, media = 0, entries = 0;
    };
    std::vector<Kind> kinds;
    struct Letter {
        std::string label; // UTF-8
        std::vector<std::int64_t> pieces;
        std::int64_t composers = 0;
    };
    std::vector<Letter> letters;
    std::vector<std::string> indexFirstWords; // UTF-8, the first word of each piece of the word index
    std::vector<std::string> indexPieces;     // and each piece's name (data/w/NAME.js)
    std::vector<std::pair<std::string, std::string>> icons; // the media icons copied: file, kind of medium
    std::int32_t lastOpus = 0;
};

// Writes the pages, the style sheet, the script and data/site.js.
void writeSitePages(FolderSet& site, const SiteSummary& summary);

} // namespace melodrion::exchange
