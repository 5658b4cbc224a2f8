#include "html_site.h"

#include "html_covers.h"
#include "html_fold.h"
#include "html_site_pages.h"
#include "html_sort.h"
#include "html_text.h"
#include "ordered_work.h"
#include "parts_walk.h"

#include "framework/codepage.h"
#include "framework/folder_set.h"
#include "catalogue/cover_key.h"
#include "catalogue/media_counter.h"
#include "storage/record_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

namespace melodrion::exchange {

namespace fs = std::filesystem;

namespace {

// The workers that make the entries' texts, beside the walks of the words and the composers.
constexpr unsigned EntryWorkers = 4;

std::string_view fieldOf(const char* e, Field f)
{
    const FieldLayout& l = kFieldLayout[static_cast<std::size_t>(f)];
    return shownText(std::string_view(e + l.offset, l.width));
}

// Whether an entry is one the site shows: not deleted, not a new entry never filled in.
bool shown(const char* e)
{
    const std::string_view identity = fieldOf(e, Field::Identity);
    if (identity == DeletedMarker)
        return false;
    for (std::size_t i = fieldWidth(Field::Identity); i < RecordLength; ++i)
        if (e[i] != ' ' && e[i] != '\0')
            return true;
    return !identity.empty() && identity != NewEntryIdentity;
}

// A text for a sort record: its zero bytes (the records' separator) as blanks.
void appendRaw(std::string& out, std::string_view text)
{
    for (const char c : text)
        out += c == '\0' ? ' ' : c;
}

void appendWeights(std::string& out, std::string_view text)
{
    static const std::array<char, 256> weights = [] {
        std::array<char, 256> w{};
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const std::string key = codepage::sortKey(std::string_view(&c, 1));
            w[static_cast<std::size_t>(b)] = key[0] == '\0' ? '\x01' : key[0]; // a zero byte would end the part
        }
        return w;
    }();
    for (const char c : text)
        out += weights[static_cast<unsigned char>(c)];
}

// Splits a record at its first n zero bytes.
std::vector<std::string_view> partsOf(std::string_view record, std::size_t n)
{
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t z = record.find('\0');
        parts.push_back(record.substr(0, z));
        record.remove_prefix(z == std::string_view::npos ? record.size() : z + 1);
    }
    parts.push_back(record);
    return parts;
}

std::string hexName(std::string_view key)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : key) {
        out += Hex[static_cast<unsigned char>(c) >> 4];
        out += Hex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

std::string readWhole(const fs::path& path)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n <= 0)
            break;
        out.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool isFile(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The letter a composer is listed under in the A-Z index: the first letter of the folded name in
// capitals, "#" for a name that begins otherwise.
std::string initialOf(std::string_view name)
{
    std::string first;
    forEachFoldedWord(name, [&](std::string_view w) {
        if (first.empty())
            first = std::string(w);
    });
    if (first.empty())
        return "#";
    utf8proc_int32_t cp = 0;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(first.data()), static_cast<utf8proc_ssize_t>(first.size()),
                     &cp);
    if (cp < 0 || !(utf8proc_category(cp) >= UTF8PROC_CATEGORY_LU && utf8proc_category(cp) <= UTF8PROC_CATEGORY_LO))
        return "#";
    utf8proc_uint8_t bytes[4];
    const auto n = utf8proc_encode_char(utf8proc_toupper(cp), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// The covers of one medium, found by its cover key: a thumbnail, the full picture and the back
// cover copied once, however many entries share them.
class Covers {
public:
    Covers(FolderSet& site, const SiteOptions& options) : m_site(site), m_options(options)
    {
        // The folder's names, read once: most media of a large catalogue have no cover, and a
        // look-up in memory costs less than asking the system for each.
        std::error_code ec;
        if (options.coversFolder.empty())
            return;
        for (fs::directory_iterator it(options.coversFolder, ec), end; !ec && it != end; it.increment(ec)) {
            m_present.insert(it->path().filename().string());
            if (m_present.size() > MaxListed) {
                m_listed = false;
                m_present.clear();
                return;
            }
        }
        // A folder that is not there holds no cover: nothing to ask the system for each medium.
        m_listed = !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    }

    // The name the site knows the medium's front cover by ("" for none) and whether it has a back.
    std::pair<std::string, bool> of(std::string_view identityField)
    {
        if (m_listed && m_present.empty()) // a folder without files: no medium has a cover
            return {std::string(), false};
        const std::string key = coverKey(identityField);
        if (key == m_lastKey)
            return {m_lastName, m_lastBack};
        m_lastKey = key;
        m_lastName.clear();
        m_lastBack = false;
        if (m_options.coversFolder.empty() || !coverKeyInsideFolder(key) || trimBlanks(key).empty())
            return {m_lastName, m_lastBack};
        const std::string hostKey = codepage::toUtf8(key);
        if (!present(hostKey + ".jpg"))
            return {m_lastName, m_lastBack};
        const std::string name = hexName(key);
        auto done = m_done.find(name);
        if (done == m_done.end()) {
            const fs::path front = m_options.coversFolder / (hostKey + ".jpg");
            const fs::path back = m_options.coversFolder / (hostKey + "B.jpg");
            bool made = false, hasBack = false;
            if (isFile(front)) {
                // A damaged picture is left out, as the desktop shows none for it.
                if (const auto thumbnail = jpegThumbnail(front.string(), ThumbnailWidth)) {
                    m_site.put("covers/t/" + name + ".jpg", *thumbnail);
                    m_site.put("covers/" + name + ".jpg", readWhole(front));
                    if (present(hostKey + "B.jpg") && isFile(back)) {
                        m_site.put("covers/" + name + "B.jpg", readWhole(back));
                        hasBack = true;
                    }
                    made = true;
                    ++m_count;
                }
            }
            done = m_done.emplace(name, made ? (hasBack ? 2 : 1) : 0).first;
        }
        if (done->second > 0) {
            m_lastName = name;
            m_lastBack = done->second == 2;
        }
        return {m_lastName, m_lastBack};
    }
    std::int64_t count() const { return m_count; }

private:
    static constexpr std::size_t MaxListed = 500000;
    bool present(const std::string& fileName) const
    {
        return m_listed ? m_present.count(fileName) > 0 : isFile(m_options.coversFolder / fileName);
    }
    FolderSet& m_site;
    const SiteOptions& m_options;
    std::unordered_set<std::string> m_present;
    bool m_listed = false;
    std::unordered_map<std::string, int> m_done; // the covers looked at: 0 none, 1 front, 2 front and back
    std::string m_lastKey = std::string(1, '\x01'), m_lastName;
    bool m_lastBack = false;
    std::int64_t m_count = 0;
};

// The entries of a run of pieces of entries, made on a worker: each shown entry's text up to its
// icon and cover, which the walk in Opus order adds (the covers are looked up and copied once),
// and the identity of every entry, so that that walk reads none itself.
struct EntryTexts {
    std::int32_t first = 0, last = 0;
    std::string text;       // the shown entries' texts, one after the other
    std::string identities; // every entry's stored identity
    struct Item {
        std::uint32_t end;    // where the entry's text ends in `text` (shown entries)
        const char* iconFile; // its medium's icon, or none
        bool shown;
    };
    std::vector<Item> items; // one an entry, first to last
};

void makeEntryTexts(RecordScanner& scanner, EntryTexts& out)
{
    const std::size_t width = fieldWidth(Field::Identity);
    const auto entries = static_cast<std::size_t>(out.last - out.first + 1);
    out.text.reserve(entries * 320);
    out.identities.reserve(entries * width);
    out.items.reserve(entries);
    for (std::int32_t n = out.first; n <= out.last; ++n) {
        const char* e = scanner.entry(n);
        EntryTexts::Item item{0, nullptr, shown(e)};
        const std::string_view storedIdentity(e, width);
        out.identities += storedIdentity;
        if (item.shown) {
            out.text += '[';
            appendDecimal(out.text, n);
            for (std::size_t f = 0; f < FieldCount; ++f) {
                out.text += ',';
                appendJsString(out.text, fieldOf(e, static_cast<Field>(f)));
            }
            out.text += ',';
            item.end = static_cast<std::uint32_t>(out.text.size());
            item.iconFile = mediaIconFile(storedIdentity);
        }
        out.items.push_back(item);
    }
}

// The pieces of entries, written in Opus order as the walk comes to them.
class EntryPieces {
public:
    using Put = std::function<void(std::string name, std::string text)>;
    explicit EntryPieces(Put put) : m_put(std::move(put)) {}
    // The entry's text (made by makeEntryTexts) with its icon and cover.
    void add(std::int32_t n, std::string_view made, int icon, const std::pair<std::string, bool>& cover)
    {
        const std::int32_t piece = (n - 1) / EntriesPerPiece;
        if (piece != m_piece) {
            close();
            m_piece = piece;
            m_text = "MELODRION.put(\"e/" + std::to_string(piece) + "\",[\n";
            m_first = true;
        }
        if (!m_first)
            m_text += ",\n";
        m_first = false;
        m_text += made;
        appendDecimal(m_text, icon);
        m_text += ",\"";
        m_text += cover.first;
        m_text += cover.second ? "\",1]" : "\",0]";
    }
    void close()
    {
        if (m_piece < 0)
            return;
        m_text += "]);\n";
        m_put("data/e/" + std::to_string(m_piece) + ".js", std::move(m_text));
        m_text.clear();
        m_piece = -1;
    }

private:
    Put m_put;
    std::int32_t m_piece = -1;
    std::string m_text;
    bool m_first = true;
};

// The word index: every folded word with the Opus Numbers of the entries that hold it, in word
// order, cut into pieces of about IndexPieceBytes at word boundaries. The numbers are the
// differences from the one before, in base 36.
void writeWordIndex(FolderSet& site, const std::vector<WordSort*>& words, std::size_t range, SiteSummary& summary)
{
    const std::string shard = std::to_string(range);
    // A word in a great many entries (a word of every entry's cover notes) has numbers of
    // megabytes: once they pass StreamAfter they go straight into a piece of the word's own,
    // so that memory holds no whole list.
    constexpr std::size_t StreamAfter = 256 * 1024;
    std::string piece, word, postings;
    std::unique_ptr<FolderSet::File> streaming; // the piece of the word being streamed
    auto pieceName = [&] { return shard + "-" + std::to_string(summary.indexFirstWords.size() - 1); };
    auto endPiece = [&] {
        if (piece.empty())
            return;
        piece += "]);\n";
        site.put("data/w/" + pieceName() + ".js", piece);
        piece.clear();
    };
    auto beginPiece = [&] {
        summary.indexFirstWords.push_back(word);
        summary.indexPieces.push_back(pieceName());
        piece = "MELODRION.put(\"w/" + pieceName() + "\",[\n";
    };
    auto entryHead = [&] {
        std::string head = "[";
        appendJsUtf8(head, word);
        return head + ",\"";
    };
    std::int32_t last = 0;
    auto flushWord = [&] {
        if (word.empty())
            return;
        if (streaming) {
            streaming->write(postings);
            streaming->write("\"]]);\n");
            streaming->close();
            streaming.reset();
            postings.clear();
            return;
        }
        if (piece.empty())
            beginPiece();
        else
            piece += ",\n";
        piece += entryHead();
        piece += postings;
        piece += "\"]";
        if (piece.size() >= IndexPieceBytes)
            endPiece();
    };
    WordSort::drainRange(words, range, [&](std::string_view w, std::string_view numbers) {
        if (w != word) {
            flushWord();
            word.assign(w);
            postings.clear();
            last = 0;
        }
        for (std::size_t at = 0; at + 4 <= numbers.size(); at += 4) {
            const std::int32_t opus = static_cast<std::int32_t>(readBigEndian(numbers.data() + at));
            if (opus == last)
                continue; // the word twice in one entry
            if (last != 0)
                postings += ',';
            char digits[16];
            int k = 0;
            std::uint32_t d = static_cast<std::uint32_t>(opus - last);
            do {
                const std::uint32_t v = d % 36;
                digits[k++] = static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
                d /= 36;
            } while (d > 0);
            while (k > 0)
                postings += digits[--k];
            last = opus;
            if (postings.size() >= StreamAfter) {
                if (!streaming) {
                    endPiece(); // the words before it keep their piece
                    beginPiece();
                    streaming = site.open("data/w/" + pieceName() + ".js");
                    streaming->write(piece);
                    streaming->write(entryHead());
                    piece.clear();
                }
                streaming->write(postings);
                postings.clear();
            }
        }
    });
    flushWord();
    endPiece();
}

// The composers: one piece each with the works grouped by title, the A-Z lists, the most entries.
void writeComposers(FolderSet& site, const std::vector<ExternalSort*>& composers, SiteSummary& summary)
{
    std::unique_ptr<FolderSet::File> file;
    std::string name, title, text;
    std::int64_t id = -1, count = 0;
    bool firstOpus = true;
    std::string letterText, letter;
    std::int64_t letterPiece = -1;
    auto flushLetter = [&] {
        if (letterPiece < 0)
            return;
        letterText += "]);\n";
        site.put("data/a/" + std::to_string(letterPiece) + ".js", letterText);
        letterText.clear();
    };
    auto endComposer = [&] {
        if (id < 0)
            return;
        text += "]]]});\n";
        file->write(text);
        file->close();
        text.clear();
        summary.topComposers.push_back({name, id, count});
        std::sort(summary.topComposers.begin(), summary.topComposers.end(),
                  [](const auto& a, const auto& b) { return a.entries > b.entries; });
        if (summary.topComposers.size() > 10)
            summary.topComposers.pop_back();
        // The A-Z list of the composer's letter.
        const std::string l = initialOf(name);
        if (l != letter || letterText.size() > 64 * 1024) {
            flushLetter();
            letterPiece = letterPiece + 1;
            letterText = "MELODRION.put(\"a/" + std::to_string(letterPiece) + "\",[\n";
            if (summary.letters.empty() || summary.letters.back().label != l) {
                auto it = std::find_if(summary.letters.begin(), summary.letters.end(),
                                       [&](const auto& x) { return x.label == l; });
                if (it == summary.letters.end()) {
                    summary.letters.push_back({l, {}, 0});
                    it = summary.letters.end() - 1;
                }
                it->pieces.push_back(letterPiece);
                it->composers++;
            } else {
                summary.letters.back().pieces.push_back(letterPiece);
                summary.letters.back().composers++;
            }
            letter = l;
        } else {
            letterText += ",\n";
            auto it = std::find_if(summary.letters.begin(), summary.letters.end(),
                                   [&](const auto& x) { return x.label == l; });
            it->composers++;
        }
        letterText += '[';
        appendJsString(letterText, name);
        letterText += ',';
        appendDecimal(letterText, id);
        letterText += ',';
        appendDecimal(letterText, count);
        letterText += ']';
    };
    ExternalSort::drainTogether(composers, [&](std::string_view r) {
        const auto p = partsOf(r.substr(0, r.size() - 4), 4);
        const std::int32_t opus = static_cast<std::int32_t>(readBigEndian(r.data() + r.size() - 4));
        if (id < 0 || p[1] != name) {
            endComposer();
            ++id;
            name.assign(p[1]);
            count = 0;
            file = site.open("data/c/" + std::to_string(id) + ".js");
            text = "MELODRION.put(\"c/" + std::to_string(id) + "\",{\"name\":";
            appendJsString(text, name);
            text += ",\"works\":[[";
            appendJsString(text, p[3]);
            text += ",[";
            title.assign(p[3]);
            firstOpus = true;
        } else if (p[3] != title) {
            text += "]],[";
            appendJsString(text, p[3]);
            text += ",[";
            title.assign(p[3]);
            firstOpus = true;
        }
        if (!firstOpus)
            text += ',';
        firstOpus = false;
        appendDecimal(text, opus);
        ++count;
        if (text.size() > 64 * 1024) {
            file->write(text);
            text.clear();
        }
    });
    endComposer();
    flushLetter();
    summary.composers = id + 1;
}

// The media by kind (the identity's first word), each kind's media in Opus order.
// The media by kind (the identity's first word), each kind's media in Opus order: a piece that
// names the kind and counts its media, and the media in pieces of MediaPerPiece.
void writeKinds(FolderSet& site, ExternalSort& media, SiteSummary& summary)
{
    constexpr std::int64_t MediaPerPiece = 1000;
    std::string kind, text;
    std::int64_t id = -1, inKind = 0;
    auto endPiece = [&] {
        if (id < 0 || text.empty())
            return;
        text += "]);\n";
        site.put("data/m/" + std::to_string(id) + "-" + std::to_string((inKind - 1) / MediaPerPiece) + ".js", text);
        text.clear();
    };
    auto endKind = [&] {
        if (id < 0)
            return;
        endPiece();
        std::string head = "MELODRION.put(\"m/" + std::to_string(id) + "\",{\"name\":";
        appendJsString(head, kind);
        head += ",\"media\":";
        appendDecimal(head, inKind);
        head += ",\"perPiece\":";
        appendDecimal(head, MediaPerPiece);
        head += "});\n";
        site.put("data/m/" + std::to_string(id) + ".js", head);
    };
    media.drain([&](std::string_view r) {
        const auto p = partsOf(r, 2);
        const std::string_view rest = p[2];
        const std::int32_t first = static_cast<std::int32_t>(readBigEndian(rest.data()));
        const std::int32_t last = static_cast<std::int32_t>(readBigEndian(rest.data() + 4));
        const std::int32_t count = static_cast<std::int32_t>(readBigEndian(rest.data() + 8));
        const std::string_view identity = rest.substr(12);
        if (id < 0 || p[1] != kind) {
            endKind();
            ++id;
            inKind = 0;
            kind.assign(p[1]);
            summary.kinds.push_back({kind, id, 0, 0});
        }
        if (inKind % MediaPerPiece == 0) {
            if (inKind > 0)
                endPiece();
            text = "MELODRION.put(\"m/" + std::to_string(id) + "-" + std::to_string(inKind / MediaPerPiece) + "\",[\n";
        } else {
            text += ",\n";
        }
        ++inKind;
        summary.kinds.back().media++;
        summary.kinds.back().entries += count;
        text += '[';
        appendJsString(text, identity);
        text += ',';
        appendDecimal(text, first);
        text += ',';
        appendDecimal(text, last);
        text += ',';
        appendDecimal(text, count);
        text += ']';
    });
    endKind();
}

// Where the word index's ranges begin (all but the first): words of a sample of the catalogue,
// runs of entries from all over it, weighed by what they cost the merge (a record for each word
// a batch holds, and the writing of each of its entries' numbers), cut in `ranges` of about the
// same weight. Fewer bounds when one word weighs more than a range.
std::vector<std::string> wordRangeBounds(const RecordFile& file, std::int32_t count, int ranges)
{
    constexpr std::int32_t Runs = 64, RunEntries = 256;
    constexpr std::int64_t PerWord = 24; // a word's record against one of its numbers
    std::map<std::string, std::int64_t> seen;
    RecordScanner scanner(file);
    const std::int32_t runs = count / RunEntries < Runs ? std::max(1, count / RunEntries) : Runs;
    for (std::int32_t r = 0; r < runs && count > 0; ++r) {
        const std::int32_t first = 1 + static_cast<std::int32_t>(static_cast<std::int64_t>(count) * r / runs);
        const std::int32_t last = std::min(count, first + RunEntries - 1);
        for (std::int32_t n = first; n <= last; ++n) {
            const char* e = scanner.entry(n);
            if (!shown(e))
                continue;
            for (std::size_t f = 0; f < FieldCount; ++f)
                forEachFoldedWord(fieldOf(e, static_cast<Field>(f)), [&](std::string_view w) {
                    auto [it, added] = seen.try_emplace(std::string(w), PerWord);
                    ++it->second;
                });
        }
    }
    std::int64_t total = 0;
    for (const auto& [w, weight] : seen)
        total += weight;
    std::vector<std::string> bounds;
    std::int64_t sum = 0;
    for (const auto& [w, weight] : seen) {
        // w begins the next range once the words before it hold its share.
        if (static_cast<int>(bounds.size()) + 1 < ranges &&
            sum >= total * static_cast<std::int64_t>(bounds.size() + 1) / ranges)
            bounds.push_back(w);
        sum += weight;
    }
    return bounds;
}

} // namespace

SiteFacts exportSite(const RecordFile& file, const SiteOptions& options, Progress* progress)
{
    FolderSet site(options.folder);
    for (const char* folder : {"data", "data/e", "data/w", "data/c", "data/a", "data/m", "covers", "covers/t", "icons",
                               "work"})
        site.makeFolder(folder);
    const std::int32_t count = RecordFile::countFor(file.length(), false);
    if (progress)
        progress->total = count;

    // Three walks of the catalogue at once, each on a thread of its own with its own scanner (the
    // file is read from the system's cache three times, which costs less than the work): the
    // entries with their covers and media, the word index, the composers. Each has its own part
    // of the summary; a failure in any of them fails the export.
    SiteSummary summary, composersPart;
    summary.title = options.title;
    std::int64_t coverCount = 0;

    auto entriesAndMedia = [&] {
        Covers covers(site, options);
        // The pieces are written on threads of their own: making a file costs about as much as
        // making its text.
        struct PieceFile {
            std::string name, text;
        };
        struct Written {};
        OrderedWork<PieceFile, Written> writer(
            2, 8, [&](PieceFile& piece, Written&) { site.put(piece.name, piece.text); }, [](Written&) {});
        EntryPieces entries([&](std::string name, std::string text) {
            writer.submit({std::move(name), std::move(text)});
        });
        std::map<std::string, int> icons;
        const char* lastIconFile = nullptr; // the icon of the entry before, and its number
        int lastIcon = -1;
        // The entries' texts are made on a few workers, a run of pieces a job; the icons and covers
        // are taken here in Opus order.
        const unsigned workers = EntryWorkers;
        ScannerPool scanners(file, workers);
        auto make = [&](EntryTexts& job, EntryTexts& out) {
            const ScannerPool::Lease lease = scanners.lease();
            RecordScanner& scanner = *lease;
            out.first = job.first;
            out.last = job.last;
            makeEntryTexts(scanner, out);
        };
        auto take = [&](EntryTexts& made) {
            const std::size_t width = fieldWidth(Field::Identity);
            std::size_t begin = 0;
            for (std::int32_t n = made.first; n <= made.last; ++n) {
                const auto k = static_cast<std::size_t>(n - made.first);
                const EntryTexts::Item& item = made.items[k];
                const std::string_view storedIdentity(made.identities.data() + k * width, width);
                if (!item.shown)
                    continue;
                const std::string_view text(made.text.data() + begin, item.end - begin);
                begin = item.end;
                ++summary.entries;
                summary.lastOpus = n;
                int icon = -1;
                if (const char* iconFile = item.iconFile; iconFile && iconFile == lastIconFile) {
                    icon = lastIcon;
                } else if (iconFile) {
                    auto it = icons.find(iconFile);
                    if (it == icons.end()) {
                        const std::string picture = readWhole(options.iconsFolder / iconFile);
                        int index = -1;
                        if (!picture.empty()) {
                            site.put(std::string("icons/") + iconFile, picture);
                            index = static_cast<int>(summary.icons.size());
                            summary.icons.emplace_back(iconFile, mediaIconName(storedIdentity));
                        }
                        it = icons.emplace(iconFile, index).first;
                    }
                    icon = it->second;
                    lastIconFile = iconFile;
                    lastIcon = icon;
                }
                entries.add(n, text, icon, covers.of(storedIdentity));
            }
            if (progress)
                progress->done.store(made.last, std::memory_order_relaxed);
        };
        {
            OrderedWork<EntryTexts, EntryTexts> work(workers, workers * 2, make, take);
            constexpr std::int32_t PerJob = EntriesPerPiece * 2;
            for (std::int32_t first = 1; first <= count; first += PerJob) {
                EntryTexts job;
                job.first = first;
                job.last = count - first < PerJob ? count : first + PerJob - 1;
                work.submit(std::move(job));
            }
            work.finish();
        }
        entries.close();
        writer.finish();
        coverCount = covers.count();
    };

    // The media, as Media Counting delimits them, by kind: a walk of its own (little work an
    // entry, but a sort and its pieces after it).
    auto mediaKinds = [&] {
        RecordScanner scanner(file);
        ExternalSort media(site, "work/media", 4u << 20);
        MediaCounter counter;
        std::string record, tail;
        // The medium being walked: where it began and how many entries it holds.
        std::string mediumIdentity;
        std::int32_t mediumFirst = 0, mediumLast = 0, mediumCount = 0;
        bool mediumShown = false;
        auto endMedium = [&] {
            if (mediumFirst == 0 || !mediumShown)
                return;
            record.clear();
            const std::string_view id = mediumIdentity;
            const std::string_view kind = id.substr(0, id.find(' '));
            appendWeights(record, kind);
            record += '\0';
            appendRaw(record, kind);
            record += '\0';
            tail.clear();
            appendBigEndian(tail, static_cast<std::uint32_t>(mediumFirst));
            appendBigEndian(tail, static_cast<std::uint32_t>(mediumLast));
            appendBigEndian(tail, static_cast<std::uint32_t>(mediumCount));
            appendRaw(tail, id);
            media.add(record, tail);
        };
        std::int64_t lastMedia = 0;
        for (std::int32_t n = 1; n <= count; ++n) {
            const char* e = scanner.entry(n);
            counter.add(e);
            if (n == 1 || counter.running() != lastMedia) {
                endMedium();
                lastMedia = counter.running();
                mediumIdentity.assign(fieldOf(e, Field::Identity));
                mediumFirst = n;
                mediumCount = 0;
                mediumShown = false;
            }
            if (!shown(e))
                continue;
            ++mediumCount;
            mediumLast = n;
            mediumShown = true;
        }
        endMedium();
        summary.media = counter.total();
        writeKinds(site, media, summary);
    };

    // The words, the most work: gathered from WordParts parts of the catalogue at once, each
    // part's words sorted in ranges of words (the same for every part, in word order), then each
    // range merged and written on a thread of its own; the ranges' pieces follow one another in
    // word order. The ranges are cut where a sample of the catalogue's words says they hold
    // about as much work each: a catalogue's words are far from even over their first letters.
    constexpr int WordParts = 6, WordRanges = 8, ComposerParts = 2;
    const std::vector<std::string> bounds = wordRangeBounds(file, count, WordRanges);
    std::vector<std::unique_ptr<WordSort>> wordSorts;
    for (int k = 0; k < WordParts; ++k)
        wordSorts.push_back(std::make_unique<WordSort>(site, "work/words" + std::to_string(k), bounds,
                                                       (32u << 20) / WordParts));
    auto wordsOfPart = [&](int k) {
        RecordScanner scanner(file);
        WordSort& sort = *wordSorts[static_cast<std::size_t>(k)];
        const std::int64_t first = 1 + static_cast<std::int64_t>(count) * k / WordParts;
        const std::int64_t last = static_cast<std::int64_t>(count) * (k + 1) / WordParts;
        for (std::int32_t n = static_cast<std::int32_t>(first); n <= last; ++n) {
            const char* e = scanner.entry(n);
            if (!shown(e))
                continue;
            for (std::size_t f = 0; f < FieldCount; ++f)
                forEachFoldedWord(fieldOf(e, static_cast<Field>(f)),
                                  [&](std::string_view w) { sort.add(w, static_cast<std::uint32_t>(n)); });
        }
        sort.finish();
    };
    // Runs work(0) here and work(1..n-1) on threads; the first failure is rethrown after all ended.
    auto together = [](int n, const std::function<void(int)>& work) {
        std::vector<std::future<void>> others;
        for (int k = 1; k < n; ++k)
            others.push_back(std::async(std::launch::async, work, k));
        std::exception_ptr failure;
        try {
            work(0);
        } catch (...) {
            failure = std::current_exception();
        }
        for (auto& o : others) {
            try {
                o.get();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    };
    std::vector<SiteSummary> shardParts(bounds.size() + 1);
    auto wordIndex = [&] {
        together(WordParts, wordsOfPart);
        std::vector<WordSort*> sorts;
        for (auto& sort : wordSorts)
            sorts.push_back(sort.get());
        together(static_cast<int>(shardParts.size()), [&](int j) {
            writeWordIndex(site, sorts, static_cast<std::size_t>(j), shardParts[static_cast<std::size_t>(j)]);
        });
    };

    auto composerPages = [&] {
        // Gathered from ComposerParts parts at once (the first here), then merged together.
        std::vector<std::unique_ptr<ExternalSort>> sorts;
        for (int k = 0; k < ComposerParts; ++k)
            sorts.push_back(std::make_unique<ExternalSort>(site, "work/composers" + std::to_string(k),
                                                           (8u << 20) / ComposerParts));
        together(ComposerParts, [&](int k) {
            RecordScanner scanner(file);
            ExternalSort& composers = *sorts[static_cast<std::size_t>(k)];
            std::string record, tail;
            const std::int64_t first = 1 + static_cast<std::int64_t>(count) * k / ComposerParts;
            const std::int64_t last = static_cast<std::int64_t>(count) * (k + 1) / ComposerParts;
            for (std::int32_t n = static_cast<std::int32_t>(first); n <= last; ++n) {
                const char* e = scanner.entry(n);
                if (!shown(e))
                    continue;
                tail.clear();
                appendBigEndian(tail, static_cast<std::uint32_t>(n));
                const std::string_view composer = fieldOf(e, Field::Composer), title = fieldOf(e, Field::Title);
                record.clear();
                appendWeights(record, composer);
                record += '\0';
                appendRaw(record, composer);
                record += '\0';
                appendWeights(record, title);
                record += '\0';
                appendRaw(record, title);
                record += '\0';
                composers.add(record, tail);
            }
        });
        std::vector<ExternalSort*> composers;
        for (auto& sort : sorts)
            composers.push_back(sort.get());
        writeComposers(site, composers, composersPart);
    };

    {
        auto words = std::async(std::launch::async, wordIndex);
        auto composers = std::async(std::launch::async, composerPages);
        auto kinds = std::async(std::launch::async, mediaKinds);
        std::exception_ptr failure;
        try {
            entriesAndMedia();
        } catch (...) {
            failure = std::current_exception();
        }
        for (auto* f : {&words, &composers, &kinds}) {
            try {
                f->get();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    for (SiteSummary& part : shardParts) {
        summary.indexFirstWords.insert(summary.indexFirstWords.end(), part.indexFirstWords.begin(),
                                       part.indexFirstWords.end());
        summary.indexPieces.insert(summary.indexPieces.end(), part.indexPieces.begin(), part.indexPieces.end());
    }
    summary.topComposers = std::move(composersPart.topComposers);
    summary.letters = std::move(composersPart.letters);
    summary.composers = composersPart.composers;
    writeSitePages(site, summary);
    site.removeFolder("work");
    site.commit();
    if (progress)
        progress->done.store(count, std::memory_order_relaxed);
    SiteFacts facts;
    facts.entries = summary.entries;
    facts.media = summary.media;
    facts.composers = summary.composers;
    facts.covers = coverCount;
    return facts;
}

} // namespace melodrion::exchange
