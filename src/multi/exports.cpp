#include "frm_multi.h"

#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/file_set.h"
#include "multi/frm_multi_names.h"
#include "platform/number_text.h"
#include "search/find_family.h"
#include "catalogue/cursor.h"

#include <array>
#include <cstring>
#include <filesystem>

namespace melodrion {

namespace {

struct ExportKind {
    const char* menu;
    const char* title;
    const char* question;
    const char* fullFile;
    const char* shortFile;
    bool identityFirst;
};

const ExportKind Kinds[] = {
    {multi_window::ExportByComposerItem, "Melodrion 5.0x64 - Export by Composer",
     "Shall I Export Collection by Composer in Files\r\n'Collection.doc' and 'ShortCollect.doc'?",
     "C:\\Program Files\\Melodrion400\\Collection.doc", "C:\\Program Files\\Melodrion400\\ShortCollect.doc", false},
    {multi_window::ExportByIdentityItem, "Melodrion 5.0x64 - Export by Identity",
     "Shall I Export Collection by Identity in Files\r\n'IdCollection.doc' and 'IdShortCollect.doc'?",
     "C:\\Program Files\\Melodrion400\\IdCollection.doc", "C:\\Program Files\\Melodrion400\\IdShortCollect.doc",
     true},
};

// The most one line takes: the six fields, their separators, the entry number and the rule.
constexpr std::size_t LineMost = RecordLength + 6 * 3 + 11 + NumberTextMax + 3 + 79 + 2;

// One line of a listing, made at `to` (room for LineMost bytes) from the entry's six fields as
// shown, in the order of the record; returns its end.
char* putLine(char* to, const std::array<std::string_view, FieldCount>& shown, const ExportKind& k, bool full,
              std::int64_t number)
{
    static const std::array<Field, 6> ByIdentity = {Field::Identity, Field::Composer, Field::Title,
                                                    Field::Orchestra, Field::Soloists, Field::Cover};
    static const std::array<Field, 6> ByComposer = {Field::Composer, Field::Title, Field::Orchestra,
                                                    Field::Soloists, Field::Cover, Field::Identity};
    const auto& fields = k.identityFirst ? ByIdentity : ByComposer;
    // The short listing leaves out the last field of the full one (and for the composer's listing
    // the one before it too).
    const std::size_t count = full ? 6 : (k.identityFirst ? 5 : 4);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            std::memcpy(to, "   ", 3);
            to += 3;
        }
        const std::string_view text = shown[static_cast<std::size_t>(fields[i])];
        std::memcpy(to, text.data(), text.size());
        to += text.size();
    }
    if (full) {
        std::memcpy(to, "   Opus No=", 11);
        to = putNumberText(to + 11, number);
        std::memcpy(to, "   ", 3);
        std::memset(to + 3, '_', 79);
        to += 3 + 79;
    }
    std::memcpy(to, "\r\n", 2);
    return to + 2;
}

// The status shown while an entry is examined.
class ExamineStatus {
public:
    void show(FrmMulti& w, std::int64_t n)
    {
        m_text.resize(Head.size());
        appendNumberText(m_text, n);
        m_text += '>';
        w.setStatus(2, m_text);
    }

private:
    static constexpr std::string_view Head = "Examining/Saving... Opus No <";
    std::string m_text{Head};
};

// One pass over the catalogue into both listings of the export's set: each entry's fields are
// found once for both lines. The lines are made in the listings' own buffers and the status text in
// kept room: an entry costs no allocation. The count of the listing of the short lines, as a person
// has always seen it go by once more after the full one, is shown again afterwards.
std::int64_t writeListings(FrmMulti& w, const ExportKind& k, const std::string& filter, OutputFile& fullOut,
                           OutputFile& shortOut)
{
    // A read that fails ends the export with its Failure: an entry that cannot be read is never
    // exported as an empty one.
    EntryWalk walk(w.cursor());
    const FieldLayout& identity = kFieldLayout[static_cast<std::size_t>(Field::Identity)];
    std::int64_t saved = 0;
    const std::size_t rare = rareByte(filter);
    ExamineStatus status;
    std::array<std::string_view, FieldCount> shown;
    while (const char* e = walk.next()) {
        if (filter.empty() || occursIn({e + identity.offset, identity.width}, filter, rare)) {
            if (!filter.empty())
                ++saved;
            for (std::size_t f = 0; f < FieldCount; ++f)
                shown[f] = shownText({e + kFieldLayout[f].offset, kFieldLayout[f].width});
            char* line = fullOut.room(LineMost);
            fullOut.advance(static_cast<std::size_t>(putLine(line, shown, k, true, walk.number()) - line));
            line = shortOut.room(LineMost);
            shortOut.advance(static_cast<std::size_t>(putLine(line, shown, k, false, walk.number()) - line));
            status.show(w, walk.number());
        }
    }
    for (std::int32_t n = 1; n <= walk.last(); ++n) {
        if (filter.empty() || occursIn({walk.entryAt(n) + identity.offset, identity.width}, filter, rare))
            status.show(w, n);
    }
    return saved;
}

void runExport(FrmMulti& w, const ExportKind& k)
{
    Platform& platform = w.app().platform();
    w.drawing().clear();
    if (platform.showMessage(k.question, MsgButtons::OKCancel, MsgIcon::Question, k.title, false) !=
        MsgResult::OK)
        return;
    const std::string filter = platform.askText(
        "Type the Special Character(s) to Search for in Identity or\r\nClick on <Cancel> to Export the Entire Collection:",
        k.title);
    w.setStatus(2, "");
    const std::string where = std::string(k.fullFile) + "\r\n" + k.shortFile;
    // The two listings are one set: both are written beside their names and replace the old pair
    // together, so a failure leaves the previous pair whole and never a new one beside an old one.
    std::int64_t saved = 0;
    try {
        // The set's record is put on the disk before the first line, and listings of gigabytes
        // after the last: on slow media either can take long, and the windows keep being drawn
        // meanwhile, a window saying what is being done.
        FileSet set;
        const std::filesystem::path fullFile = w.app().paths().host(k.fullFile);
        const std::filesystem::path shortFile = w.app().paths().host(k.shortFile);
        OutputFile* fullListing = nullptr;
        OutputFile* shortListing = nullptr;
        platform.runLongWork(k.title, [&](WorkProgress& progress) {
            progress.tell("Preparing the listings", 0, 0);
            fullListing = &set.add(fullFile);
            shortListing = &set.add(shortFile);
        });
        saved = writeListings(w, k, filter, *fullListing, *shortListing);
        platform.runLongWork(k.title, [&](WorkProgress& progress) {
            progress.tell("Writing the listings to the disk", 0, 0);
            set.commit();
        });
    } catch (const WriteFailure& f) {
        w.setStatus(2, "");
        platform.showMessage("The Collection could not be Exported:\r\n" + describe(f) +
                                 "\r\nThe files\r\n" + where + "\r\nare as they were before.",
                             MsgButtons::OK, MsgIcon::Error, k.title, false);
        return;
    } catch (const Failure& f) {
        std::error_code ec;
        const auto file = std::filesystem::absolute(w.app().paths().host(RecordFileName), ec).lexically_normal();
        w.setStatus(2, "");
        platform.showMessage("The Collection could not be Exported: the record file " +
                                 codepage::fromUtf8(file.string()) + " could not be read (" + f.what() +
                                 ")\r\nThe files\r\n" + where + "\r\nare as they were before.",
                             MsgButtons::OK, MsgIcon::Error, k.title, false);
        return;
    }
    if (!filter.empty())
        platform.showMessage("< " + numberText(saved) + " > Opus Numbers have been Saved at:\r\n" + where,
                             MsgButtons::OK, MsgIcon::Information, k.title, false);
    else
        platform.showMessage("All Opus Numbers have been Saved at:\r\n" + where, MsgButtons::OK, MsgIcon::Information,
                             k.title, false);
    w.setStatus(2, "");
}

} // namespace

void installMultiExports(FrmMulti& w)
{
    for (const auto& k : Kinds)
        w.onClick(k.menu, [&w, &k] { runExport(w, k); });
}

} // namespace melodrion
