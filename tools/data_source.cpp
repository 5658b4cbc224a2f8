/*
 * Turns the readable UTF-8 sources into code-page records and list items, and writes result files
 * whole. Both readers load all lines first, then check and convert them, throwing SourceError at
 * the first fault. The catalogue reader gathers a block of fields and turns it into an entry at a
 * blank line or the end of the input; the list reader takes each line by itself. Both pass their
 * texts through toStored, and both refuse a source that yields nothing.
 */
#include "data_source.h"

#include "framework/codepage.h"
#include "framework/text_files.h"

#include <array>
#include <fstream>
#include <sstream>

namespace melodrion::tools {

namespace {

std::vector<std::string> readLines(const std::filesystem::path& path)
{
    // Binary mode leaves line ends as they are, so the CR of a CR LF pair is removed by hand
    // below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path.string() + ": cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string where(const std::filesystem::path& path, int line)
{
    return path.string() + ":" + std::to_string(line) + ": ";
}

// The stored form of a source text; a text the code page cannot hold as written is refused,
// since the record file would silently show something else.
std::string toStored(const std::filesystem::path& path, int line, const std::string& utf8)
{
    std::string stored = codepage::fromUtf8(utf8);
    if (codepage::toUtf8(stored) != utf8)
        throw SourceError(where(path, line) + "\"" + utf8 +
                          "\" holds characters outside the Greek and Latin code page");
    return stored;
}

struct FieldName {
    const char* name;
    Field field;
};
// The position in this table, not the Field value, indexes the text and fieldLine arrays of a
// pending block.
constexpr std::array<FieldName, FieldCount> kFieldNames{{
    {"Identity", Field::Identity}, {"Composer", Field::Composer}, {"Title", Field::Title},
    {"Orchestra", Field::Orchestra}, {"Soloists", Field::Soloists}, {"Cover", Field::Cover},
}};

std::string trimmed(const std::string& text)
{
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<SourceEntry> readCatalogueSource(const std::filesystem::path& path)
{
    std::vector<SourceEntry> entries;
    const auto lines = readLines(path);

    // The block being gathered. A fieldLine of 0 means the field has not been given, which works
    // because lines count from 1. lastField is the field a continued line adds to, or -1 when
    // there is none.
    struct Pending {
        int line = 0;
        std::array<std::string, FieldCount> text;   // UTF-8 while the block is read
        std::array<int, FieldCount> fieldLine{};
        CoverShape cover = CoverShape::None;
        int lastField = -1;
    };
    Pending block;
    bool open = false;

    // Closes the block, if one is open, and appends its entry. With no open block it does nothing,
    // so several blank lines in a row add no empty entries.
    auto finish = [&] {
        if (!open)
            return;
        SourceEntry entry;
        entry.line = block.line;
        entry.cover = block.cover;
        for (std::size_t i = 0; i < FieldCount; ++i) {
            // A field that was never given has no line of its own, so the block's first line
            // stands in for it. The width is checked after conversion, on stored bytes: "abc"
            // continued by "de" takes 7, as the CR LF between them counts too.
            const std::string stored = toStored(path, block.fieldLine[i] ? block.fieldLine[i] : block.line,
                                                block.text[i]);
            const Field f = kFieldNames[i].field;
            if (stored.size() > fieldWidth(f))
                throw SourceError(where(path, block.fieldLine[i]) + kFieldNames[i].name + " is " +
                                  std::to_string(stored.size()) + " characters, wider than its " +
                                  std::to_string(fieldWidth(f)));
            entry.record.store(f, stored);
        }
        entries.push_back(entry);
        block = Pending{};
        open = false;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        // A comment line does not end the block around it. The mark must be in the first column;
        // after a blank or tab it is text of a continued line.
        if (!line.empty() && line[0] == '#')
            continue;
        if (trimmed(line).empty()) {
            finish();
            continue;
        }
        // This test must follow the blank-line test, or a line of spaces alone would count as a
        // continued line instead of ending the block.
        if (line[0] == ' ' || line[0] == '\t') {
            if (!open || block.lastField < 0)
                throw SourceError(where(path, lineNo) + "a continued line with no field above it");
            std::string& text = block.text[static_cast<std::size_t>(block.lastField)];
            text += "\r\n";
            text += trimmed(line);
            continue;
        }
        // Only the first colon separates, so "Title: Largo: finale" gives the value "Largo:
        // finale". The name is not trimmed and must match exactly.
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            throw SourceError(where(path, lineNo) + "expected \"Field: value\"");
        const std::string name = line.substr(0, colon);
        const std::string value = trimmed(line.substr(colon + 1));
        if (!open) {
            open = true;
            block.line = lineNo;
        }
        if (name == "Picture") {
            if (value == "tall")
                block.cover = CoverShape::Tall;
            else if (value == "square")
                block.cover = CoverShape::Square;
            else if (value == "wide")
                block.cover = CoverShape::Wide;
            else
                throw SourceError(where(path, lineNo) + "Picture is tall, square or wide");
            // Picture has no text to extend, so an indented line right after it is refused.
            block.lastField = -1;
            continue;
        }
        bool known = false;
        for (std::size_t f = 0; f < FieldCount; ++f) {
            if (name != kFieldNames[f].name)
                continue;
            // The line number is tested rather than the text, so a field given with an empty value
            // still counts as given.
            if (block.fieldLine[f])
                throw SourceError(where(path, lineNo) + name + " given twice in one entry");
            block.text[f] = value;
            block.fieldLine[f] = lineNo;
            block.lastField = static_cast<int>(f);
            known = true;
        }
        if (!known)
            throw SourceError(where(path, lineNo) + "unknown field \"" + name + "\"");
    }
    // The last block may have no blank line after it.
    finish();
    if (entries.empty())
        throw SourceError(path.string() + ": holds no entry");
    return entries;
}

std::vector<std::string> readListSource(const std::filesystem::path& path)
{
    std::vector<std::string> items;
    const auto lines = readLines(path);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        // The blank test comes first so that line[0] is read only when the line has characters.
        // Unlike catalogue values, an item keeps its outer spaces.
        if (trimmed(line).empty() || line[0] == '#')
            continue;
        std::string stored = toStored(path, lineNo, line);
        // The item is split with the CR LF it will have in the written list, so the check sees
        // what the program's reader will see.
        if (splitItems(stored + "\r\n").size() != 1)
            throw SourceError(where(path, lineNo) + "\"" + line +
                              "\" would load as several items: put it in double quotes");
        items.push_back(std::move(stored));
    }
    if (items.empty())
        throw SourceError(path.string() + ": holds no item (the program refuses an empty list)");
    return items;
}

std::string coverKey(const CatalogRecord& record)
{
    // At most one blank is dropped: "AB1234 " becomes "AB1234", while a shorter identity padded
    // with blanks, "AB12   ", keeps two of them.
    std::string key(record.field(Field::Identity).substr(0, 7));
    if (key.size() == 7 && key[6] == ' ')
        key.pop_back();
    return key;
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test flushes the buffer, so a write that fails only at that point, as
        // on a full disk, is still caught. The target has not been touched by then.
        out.close();
        if (!out)
            throw SourceError(partial.string() + ": cannot be written");
    }
    // The partial file is in the target's own directory, so the rename stays within one file
    // system and replaces an existing target in one step.
    std::filesystem::rename(partial, path);
}

} // namespace melodrion::tools
