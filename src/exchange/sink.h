#pragma once

#include "framework/file_set.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace melodrion::exchange {

// Where exported text goes. Every write is checked; a failed one fails with a Failure that names
// the destination and the system's reason.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const char* bytes, std::size_t count) = 0;
    // Everything is written and in place; without it a file destination keeps its old content.
    virtual void finish() = 0;
};

// Standard output (or any open descriptor), written as it comes.
std::unique_ptr<Sink> descriptorSink(int fd, std::string name);
// A file, written beside itself and renamed over it by finish().
std::unique_ptr<Sink> fileSink(const std::filesystem::path& path);
// What an output named by the user is: a named pipe or a character device (a terminal, /dev/null)
// is opened and written straight through, never replaced; anything else is a fileSink.
std::unique_ptr<Sink> namedSink(const std::filesystem::path& path);

} // namespace melodrion::exchange
