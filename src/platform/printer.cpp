#include "printer.h"

#include "number_text.h"

namespace melodrion {

void TextSurface::printItems(const std::vector<PrintItem>& items, bool keepLineOpen)
{
    for (const auto& item : items) {
        switch (item.kind) {
        case PrintItem::Kind::Text:
            m_line += item.text;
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
