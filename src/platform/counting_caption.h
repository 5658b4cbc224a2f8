#pragma once

#include "number_text.h"

#include <cstdint>
#include <string>

namespace melodrion {

// The searching caption of a scan: a head, the number text of the counter, "  of " and the number
// text of the count. It is made once per entry examined, where the counter mostly grows by one, so
// its digits are counted up in the text kept from the last call; the text is made afresh when the
// count changes, the counter jumps or gains a digit. Each window keeps its own, with one head.
class CountingCaption {
public:
    const std::string& text(const std::string& head, std::int32_t counter, std::int32_t count)
    {
        bool counted = false;
        if (m_count == count && m_counter >= 0 && counter == m_counter + 1 && m_head == head.size()) {
            const std::size_t digits = head.size() + 1; // after the sign position
            std::size_t i = m_digitsEnd;
            while (i > digits && m_text[i - 1] == '9')
                m_text[--i] = '0';
            if (i > digits) {
                ++m_text[i - 1];
                counted = true;
            }
        }
        if (!counted) {
            m_text.assign(head);
            appendNumberText(m_text, counter);
            m_digitsEnd = m_text.size();
            m_text.append("  of ");
            appendNumberText(m_text, count);
            m_count = count;
            m_head = head.size();
        }
        m_counter = counter;
        return m_text;
    }

private:
    std::string m_text;
    std::int32_t m_counter = -1, m_count = -1;
    std::size_t m_digitsEnd = 0, m_head = 0;
};

} // namespace melodrion
