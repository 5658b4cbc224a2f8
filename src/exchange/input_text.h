#pragma once

#include "encoding.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// The whole of an input as UTF-8, mapped into memory, so that a reader can take its rows without
// copying them line by line. A regular file in UTF-8 is mapped as it is; standard input, a pipe,
// and a file in another encoding are first turned into UTF-8 in a file of their own (unnamed, so
// that nothing is left of it after any end of the program), which is then mapped. Either way the
// memory the program holds does not grow with the input: the readers let go of the pages they
// have read (release), which the system reads again from the file if they are wanted again.
class InputText {
public:
    struct Options {
        std::optional<Encoding> encoding; // nothing: UTF-8, or UTF-16 when it begins with its mark
        std::filesystem::path spoolFolder = "."; // where a copy is kept when one is needed
    };

    // "-" is standard input. Fails with a Failure naming the file and the reason.
    explicit InputText(const std::string& name, const Options& options);
    explicit InputText(const std::string& name) : InputText(name, Options{}) {}
    ~InputText();
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    // The text without a byte-order mark.
    std::string_view text() const { return {m_data, m_size}; }
    const std::string& name() const { return m_name; }
    Encoding encoding() const { return m_encoding; }
    // The text before `offset` is read: its pages may leave memory.
    void release(std::size_t offset) const;

private:
    void mapWhole(int fd, std::size_t size);
    int spool(int fd, const Options& options, std::string_view start);

    std::string m_name;
    Encoding m_encoding = Encoding::Utf8;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
    mutable std::size_t m_released = 0; // bytes of the mapping already let go of
};

} // namespace melodrion::exchange
