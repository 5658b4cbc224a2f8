#include "printer.h"

#include <algorithm>
#include <cstring>

#include "number_text.h"

namespace melodrion {

// A line break inside a text (a soloists field holds them) ends the printed line there, as the
// printer does; zero bytes (a field read past the file's end) print as blanks.
void TextSurface::appendText(std::string_view text)
{
    // Most texts hold neither: each is looked for with memchr before any byte is looked at alone.
    const bool zeros = std::memchr(text.data(), '\0', text.size()) != nullptr;
    size_t from = 0;
    for (;;) {
        size_t br = from;
        for (;;) {
            const void* cr = br < text.size() ? std::memchr(text.data() + br, '\r', text.size() - br) : nullptr;
            br = cr ? static_cast<size_t>(static_cast<const char*>(cr) - text.data()) : std::string::npos;
            if (br == std::string::npos || (br + 1 < text.size() && text[br + 1] == '\n'))
                break;
            ++br;
        }
        size_t end = br == std::string::npos ? text.size() : br;
        const size_t at = m_line.size();
        m_line.append(text.substr(from, end - from));
        if (zeros)
            std::replace(m_line.begin() + static_cast<std::ptrdiff_t>(at), m_line.end(), '\0', ' ');
        if (br == std::string::npos)
            return;
        emitLine(m_line);
        m_line.clear();
        from = br + 2;
    }
}

void TextSurface::printText(std::string_view text)
{
    appendText(text);
    emitLine(m_line);
    m_line.clear();
    m_open = false;
}

void TextSurface::printItems(const std::vector<PrintItem>& items, bool keepLineOpen)
{
    for (const auto& item : items) {
        switch (item.kind) {
        case PrintItem::Kind::Text:
            appendText(item.text);
            break;
        case PrintItem::Kind::Number:
            m_line += numberText(item.number) + " ";
            break;
        case PrintItem::Kind::Tab: {
            std::size_t target = item.column > 1 ? static_cast<std::size_t>(item.column - 1) : 0;
            if (m_line.size() > target) {
                emitLine(m_line);
                m_line.clear();
            }
            m_line.append(target - m_line.size(), ' ');
            break;
        }
        }
        m_open = true;
    }
    if (!keepLineOpen) {
        emitLine(m_line);
        m_line.clear();
        m_open = false;
    }
}

} // namespace melodrion
