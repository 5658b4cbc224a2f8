/*
 * Builds the text pieces that the printed pages share: rules, the time stamp and the lines made
 * from a record, which is only read. Field text goes out untrimmed.
 */
#include "print_layout.h"

#include "platform/platform.h"

namespace melodrion {

const std::string& rule(char c)
{
    // Built once and kept for the whole run, so a caller may hold the c_str() of the result.
    static const std::string dashes(250, '-');
    static const std::string underscores(250, '_');
    return c == '_' ? underscores : dashes;
}

std::string printedAt(Platform& platform)
{
    const DateTime t = platform.now();
    char buf[64];
    // Day and month go unpadded, hour and minute take two digits: 5/3/2024, 09:07.
    std::snprintf(buf, sizeof buf, "%d%c%d%c%04d, %02d%c%02d", t.day, platform.dateSeparator(), t.month,
                  platform.dateSeparator(), t.year, t.hour, platform.timeSeparator(), t.minute);
    return buf;
}

std::string composerAndTitle(const CatalogRecord& r)
{
    std::string line(r.field(Field::Composer));
    line += "     ";
    line += r.field(Field::Title);
    return line;
}

void printIdentityLine(TextSurface& s, const CatalogRecord& r, int opusColumn, std::int64_t entry)
{
    s.printItems({PrintItem::Text(std::string(r.field(Field::Identity))), PrintItem::TabTo(opusColumn),
                  PrintItem::Text("Opus # = "), PrintItem::Number(entry)});
}

void printField(TextSurface& s, const CatalogRecord& r, Field f)
{
    s.printItems({PrintItem::Text(std::string(r.field(f)))});
}

} // namespace melodrion
