#pragma once

#include "platform/number_text.h"

#include <cstdint>
#include <string>

namespace melodrion {

// A counting caption: a head, the number text of a counter, "  of " and the number text of a
// count. A scan makes one per entry it examines, where the counter mostly grows by one, so the
// digits are counted up in the window's caption itself when it is still the text made last (its
// version unchanged); the text is made afresh when anything else changed. Each window keeps its
// own, with one head. Form::setCaption(CountingCaption&, ...) uses it.
class CountingCaption {
public:
    // Makes `text` the caption; returns whether it changed.
    bool make(std::string& text, std::uint64_t version, const std::string& head, std::int32_t counter,
              std::int32_t count)
    {
        if (m_version == version && m_count == count && m_counter >= 0 && m_head == head.size()) {
            if (counter == m_counter)
                return false;
            if (counter == m_counter + 1) {
                const std::size_t digits = head.size() + 1; // after the sign position
                std::size_t i = m_digitsEnd;
                while (i > digits && text[i - 1] == '9')
                    --i;
                if (i > digits) {
                    m_changedFrom = i - 1;
                    ++text[i - 1];
                    for (; i < m_digitsEnd; ++i)
                        text[i] = '0';
                    m_changedTo = m_digitsEnd;
                    m_counter = counter;
                    return true;
                }
            }
        }
        m_made.assign(head);
        appendNumberText(m_made, counter);
        const std::size_t digitsEnd = m_made.size();
        m_made.append("  of ");
        appendNumberText(m_made, count);
        m_counter = counter;
        m_count = count;
        m_head = head.size();
        m_digitsEnd = digitsEnd;
        if (m_made == text)
            return false;
        text.assign(m_made);
        m_changedFrom = 0;
        m_changedTo = text.size();
        return true;
    }
    // The bytes of the text that the last make() changed, [from, to): the rest is as it was.
    std::size_t changedFrom() const { return m_changedFrom; }
    std::size_t changedTo() const { return m_changedTo; }
    // The version the window gave the text made.
    void made(std::uint64_t version) { m_version = version; }

private:
    std::string m_made;
    std::uint64_t m_version = ~std::uint64_t{0};
    std::int32_t m_counter = -1, m_count = -1;
    std::size_t m_digitsEnd = 0, m_head = 0;
    std::size_t m_changedFrom = 0, m_changedTo = 0;
};

} // namespace melodrion
