#include "frm_multi.h"

#include "platform/application.h"
#include "platform/file_set.h"
#include "platform/number_text.h"
#include "search/find_family.h"
#include "storage/record_scanner.h"

#include <filesystem>
#include <optional>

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
    {"mnuSaveAll", "Melodrion 5.0x64 - Export by Composer",
     "Shall I Export Collection by Composer in Files\r\n'Collection.doc' and 'ShortCollect.doc'?",
     "C:\\Program Files\\Melodrion400\\Collection.doc", "C:\\Program Files\\Melodrion400\\ShortCollect.doc", false},
    {"mnuSaveAllIdentity", "Melodrion 5.0x64 - Export by Identity",
     "Shall I Export Collection by Identity in Files\r\n'IdCollection.doc' and 'IdShortCollect.doc'?",
     "C:\\Program Files\\Melodrion400\\IdCollection.doc", "C:\\Program Files\\Melodrion400\\IdShortCollect.doc",
     true},
};

void appendLine(std::string& out, const CatalogRecord& r, const ExportKind& k, bool full, std::int64_t entry)
{
    const char* sep = "   ";
    auto add = [&](Field f, bool first = false) {
        if (!first)
            out += sep;
        out += r.shown(f);
    };
    if (k.identityFirst) {
        add(Field::Identity, true);
        add(Field::Composer);
        add(Field::Title);
        add(Field::Orchestra);
        add(Field::Soloists);
        if (full)
            add(Field::Cover);
    } else {
        add(Field::Composer, true);
        add(Field::Title);
        add(Field::Orchestra);
        add(Field::Soloists);
        if (full) {
            add(Field::Cover);
            add(Field::Identity);
        }
    }
    if (full) {
        out += "   Opus No=";
        appendNumberText(out, entry);
        out.append("   ").append(79, '_');
    }
    out += "\r\n";
}

// One pass over the catalogue into one listing of the export's set.
std::int64_t writeListing(FrmMulti& w, const ExportKind& k, bool full, const std::string& filter, OutputFile& out)
{
    std::optional<RecordScanner> scanner;
    try {
        scanner.emplace(w.recordFile());
    } catch (const std::exception&) {
    }
    std::int64_t saved = 0;
    std::string line;
    w.CurrentNo = 0;
    for (std::int64_t i = 1; i <= w.RecordCount; ++i) {
        ++w.CurrentNo;
        CatalogRecord& r = w.RecordBuffer;
        r = CatalogRecord();
        std::fill(r.bytes(), r.bytes() + RecordLength, ' ');
        try {
            if (scanner)
                std::copy_n(scanner->entry(w.CurrentNo), RecordLength, r.bytes());
        } catch (const std::exception&) {
        }
        if (!filter.empty() && !occursIn(r.field(Field::Identity), filter))
            continue;
        if (!filter.empty())
            ++saved;
        line.clear();
        appendLine(line, r, k, full, w.CurrentNo);
        out.write(line);
        w.setStatus(2, "Examining/Saving... Opus No <" + numberText(w.CurrentNo) + ">");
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
        FileSet set;
        OutputFile& fullListing = set.add(w.app().paths().host(k.fullFile));
        OutputFile& shortListing = set.add(w.app().paths().host(k.shortFile));
        saved = writeListing(w, k, true, filter, fullListing);
        writeListing(w, k, false, filter, shortListing);
        set.commit();
    } catch (const WriteFailure& f) {
        w.setStatus(2, "");
        platform.showMessage("The Collection could not be Exported:\r\n" + describe(f) +
                                 "\r\nThe files\r\n" + where + "\r\nare as they were before.",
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
