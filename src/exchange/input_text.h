#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// The whole of an input file, mapped into memory (or read, for standard input and pipes), so that
// a reader can take its rows without copying them line by line.
class InputText {
public:
    // "-" is standard input. Fails with a Failure naming the file and the reason.
    explicit InputText(const std::string& name);
    ~InputText();
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    std::string_view text() const { return {m_data, m_size}; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::string m_read; // what was read, when it could not be mapped
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_map = nullptr;
};

} // namespace melodrion::exchange
