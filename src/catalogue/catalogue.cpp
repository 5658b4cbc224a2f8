/*
 * Hands one open record file from window to window, each known by an address that is only
 * compared, never dereferenced.
 */
#include "catalogue.h"

#include "framework/errors.h"

namespace melodrion {

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

RecordFile& Catalogue::open(const std::filesystem::path& recordFile, const void* holder)
{
    // Dropped first, so that if opening the new file throws, nobody holds one.
    m_file.reset();
    m_holder = nullptr;
    m_file = std::make_unique<RecordFile>(recordFile);
    m_holder = holder;
    return *m_file;
}

void Catalogue::close(const void* holder)
{
    if (!heldBy(holder))
        return;
    m_file.reset();
    m_holder = nullptr;
}

void Catalogue::lockForWindow(const std::filesystem::path& folder)
{
    // If take throws, m_lock stays empty and a later call tries again.
    if (!m_lock)
        m_lock = CatalogueLock::take(folder, CatalogueUse::Window);
}

RecordFile& Catalogue::file(const void* holder)
{
    if (!heldBy(holder))
        throw Failure(Condition::General, "the record file is not open");
    return *m_file;
}

} // namespace melodrion
