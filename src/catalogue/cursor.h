#pragma once

#include "catalogue.h"
#include "catalogue/match.h"
#include "catalogue/matches_ahead.h"
#include "storage/catalog_record.h"
#include "storage/record_scanner.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace melodrion {

// Where a window stands in its catalogue: the entry it shows (CurrentNo), the entries it knows of
// (RecordCount), the entry last read or about to be written (RecordBuffer) and a running search's
// counter. The handlers of both windows move it; a window shows what it holds. The names are the
// ones the windows' own commands (ShowCR, SaveCR, ShowSRN) are described by.
class Cursor {
public:
    explicit Cursor(Catalogue& catalogue) : m_catalogue(&catalogue) {}

    Catalogue& catalogue() const { return *m_catalogue; }
    // The record file this cursor opened; a Failure when it holds none open.
    RecordFile& file() const { return m_catalogue->file(this); }
    bool holdsFile() const { return m_catalogue->heldBy(this); }
    void closeFile() { m_catalogue->close(this); }

    // Opens the record file and stands at its first entry; the count is the file's.
    void start(const std::filesystem::path& recordFile)
    {
        RecordFile& f = m_catalogue->open(recordFile, this);
        CurrentNo = 1;
        RecordCount = f.count();
    }
    // Reads entry CurrentNo into RecordBuffer, for the window to show.
    void read() { file().read(CurrentNo, RecordBuffer); }
    // Reads entry n into RecordBuffer without moving (PASTE OPUS: another entry's texts in the boxes).
    void readCopyOf(std::int32_t n) { file().read(n, RecordBuffer); }
    // Holds the 455 bytes of an entry a walk read as RecordBuffer, as if it had been read into it.
    void hold(const char* entry) { std::memcpy(RecordBuffer.bytes(), entry, RecordLength); }
    // Writes RecordBuffer as entry CurrentNo.
    void save() { file().write(CurrentNo, RecordBuffer); }
    // Holds `record` as RecordBuffer and writes it as entry CurrentNo.
    void save(const CatalogRecord& record)
    {
        RecordBuffer = record;
        save();
    }
    // The current entry overwritten whole by a deleted entry's marker.
    void deleteCurrent()
    {
        RecordBuffer.makeDeleted();
        save();
    }
    // Stands at entry n.
    void moveTo(std::int32_t n) { CurrentNo = n; }
    // A walk over a range of entries: stands just before its first, then moves on one entry at a
    // time (the window reads and shows each as it comes to it).
    void standBefore(std::int32_t first) { CurrentNo = first - 1; }
    void moveOn() { ++CurrentNo; }
    // The entry the cursor stands at, the entries it knows of, and the entry last read or about to
    // be written.
    std::int32_t number() const { return CurrentNo; }
    std::int32_t count() const { return RecordCount; }
    const CatalogRecord& entry() const { return RecordBuffer; }
    // Whether the cursor stands at the first or at the last entry it knows of.
    bool atFirst() const { return CurrentNo == 1; }
    bool atLast() const { return CurrentNo == RecordCount; }
    // A new blank entry after the last: the count grows only once it is on disk, and the cursor
    // then stands at it. A failed write leaves both as they were.
    void appendNew()
    {
        RecordBuffer.makeNew();
        file().write(RecordCount + 1, RecordBuffer);
        RecordCount += 1;
        CurrentNo = RecordCount;
    }

    std::int32_t CurrentNo = 1;
    std::int32_t RecordCount = 1;
    std::int32_t SearchCounter = 0;
    CatalogRecord RecordBuffer;
    // A search begins its count of the entries passed; the count so far.
    void beginSearch() { SearchCounter = 0; }
    std::int32_t searched() const { return SearchCounter; }
    // A re-sort done (1 by Identity, 2 by Composer), which the record window's notice tells of.
    void sortedBy(int state) { SortState = state; }
    int sortedBy() const { return SortState; }

    // TO PRINT's page: an entry chosen for it (the count on the page, from 1, is returned), whether
    // the page is full, and a new page begun (after a print, or when the page could not be begun).
    int chooseForPage() { return ++SelectedOnPage; }
    bool pageOfChosenFull() const { return SelectedOnPage == ChosenPerPage; }
    void beginPageOfChosen() { SelectedOnPage = 0; }
    int chosenOnPage() const { return SelectedOnPage; }
    static constexpr int ChosenPerPage = 8;

    // How the catalogue was last re-sorted in this session: 0 not yet, 1 by Identity, 2 by Composer.
    int SortState = 0;
    // The entries chosen with TO PRINT for the page not yet printed.
    int SelectedOnPage = 0;

private:
    Catalogue* m_catalogue;
};

// A walk over every entry of the catalogue, first to last, each read through the file's scanner: the
// cursor stands at each as it is read, and its RecordBuffer takes the last entry (as if each had been
// read into it). A read that fails ends the walk with its Failure, the buffer as it was.
class EntryWalk {
public:
    explicit EntryWalk(Cursor& cursor) : m_cursor(cursor), m_last(cursor.RecordCount), m_scanner(cursor.file())
    {
        m_cursor.standBefore(1);
    }

    // The 455 bytes of the next entry, valid until the next read, the cursor standing at it;
    // nullptr past the last.
    const char* next()
    {
        if (m_cursor.CurrentNo >= m_last)
            return nullptr;
        m_cursor.moveOn();
        const char* e = m_scanner.entry(m_cursor.CurrentNo);
        if (m_cursor.CurrentNo == m_last)
            std::memcpy(m_cursor.RecordBuffer.bytes(), e, RecordLength);
        return e;
    }
    // Where the walk stands, and the entries it walks.
    std::int32_t number() const { return m_cursor.CurrentNo; }
    std::int32_t last() const { return m_last; }
    // Entry n read again without moving the cursor, valid until the next read.
    const char* entryAt(std::int32_t n) { return m_scanner.entry(n); }

private:
    Cursor& m_cursor;
    const std::int32_t m_last;
    RecordScanner m_scanner;
};

// The walk of a search through the catalogue from the cursor's count: each entry passed is counted
// in the cursor's SearchCounter (the count never passing RecordCount), and `counted(position, read)`
// is called for the window to show it, `read` telling whether the walk reads the entry (the
// look-ahead has not ruled it out; always true for the position past the last entry). The entries that cannot match are worked out ahead on other threads. A
// read that fails ends the walk with its Failure, naming the reason: an entry that cannot be read
// is never taken for one that does not match.
class MatchWalk {
public:
    MatchWalk(Cursor& cursor, const std::vector<Probe>& probes)
        : m_cursor(cursor), m_probes(probes), m_count(cursor.RecordCount), m_scanner(cursor.file()),
          m_ahead(cursor.file(), probes, m_count)
    {
    }

    // The next match from entry `from` on, or 0 once the walk has passed the last entry (the
    // position past it is counted too).
    template <class Counted> std::int64_t next(std::int64_t from, Counted&& counted)
    {
        for (std::int64_t pos = from;; ++pos) {
            if (m_cursor.SearchCounter < m_count)
                ++m_cursor.SearchCounter;
            if (pos > m_count) {
                counted(pos, true);
                return 0;
            }
            const bool mayMatch = m_ahead.mayMatch(pos);
            counted(pos, mayMatch);
            if (mayMatch) {
                const bool match = entryMatches(m_scanner.entry(static_cast<std::int32_t>(pos)), m_probes);
                m_scanner.prefetch(static_cast<std::int32_t>(m_ahead.following(pos)));
                if (match)
                    return pos;
            }
        }
    }

    // The cursor stands at the match at `pos` and holds it in RecordBuffer, as the walk just saw it.
    void take(std::int64_t pos)
    {
        m_cursor.CurrentNo = static_cast<std::int32_t>(pos);
        std::memcpy(m_cursor.RecordBuffer.bytes(), m_scanner.entry(static_cast<std::int32_t>(pos)), RecordLength);
    }

    // Lets go of the entries held, before a command that may write the file.
    void forget() { m_scanner.forget(); }

    std::int64_t count() const { return m_count; }

private:
    Cursor& m_cursor;
    const std::vector<Probe>& m_probes;
    const std::int64_t m_count;
    RecordScanner m_scanner;
    MatchesAhead m_ahead;
};

} // namespace melodrion
