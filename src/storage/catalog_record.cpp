#include "catalog_record.h"

#include <algorithm>

namespace melodrion {

CatalogRecord::CatalogRecord() { m_bytes.fill(' '); }

std::string_view CatalogRecord::field(Field f) const
{
    const auto& l = kFieldLayout[static_cast<std::size_t>(f)];
    return {m_bytes.data() + l.offset, l.width};
}

std::string CatalogRecord::shown(Field f) const
{
    std::string_view v = field(f);
    // What lies past the file's end reads as zero bytes; they show as nothing.
    while (!v.empty() && v.back() == '\0')
        v.remove_suffix(1);
    return trimBlanks(v);
}

void CatalogRecord::store(Field f, std::string_view text)
{
    const auto& l = kFieldLayout[static_cast<std::size_t>(f)];
    std::size_t n = std::min(text.size(), l.width);
    std::copy_n(text.data(), n, m_bytes.data() + l.offset);
    std::fill_n(m_bytes.data() + l.offset + n, l.width - n, ' ');
}

void CatalogRecord::makeNew()
{
    m_bytes.fill(' ');
    store(Field::Identity, NewEntryIdentity);
}

void CatalogRecord::makeDeleted()
{
    m_bytes.fill(' ');
    store(Field::Identity, DeletedMarker);
}

std::string trimBlanks(std::string_view text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    std::size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

} // namespace melodrion
