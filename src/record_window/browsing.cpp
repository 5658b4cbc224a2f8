// The moves through the catalogue and the edit commands of the record window.
#include "frm_istoriki.h"

#include "covers.h"
#include "number_input.h"
#include "framework/application.h"
#include "framework/errors.h"
#include "platform/number_text.h"
#include "record_window/frm_istoriki_names.h"

namespace melodrion {

namespace {

// The upper bound is read afresh at each call, so the text given by goTo and paste keeps up with
// entries added by newEntry.
std::string rangeMessage(const FrmIstoriki& w)
{
    return "Please type a number between 1 and " + numberText(w.cursor().count());
}

// Shared by First, Last, Next and Previous. It does no range check of its own: step tests the ends
// before calling it.
void moveTo(FrmIstoriki& w, std::int32_t n)
{
    // Saving must come before the cursor moves, since SaveCR works on the current entry: moved
    // first, the text typed for entry 5 would be stored under entry 6.
    w.SaveCR();
    w.cursor().moveTo(n);
    w.ShowCR();
}

// Next and Previous: a refusal at the end leaves the boxes as typed, unsaved. A move refreshes
// the open panel through ShowCR; a refusal refreshes it too.
void step(FrmIstoriki& w, int delta)
{
    // The sign of delta picks both the end to test and the message: +1 at the last entry is
    // refused, while -1 there goes on to the entry before it.
    if (delta > 0 ? w.cursor().atLast() : w.cursor().atFirst()) {
        w.app().platform().beep();
        message(w.app(), delta > 0 ? "Last Opus Number Reached" : "First Opus Number Reached", MsgIcon::Warning);
        if (w.CoverShown == 1)
            ShowCoverImage(w);
    } else {
        moveTo(w, w.cursor().number() + delta);
    }
}

// Go-to drops unsaved edits: the entry shown comes from the file.
void goTo(FrmIstoriki& w)
{
    w.cursor().beginSearch();
    try {
        for (;;) {
            const std::string answer =
                w.app().platform().askText("Find Melodrion Number:", "Melodrion 5.0x64: Find Melodrion Number");
            if (answer.empty())
                return;
            const TypedNumber n = readTypedNumber(answer);
            // A number too large to read ends the command without a word, whereas zero, a negative
            // number or plain text asks again.
            if (n.kind == TypedNumber::Kind::TooLarge)
                return;
            if (!n.isNumber() || n.rounded < 1) {
                message(w.app(), rangeMessage(w), MsgIcon::Information);
                continue;
            }
            // With 250 entries, 7 moves to entry 7, while 300 is reported as not found and leaves
            // the cursor where it was. Neither asks again.
            if (!n.exceeds(w.cursor().count())) {
                w.cursor().moveTo(n.rounded);
            } else {
                message(w.app(), "Opus Number " + answer + " was Not Found", MsgIcon::Information);
            }
            // Runs after a number that was not found too, so the current entry is shown again and
            // replaces what was typed in the boxes.
            w.ShowCR();
            return;
        }
    } catch (const Failure&) {
        // Any other failure ends the command quietly.
    }
}

void save(FrmIstoriki& w)
{
    // A failure thrown here skips the message, so the user is not told that an entry was saved
    // when it was not.
    w.SaveCR();
    message(w.app(), "Opus Number " + numberText(w.cursor().number()) + " was Saved", MsgIcon::Information);
}

void newEntry(FrmIstoriki& w)
{
    // Text typed for the entry on screen is stored first, because ShowCR below fills the boxes
    // with the new entry.
    w.SaveCR();
    // The count grows only once the new entry is on disk: a failed write leaves both as they were.
    w.cursor().appendNew();
    w.ShowCR();
    w.setFocus(record_window::IdentityBox);
}

// Up to five zeros count as no answer, so "000" ends paste. Six zeros do not match and fall
// through to the range check, which asks again.
bool isNothingOrZeros(const std::string& answer)
{
    return answer.empty() || (answer.size() <= 5 && answer.find_first_not_of('0') == std::string::npos);
}

// The target is held as a full entry number, so every entry of the catalogue can be pasted to.
void paste(FrmIstoriki& w)
{
    const std::int32_t target = w.cursor().number();
    for (;;) {
        const std::string answer =
            w.app().platform().askText("Enter the Melodrion Number to Paste:", "Melodrion 5.0x64: Paste Opus Number");
        if (isNothingOrZeros(answer)) {
            message(w.app(), "You have typed Nothing or Zero(s) or hit <Esc>.\r\n" + rangeMessage(w), MsgIcon::Warning);
            return;
        }
        // The test looks at the text boxes, not the stored record, so text typed but not yet saved
        // also blocks the paste. It comes after the prompt, and one filled box is enough to end
        // the command.
        for (const char* box : {record_window::ComposerBox, record_window::TitleBox, record_window::OrchestraBox, record_window::SoloistsBox}) {
            if (!w.text(box).empty()) {
                message(w.app(),
                        "This Opus Number is not empty.\r\nFirst Delete it and then use\r\nthe Paste command again.",
                        MsgIcon::Warning);
                return;
            }
        }
        const TypedNumber n = readTypedNumber(answer);
        // Unlike goTo, a number past the last entry asks again here, because there is no source
        // entry to copy.
        if (!n.isNumber() || n.rounded < 1 || n.exceeds(w.cursor().count())) {
            message(w.app(), rangeMessage(w), MsgIcon::Information);
            continue;
        }
        // The typed number is the source and target is the entry that was on screen. With entry 12
        // open and 5 typed, the boxes are filled from entry 5, the cursor is set to 12, and SaveCR
        // stores the boxes there. Saving before moveTo(target) would not be sure to write to entry
        // 12.
        w.cursor().readCopyOf(n.rounded);
        w.showInBoxes(w.cursor().entry());
        w.cursor().moveTo(target);
        w.SaveCR();
        w.ShowCR();
        return;
    }
}

// Delete drops unsaved edits: the entry is overwritten whole.
void deleteEntry(FrmIstoriki& w)
{
    MsgResult r = message(w.app(), "Do you wish to Delete Opus Number" + numberText(w.cursor().number()) + " ;",
                          MsgIcon::Question, MsgButtons::YesNo, true);
    // Any answer but Yes leaves the record and the typed text alone.
    if (r != MsgResult::Yes)
        return;
    w.cursor().deleteCurrent();
    w.ShowCR();
}

void expandOrShrink(FrmIstoriki& w)
{
    // ViewExpanded remembers which height is in use and must change along with the height, the
    // caption and the two pictures, or the next click would repeat the same state instead of
    // reversing it.
    if (w.ViewExpanded == 0) {
        w.setHeight(ExpandedHeight);
        w.app().show(w);
        w.setControlCaption(record_window::ExpandButton, "SHR&INK");
        w.setVisible(record_window::EditRowLeftPicture, true);
        w.setVisible(record_window::EditRowRightPicture, true);
        w.ViewExpanded = 1;
    } else {
        w.setHeight(ShrunkHeight);
        w.app().show(w);
        w.setControlCaption(record_window::ExpandButton, "EX&PAND");
        w.ViewExpanded = 0;
        w.setVisible(record_window::EditRowLeftPicture, false);
        w.setVisible(record_window::EditRowRightPicture, false);
    }
}

} // namespace

void installBrowsing(FrmIstoriki& w)
{
    // The handlers keep this pointer and run long after this function returns, so the window must
    // stay at the same address for as long as they can be called.
    FrmIstoriki* p = &w;
    w.onClick(record_window::FirstButton, [p] { moveTo(*p, 1); });
    w.onClick(record_window::LastButton, [p] { moveTo(*p, p->cursor().count()); });
    // A button and its menu item share one handler, so both ways in behave alike.
    for (const char* name : {record_window::NextButton, record_window::NextItem})
        w.onClick(name, [p] { step(*p, +1); });
    for (const char* name : {record_window::PreviousButton, record_window::PreviousItem})
        w.onClick(name, [p] { step(*p, -1); });
    for (const char* name : {record_window::OpusNumberButton, record_window::OpusNumberItem})
        w.onClick(name, [p] { goTo(*p); });
    for (const char* name : {record_window::SaveButton, record_window::SaveItem})
        w.onClick(name, [p] { save(*p); });
    for (const char* name : {record_window::NewButton, record_window::NewItem})
        w.onClick(name, [p] { newEntry(*p); });
    for (const char* name : {record_window::PasteButton, record_window::PasteItem})
        w.onClick(name, [p] { paste(*p); });
    w.onClick(record_window::DeleteItem, [p] { deleteEntry(*p); });
    w.onClick(record_window::ExpandButton, [p] { expandOrShrink(*p); });
}

} // namespace melodrion
