#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace melodrion {

constexpr std::size_t RecordLength = 455;

enum class Field { Identity, Composer, Title, Orchestra, Soloists, Cover };
constexpr std::size_t FieldCount = 6;

struct FieldLayout {
    std::size_t offset;
    std::size_t width;
};

constexpr std::array<FieldLayout, FieldCount> kFieldLayout{{
    {0, 45}, {45, 45}, {90, 60}, {150, 75}, {225, 115}, {340, 115},
}};

constexpr std::size_t fieldWidth(Field f) { return kFieldLayout[static_cast<std::size_t>(f)].width; }

constexpr std::string_view DeletedMarker = "~~~";
constexpr std::string_view NewEntryIdentity = "No";

// One catalogue entry exactly as it lies on disk: six blank-filled Windows-1253 fields with no
// terminators. The bytes are kept as read, so what a search or a print sees is the full width.
class CatalogRecord {
public:
    CatalogRecord();

    // The field at its full stored width, trailing blanks (or zero bytes past the file's end) included.
    std::string_view field(Field f) const;
    // The field as shown: leading and trailing blanks removed; zero bytes count as empty.
    std::string shown(Field f) const;
    // Left-justified store: cut to the field width, blank-filled.
    void store(Field f, std::string_view text);
    // Stores a new entry ("No", the rest blank) or a deleted one ("~~~", the rest blank).
    void makeNew();
    void makeDeleted();

    const char* bytes() const { return m_bytes.data(); }
    char* bytes() { return m_bytes.data(); }

    bool operator==(const CatalogRecord&) const = default;

private:
    std::array<char, RecordLength> m_bytes;
};

// Leading and trailing blanks removed (blanks only; other characters stay).
std::string_view trimBlanks(std::string_view text);
// A stored field as shown (CatalogRecord::shown), as a view of the field's own bytes.
std::string_view shownText(std::string_view field);

} // namespace melodrion
