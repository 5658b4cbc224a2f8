#include "maintenance.h"
#include "catalogue/media_walk.h"

#include "framework/application.h"
#include "platform/number_text.h"
#include "record_window/frm_istoriki.h"

#include <cstring>
#include <string_view>

namespace melodrion {

namespace {

constexpr const char* Title = "Melodrion 5.0x64 - Media Counting";
constexpr std::int32_t BoxesEvery = 4096;

// The status text of the count so far, written over the panel's text. It is told again for every
// medium counted, and from one to the next only its two numbers change, mostly keeping their
// length: they are then written over where they stand, the count (which grows by one) counted up
// in place.
class ProgressText {
public:
    void write(std::string& text, std::int32_t entry, std::int32_t count)
    {
        char e[NumberTextMax];
        const auto entryLength = static_cast<std::size_t>(putNumberText(e, entry) - e);
        if (entryLength == m_entryLength && text.size() == m_size &&
            text.compare(0, EntryBefore.size(), EntryBefore) == 0) {
            std::memcpy(text.data() + EntryBefore.size(), e, entryLength);
            if (count == m_count || (count == m_count + 1 && countUp(text))) {
                m_count = count;
                return;
            }
        }
        char c[NumberTextMax];
        const auto countLength = static_cast<std::size_t>(putNumberText(c, count) - c);
        text.assign(EntryBefore).append(e, entryLength);
        m_countAt = text.append(CountBefore).size();
        text.append(c, countLength).append(After);
        m_entryLength = entryLength;
        m_countLength = countLength;
        m_size = text.size();
        m_count = count;
    }

private:
    // Adds one to the count's digits in the text, unless that would make it longer.
    bool countUp(std::string& text) const
    {
        char* const first = text.data() + m_countAt + 1; // after the sign position
        char* d = first + (m_countLength - 1);
        while (d > first && d[-1] == '9')
            --d;
        if (d == first)
            return false; // all nines: one digit more
        ++d[-1];
        std::memset(d, '0', static_cast<std::size_t>(first + (m_countLength - 1) - d));
        return true;
    }

    static constexpr std::string_view EntryBefore = "Examined ... Opus Number <";
    static constexpr std::string_view CountBefore = " > ... and Counted <";
    static constexpr std::string_view After = " >  Media (CDs, DVDs, LPs, Tapes).";
    std::size_t m_entryLength = 0, m_countLength = 0, m_countAt = 0, m_size = 0;
    std::int32_t m_count = -1;
};

} // namespace

void countMedia(FrmIstoriki& w)
{
    Platform& p = w.app().platform();
    if (p.showMessage("To use the Media Counting command with success, you must have first:\r\n"
                      "a) Used the 'Sort by Identity' command\r\n"
                      "b) Used a No0000 type Identification Number\r\n"
                      "Shall I begin the media counting now?",
                      MsgButtons::OKCancel, MsgIcon::Question, Title, false) != MsgResult::OK)
        return;
    const std::string filter = p.askText("Type the Special Character(s) you used in Identity or\r\n"
                                         "Click on <Cancel> to Count the Entire Collection:",
                                         Title);
    // Counted in 32 bits: a catalogue of more than 32767 entries is counted whole too. Whether
    // each entry makes the count grow is worked out ahead on other threads, so this walk does
    // little more than show the entries.
    MediaWalk walk(w.cursor(), filter);
    const MediaCounter& counter = walk.counter();
    const bool filtered = counter.filtered();
    const std::int32_t last = walk.last();
    ProgressText status;
    for (std::int32_t n = 1; n <= last; ++n) {
        // Each entry becomes current and its caption shows as it is examined. The boxes follow
        // once in BoxesEvery entries, and only when the screen would show them (no screen shows
        // thousands of entries a second, and a desktop's boxes cost far more to change than an
        // entry to count); the media icon is chosen for the entry that stays on screen. The record
        // buffer takes only the entries the boxes show: ShowCR reads it afresh after the walk.
        w.cursor().moveTo(n);
        if ((n % BoxesEvery == 1 && p.frameDue()) || n == last) {
            w.cursor().hold(walk.entry(n));
            w.showInBoxes(w.cursor().entry());
        }
        w.setPlainCaption();
        const bool grew = walk.count(n);
        if (filtered || grew)
            w.changeStatus(2, [&](std::string& text) {
                status.write(text, n, static_cast<std::int32_t>(counter.running()));
            });
    }
    const auto media = static_cast<std::int32_t>(counter.total());
    if (!filtered)
        w.changeStatus(2, [&](std::string& text) { status.write(text, last, media); });
    w.ShowCR();

    std::string report = "You have catalogued <" + numberText(media) + " >  Media (CDs, DVDs, LPs, Tapes)";
    if (filtered)
        report += "\r\nthat contain the Special Character(s) <" + filter + ">.";
    else
        report += ".";
    p.showMessage(report, MsgButtons::OK, MsgIcon::Information, Title, false);

    w.setStatus(2, "");
    if (filtered) {
        w.cursor().moveTo(1);
        w.ShowCR();
    }
}

} // namespace melodrion
