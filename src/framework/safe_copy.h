#pragma once

#include "framework/file_set.h"

#include <filesystem>

namespace melodrion {

// Adds to a set the copy of source onto destination: the copy is prepared beside the destination
// and put in place with the rest of the set. A missing source fails with FileNotFound (PathNotFound
// when its folder is missing too), naming the source.
// `links` as FileSet::add's: a back-up or a restore passes StayInFolder.
void copyInto(FileSet& set, const std::filesystem::path& source, const std::filesystem::path& destination,
              FileSet::Links links = FileSet::Links::Follow);

// Copies source over destination as a set of one. A file copied onto itself is left as it is.
void copyFileSafely(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace melodrion
