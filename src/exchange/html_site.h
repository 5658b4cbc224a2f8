#pragma once

#include "exchange.h"
#include "storage/record_file.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace melodrion::exchange {

struct SiteOptions {
    std::filesystem::path folder;       // the site's folder, replaced whole
    std::filesystem::path coversFolder; // the front and back covers ("KEY.jpg", "KEYB.jpg")
    std::filesystem::path iconsFolder;  // the media icons ("Cd.jpg" ...): the catalogue's folder
    std::string title = "Melodrion catalogue"; // UTF-8
};

struct SiteFacts {
    std::int64_t entries = 0; // shown on the site: deleted and new empty entries are left out
    std::int64_t media = 0;   // as Media Counting counts them
    std::int64_t composers = 0;
    std::int64_t covers = 0;
};

// Writes the catalogue as a static web site: pages that open from the disk or any web host, the
// entries and a word index in small pieces the pages load as scripts, thumbnails of the covers.
// The folder is written as a set (FolderSet): the old site stays until the new one is complete.
SiteFacts exportSite(const RecordFile& file, const SiteOptions& options, Progress* progress = nullptr);

// How many entries one piece of entries holds: entry n is in piece (n - 1) / EntriesPerPiece.
constexpr std::int32_t EntriesPerPiece = 512;
// About how large a piece of the word index grows before the next word begins a new one.
constexpr std::size_t IndexPieceBytes = 96 * 1024;
constexpr int ThumbnailWidth = 300;

} // namespace melodrion::exchange
