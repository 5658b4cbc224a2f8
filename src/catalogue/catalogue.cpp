#include "catalogue.h"

#include "framework/errors.h"

namespace melodrion {

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

RecordFile& Catalogue::open(const std::filesystem::path& recordFile)
{
    close();
    m_file = std::make_unique<RecordFile>(recordFile);
    return *m_file;
}

void Catalogue::close() { m_file.reset(); }

RecordFile& Catalogue::file()
{
    if (!m_file)
        throw Failure(Condition::General, "the record file is not open");
    return *m_file;
}

} // namespace melodrion
