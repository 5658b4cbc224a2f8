/*
 * Prints a range of catalogue entries, either as a collection with six entries to a page or for
 * filing with three. rangeRun asks for both ends, checks them against the cursor's count and puts
 * the cursor one before the first entry. The layout then steps that same cursor once per entry
 * through showNext, so the record window follows the print. A bad number or an unreadable entry
 * comes back as AskAgain, on which the callers loop; an empty answer, a printer failure or a
 * finished print ends the command.
 */
#include "print_range.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "platform/number_text.h"
#include "print_layout.h"
#include "record_window/frm_istoriki.h"
#include "record_window/number_input.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>

namespace melodrion {

namespace {

constexpr Rgb DarkBlue{10, 10, 80};
constexpr Rgb Red{255, 0, 0};
constexpr int CollectionPerPage = 6;
constexpr int FilingPerPage = 3;
constexpr int LastPageNumberY = 15600;
constexpr int OpusColumn = 80;

struct RangeTexts {
    const char* intro;
    const char* firstTitle;
    const char* lastTitle;
};

constexpr RangeTexts CollectionTexts{"Print a Range of Opus Numbers or the Entire Collection.",
                                     "Melodrion 5.0x64: Print Collection/First Number",
                                     "Melodrion 5.0x64: Print Collection/Last Number"};
constexpr RangeTexts FilingTexts{"Print a Range of Opus Numbers for Filing.",
                                 "Melodrion 5.0x64: Print for Filing/First Number",
                                 "Melodrion 5.0x64: Print for Filing/Last Number"};

// first and last keep the typed values, fractions included, for the messages; the page loops run
// on count alone.
struct Range {
    double first = 0, last = 0;
    std::int64_t count = 0; // whole entries; a range of any length prints whole
};

enum class Outcome { Finished, AskAgain };

// Prints the range's pages; false when an entry of the range could not be read, and then the
// command asks again, as for a bad number.
using Layout = std::function<bool(FrmIstoriki&, const Range&)>;

void askAgainMessage(FrmIstoriki& w)
{
    message(w.app(), "Please type numbers between 1 and " + numberText(w.cursor().count()), MsgIcon::Information);
}

// The range questions, then the pages. Finished also covers the ends without a print: the BOTH
// message and a printer failure, which ends the command where it stands.
Outcome rangeRun(FrmIstoriki& w, const RangeTexts& t, const Layout& layout)
{
    Platform& platform = w.app().platform();
    std::string firstText = platform.askText(std::string(t.intro) + "\r\nEnter First number to print:", t.firstTitle);
    std::string lastText = platform.askText(std::string(t.intro) + "\r\nEnter Last number to print:", t.lastTitle);
    // The way out of the asking loop: an empty answer ends the command, while a wrong number
    // brings the questions back. Both boxes are shown before either is checked.
    if (firstText.empty() || lastText.empty()) {
        message(w.app(), "You must enter a number in BOTH input boxes", MsgIcon::Information);
        return Outcome::Finished;
    }
    auto first = typedNumber(firstText);
    auto last = typedNumber(lastText);
    // The limits apply to the exact value, before any rounding: with 10 entries, 10.4 and 0.9 are
    // refused while 1.5 passes. Nothing has moved the cursor or reached the printer yet.
    if (!first || !last || *first < 1 || *last < 1 || *first > w.cursor().count() || *last > w.cursor().count()) {
        askAgainMessage(w);
        return Outcome::AskAgain;
    }
    // Equal numbers pass: 5 to 5 prints one entry.
    if (*first > *last) {
        message(w.app(), "Last number to print must be greater than First number to print.", MsgIcon::Information);
        return Outcome::AskAgain;
    }
    // Both ends count, so 5 to 9 gives 9 + 1 - 5 = 5 entries. In the default rounding mode halves
    // go to the even number: 1.5 to 3 gives 2.5, hence 2 entries, and the cursor is sent to 0.
    Range r{*first, *last, static_cast<std::int64_t>(std::nearbyint(*last + 1 - *first))};
    // The cursor stands just before the range's first entry (a typed fraction rounds as it always did).
    w.cursor().moveTo(static_cast<std::int32_t>(std::nearbyint(*first - 1)));
    try {
        if (!layout(w, r)) {
            askAgainMessage(w);
            return Outcome::AskAgain;
        }
    } catch (const Failure& f) {
        // A printer failure: what was printed stays printed, the status keeps its last text, and
        // the command ends there saying why instead of reporting completion.
        message(w.app(),
                "Printing Opus Numbers from " + typedNumberText(r.first) + " to " + typedNumberText(r.last) +
                    "  could NOT be completed:\r\n" + f.what(),
                MsgIcon::Error);
        return Outcome::Finished;
    }
    return Outcome::Finished;
}

// Shows the next entry of the range; false when it could not be read.
bool showNext(FrmIstoriki& w)
{
    // The step comes before the display because the cursor starts one before the range.
    w.cursor().moveOn();
    // A Failure from ShowCR becomes false and leads to asking again; one thrown by a print call
    // passes through the layout to rangeRun, which reports it and ends the command.
    try {
        w.ShowCR();
    } catch (const Failure&) {
        return false;
    }
    return true;
}

void completed(FrmIstoriki& w, const Range& r)
{
    message(w.app(),
            "Printing Opus Numbers from " + typedNumberText(r.first) + " to " + typedNumberText(r.last) +
                "  has been completed",
            MsgIcon::Information);
    // Cleared only after the message, so the last opus number is still in the panel when the
    // message comes up.
    w.setStatus(2, "");
}

void text(Printer& p, const char* t) { p.printItems({PrintItem::Text(t)}); }

// Called after an entry's closing rule, so the number shown is that of the entry just printed.
void printingStatus(FrmIstoriki& w, Printer& p)
{
    w.setStatus(2, "Printing... Opus Number <" + numberText(w.cursor().number()) + " > ");
    p.printEmptyLine(); // ends the rule left open
}

// The clock is read anew for each page head, so later pages of a long print can carry a later
// time.
void collectionHead(Printer& p, Platform& platform)
{
    p.printEmptyLine();
    p.printItems({PrintItem::Text("Melodrion 5.0x64 - My Music Collection: Printed on " + printedAt(platform))});
    p.printItems({PrintItem::Text(rule('_'))});
}

void pageNumber(Printer& p, std::int64_t page)
{
    p.printEmptyLine();
    p.printItems({PrintItem::Text("Page Number = "), PrintItem::Number(page)});
}

// With 14 entries, pages 1 and 2 are filled and numbered inside the loop, and the last 2 entries
// get page number 3 after it. Without colour no colour call is made at all.
bool collectionPages(FrmIstoriki& w, const Range& range, bool colour)
{
    Platform& platform = w.app().platform();
    Printer& p = platform.printer();
    p.setFont(PrintFont, PrintPoints);
    if (colour) {
        p.setColorMode(true);
        p.setForeColor(DarkBlue);
    }
    collectionHead(p, platform);

    // onPage counts the entries on the current page; page is the last page number printed.
    int onPage = 0;
    std::int64_t page = 0;
    for (std::int64_t i = 1; i <= range.count; ++i) {
        ++onPage;
        if (!showNext(w))
            return false;
        const CatalogRecord& r = w.cursor().entry();
        p.printEmptyLine();
        if (colour)
            p.setForeColor(Red);
        p.printItems({PrintItem::Text(composerAndTitle(r))});
        // Red is for the composer and title line alone; the headings, the page number and the next
        // page's head rely on dark blue being set back here.
        if (colour)
            p.setForeColor(DarkBlue);
        text(p, "ORCHESTRA/CONDUCTOR");
        printField(p, r, Field::Orchestra);
        text(p, "SOLOISTS");
        printField(p, r, Field::Soloists);
        text(p, "COVER");
        printField(p, r, Field::Cover);
        text(p, "IDENTITY");
        printIdentityLine(p, r, OpusColumn, w.cursor().number());
        // The true leaves the line open for printingStatus to end, so the two calls belong
        // together.
        p.printItems({PrintItem::Text(rule('_'))}, true);
        printingStatus(w, p);

        if (onPage == CollectionPerPage) {
            ++page;
            pageNumber(p, page);
            onPage = 0;
            // No break after the last entry: a range of 12 ends with page 2, and as onPage is 0
            // the block after the loop is skipped.
            if (i != range.count) {
                p.newPage();
                collectionHead(p, platform);
            }
        }
    }
    if (onPage != 0) {
        // The number of a part-filled last page stands where a full page's number falls.
        ++page;
        p.setCurrentY(LastPageNumberY);
        pageNumber(p, page);
    }
    // Ending the document comes before the completion message, so a Failure thrown here is
    // reported as a failed print.
    p.endDoc();
    completed(w, range);
    if (colour)
        p.setColorMode(false);
    return true;
}

// Same walk through the range as collectionPages, but with no page head, page number or colour,
// and with a rule between the sections of an entry.
bool filingPages(FrmIstoriki& w, const Range& range)
{
    Printer& p = w.app().platform().printer();
    int onPage = 0;
    for (std::int64_t i = 1; i <= range.count; ++i) {
        ++onPage;
        if (!showNext(w))
            return false;
        const CatalogRecord& r = w.cursor().entry();
        p.setFont(PrintFont, PrintPoints);
        for (int k = 0; k < 6; ++k)
            p.printEmptyLine();
        text(p, rule('_').c_str());
        p.printEmptyLine();
        p.printItems({PrintItem::Text(composerAndTitle(r))});
        text(p, rule('_').c_str());
        text(p, "ORCHESTRA/CONDUCTOR");
        printField(p, r, Field::Orchestra);
        text(p, rule('_').c_str());
        text(p, "SOLOISTS");
        printField(p, r, Field::Soloists);
        text(p, rule('_').c_str());
        text(p, "COVER");
        printField(p, r, Field::Cover);
        text(p, rule('_').c_str());
        text(p, "IDENTITY");
        printIdentityLine(p, r, OpusColumn, w.cursor().number());
        text(p, rule('_').c_str());
        p.printItems({PrintItem::Text(rule('-'))}, true);
        printingStatus(w, p);

        if (onPage == FilingPerPage) {
            p.newPage();
            onPage = 0;
        }
    }
    p.endDoc();
    completed(w, range);
    return true;
}

// Each round starts again from both questions; nothing typed before is kept.
void untilFinished(FrmIstoriki& w, const RangeTexts& t, const Layout& layout)
{
    while (rangeRun(w, t, layout) == Outcome::AskAgain) {
    }
}

} // namespace

// readTypedNumber alone decides whether the text is a number; the second reading here is for the
// fraction. For " -2.5 " the blanks and sign are cut, 2.5 is read, and typed.negative makes it
// -2.5.
std::optional<double> typedNumber(std::string_view s)
{
    // The same numbers as the go-to and Paste prompts take; their exact value, fraction included.
    const TypedNumber typed = readTypedNumber(s);
    if (typed.kind == TypedNumber::Kind::NotANumber)
        return std::nullopt;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // from_chars does not accept a leading plus, and the sign is put back from typed.negative.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        // "5." is a number to the prompts; read it as its whole part.
        v = static_cast<double>(typed.whole);
    }
    return typed.negative ? -v : v;
}

// Whole values below 9e15, which a double holds exactly, go through numberText; others get up to
// 15 significant digits. The first character is a minus or a blank: 2.5 gives " 2.5".
std::string typedNumberText(double n)
{
    if (n == std::floor(n) && std::fabs(n) < 9e15)
        return numberText(static_cast<std::int64_t>(n));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", std::fabs(n));
    std::string text(1, n < 0 ? '-' : ' ');
    return text.append(buf);
}

void PrintCollectionRange(FrmIstoriki& w)
{
    untilFinished(w, CollectionTexts, [](FrmIstoriki& win, const Range& r) { return collectionPages(win, r, false); });
}

// After No, a wrong range repeats only the number questions, inside PrintCollectionRange. Any
// answer but Yes or No ends the command before a range is asked for.
void printCollection(FrmIstoriki& w)
{
    for (;;) {
        MsgResult colour = message(w.app(), "Do you Wish to Print in Color?", MsgIcon::Question, MsgButtons::YesNoCancel);
        if (colour == MsgResult::No) {
            PrintCollectionRange(w);
            return;
        }
        if (colour != MsgResult::Yes)
            return;
        // Asking again starts from the colour question.
        if (rangeRun(w, CollectionTexts, [](FrmIstoriki& win, const Range& r) { return collectionPages(win, r, true); }) ==
            Outcome::Finished)
            return;
    }
}

void printForFiling(FrmIstoriki& w) { untilFinished(w, FilingTexts, filingPages); }

} // namespace melodrion
