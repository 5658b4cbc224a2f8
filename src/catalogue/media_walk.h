#pragma once

#include "catalogue/cursor.h"
#include "catalogue/media_counter.h"
#include "storage/entries_ahead.h"
#include "storage/record_scanner.h"

#include <cstdint>
#include <string>

namespace melodrion {

// The walk of a media count through the catalogue the cursor stands in, entry after entry from the
// first to the cursor's count. Whether each entry makes the count grow is worked out ahead on other
// threads; an entry not reached by them is read here, where a failure stops the walk.
class MediaWalk {
public:
    MediaWalk(Cursor& cursor, const std::string& filter)
        : m_filter(filter), m_counter(filter), m_last(cursor.RecordCount), m_scanner(cursor.file()),
          m_ahead(cursor.file(), MediaGrowth(filter), m_last)
    {
    }

    std::int32_t last() const { return m_last; }
    const MediaCounter& counter() const { return m_counter; }
    // The 455 bytes of entry n, valid until the next call.
    const char* entry(std::int32_t n) { return m_scanner.entry(n); }

    // Takes entry n (the entries in order, from 1) into the count; returns whether the count grew.
    bool count(std::int32_t n)
    {
        bool grew = false;
        switch (m_ahead.at(n)) {
        case Ahead::Passes: grew = true; break;
        case Ahead::Fails: break;
        case Ahead::Unknown: {
            MediaGrowth g(m_filter);
            if (n > 1)
                g.prime(m_scanner.entry(n - 1));
            grew = g(m_scanner.entry(n));
            break;
        }
        }
        return m_counter.addKnown(grew);
    }

private:
    std::string m_filter;
    MediaCounter m_counter;
    const std::int32_t m_last;
    RecordScanner m_scanner;
    EntriesAhead<MediaGrowth> m_ahead;
};

} // namespace melodrion
