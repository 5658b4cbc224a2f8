#include "script_platform.h"

#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/picture_info.h"
#include "framework/registry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MELODRION_AVX2_COPY 1
#endif

namespace melodrion {

std::string quote(const std::string& utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

namespace {

const std::string PrintHead = "print \"";

std::string q(const std::string& cp1253) { return quote(codepage::toUtf8(cp1253)); }

#if !defined(__SSE2__)
// Whether a text may be written as it stands: printable ASCII with nothing to escape.
bool plainAscii(const char* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}
#endif

#if defined(MELODRION_AVX2_COPY)
// copyPlain for n >= 32 where the processor has AVX2: thirty-two bytes at a time.
__attribute__((target("avx2"))) bool copyPlainWide(char* to, const char* s, std::size_t n)
{
    const __m256i quoteChar = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    __m256i odd = _mm256_setzero_si256();
    for (std::size_t at = 0;; at += 32) {
        if (at + 32 > n)
            at = n - 32; // the last thirty-two bytes, overlapping what was copied
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), v);
        // Signed compare: the bytes beyond ASCII count as below 0x20 as well.
        odd = _mm256_or_si256(odd, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, quoteChar),
                                                                   _mm256_cmpeq_epi8(v, backslash)),
                                                   _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v)));
        if (at + 32 >= n)
            break;
    }
    return _mm256_testz_si256(odd, odd);
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Copies a text of n >= 16 bytes to `to` (which has room for n bytes) and tells whether it was
// printable ASCII with nothing to escape: one pass, sixteen bytes at a time, where the processor has SSE2
// (every x86-64 does), thirty-two with AVX2. What was copied of a text that is not plain is to be
// overwritten.
bool copyPlain(char* to, const char* s, std::size_t n)
{
#if defined(MELODRION_AVX2_COPY)
    if (n >= 32 && HasAvx2)
        return copyPlainWide(to, s, n);
#endif
#if defined(__SSE2__)
    const __m128i quoteChar = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i firstPrintable = _mm_set1_epi8(0x20);
    __m128i odd = _mm_setzero_si128();
    auto step = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
        // Signed compare: the bytes beyond ASCII count as below 0x20 as well.
        odd = _mm_or_si128(odd, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quoteChar), _mm_cmpeq_epi8(v, backslash)),
                                             _mm_cmplt_epi8(v, firstPrintable)));
    };
    for (std::size_t i = 0; i + 16 <= n; i += 16)
        step(i);
    step(n - 16); // the last sixteen bytes, overlapping what was copied
    return _mm_movemask_epi8(odd) == 0;
#else
    std::memcpy(to, s, n);
    return plainAscii(s, n);
#endif
}

// Copies the head of a line (a few words and an opening quote); those of the lines a scan makes
// for every entry are 16 to 32 bytes long.
inline void copyHead(char* to, const std::string& head)
{
    const std::size_t n = head.size();
#if defined(__SSE2__)
    if (n >= 16 && n <= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head.data()));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head.data() + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), b);
        return;
    }
#endif
    std::memcpy(to, head.data(), n);
}

// How each stored byte stands in the transcript: as UTF-8, with the five escapes of quote().
struct Transcribed {
    char bytes[4];
    unsigned char size;
};

std::array<Transcribed, 256> makeTranscribedBytes()
{
    std::array<Transcribed, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        const std::string text = quote(codepage::toUtf8(std::string(1, static_cast<char>(b))));
        Transcribed& t = table[b];
        t.size = static_cast<unsigned char>(text.size() - 2); // without the quotes
        std::memcpy(t.bytes, text.data() + 1, t.size);
    }
    return table;
}

// Writes text at `to` as the transcript has it (room for three bytes each, and one more) and
// returns the end.
char* putTranscribed(char* to, const std::string& text)
{
    static const std::array<Transcribed, 256> table = makeTranscribedBytes();
    for (unsigned char b : text) {
        const Transcribed& t = table[b];
        std::memcpy(to, t.bytes, sizeof t.bytes); // four at once; what is beyond is written over
        to += t.size;
    }
    return to;
}

const char* iconName(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return "none";
    case MsgIcon::Information: return "information";
    case MsgIcon::Warning: return "warning";
    case MsgIcon::Question: return "question";
    case MsgIcon::Error: return "error";
    }
    return "none";
}

const char* buttonsName(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK: return "OK";
    case MsgButtons::OKCancel: return "OKCancel";
    case MsgButtons::YesNo: return "YesNo";
    case MsgButtons::YesNoCancel: return "YesNoCancel";
    }
    return "OK";
}

std::optional<MsgResult> buttonFor(const std::string& v, MsgButtons b)
{
    std::optional<MsgResult> r;
    if (v == "OK") r = MsgResult::OK;
    else if (v == "Cancel") r = MsgResult::Cancel;
    else if (v == "Yes") r = MsgResult::Yes;
    else if (v == "No") r = MsgResult::No;
    if (!r)
        return std::nullopt;
    bool fits = false;
    switch (b) {
    case MsgButtons::OK: fits = *r == MsgResult::OK; break;
    case MsgButtons::OKCancel: fits = *r == MsgResult::OK || *r == MsgResult::Cancel; break;
    case MsgButtons::YesNo: fits = *r == MsgResult::Yes || *r == MsgResult::No; break;
    case MsgButtons::YesNoCancel: fits = *r != MsgResult::OK; break;
    }
    return fits ? r : std::nullopt;
}

const char* resultName(MsgResult r)
{
    switch (r) {
    case MsgResult::OK: return "OK";
    case MsgResult::Cancel: return "Cancel";
    case MsgResult::Yes: return "Yes";
    case MsgResult::No: return "No";
    }
    return "OK";
}

std::string formatSize(double points)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", points);
    return buf;
}

// Lines in character columns, as a fixed-pitch printer prints them.
class ScriptPrinter : public Printer {
public:
    explicit ScriptPrinter(ScriptPlatform& p) : m_p(p) {}

    void setFont(const std::string& name, double points) override
    {
        m_points = points;
        m_p.line("print-font " + q(name) + " " + formatSize(points));
    }
    void setForeColor(Rgb c) override
    {
        m_p.line("print-color " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    }
    void setCurrentY(int twips) override
    {
        m_y = twips;
        m_p.line("print-y " + std::to_string(twips));
    }
    int currentY() const override { return m_y; }
    void setColorMode(bool color) override { m_p.line(std::string("print-mode ") + (color ? "color" : "mono")); }
    void newPage() override
    {
        flushOpenLine();
        m_y = 0;
        m_p.line("print-page");
    }
    void endDoc() override
    {
        flushOpenLine();
        m_y = 0;
        m_p.line("print-end");
    }

protected:
    void emitLine(const std::string& text) override
    {
        m_p.quotedLine(PrintHead, text);
        m_y += static_cast<int>(std::lround(m_points * 20 * 1.2));
    }

private:
    void flushOpenLine()
    {
        if (lineOpen())
            printItems({});
    }

    ScriptPlatform& m_p;
    double m_points = 10;
    int m_y = 0;
};

// A window's drawing area: each finished line becomes a draw line, a clearing a clear line.
class ScriptDrawingArea : public DrawingArea {
public:
    ScriptDrawingArea(ScriptPlatform& p, const Form& f) : m_p(p), m_form(f) {}

    void clear() override
    {
        m_y = 0;
        m_p.line("clear " + m_form.name());
    }
    void setFont(const std::string&, double) override {}
    void setForeColor(Rgb) override {}
    void setCurrentY(int twips) override { m_y = twips; }
    int currentY() const override { return m_y; }

protected:
    void emitLine(const std::string& text) override
    {
        // A multi search draws five lines for every entry it lists.
        m_p.quotedLine(m_head, text);
        m_y += 195; // a line of the window's default font
    }

private:
    ScriptPlatform& m_p;
    const Form& m_form;
    const std::string m_head = "draw " + m_form.name() + " \"";
    int m_y = 0;
};

} // namespace

DrawingArea& ScriptPlatform::drawingArea(Form& f)
{
    auto& area = m_drawingAreas[&f];
    if (!area)
        area = std::make_unique<ScriptDrawingArea>(*this, f);
    return *area;
}

ScriptPlatform::ScriptPlatform(std::ostream& transcript)
    : m_out(transcript), m_printer(std::make_unique<ScriptPrinter>(*this)), m_pending(new char[BufferBytes])
{
}

ScriptPlatform::~ScriptPlatform() { flushPending(); }

void ScriptPlatform::line(const std::string& text)
{
    // Through the same buffer as the caption lines: a find asks a question at every match, and
    // each question written out at once would cost a write of its own.
    pend(text.data(), text.size());
    pend("\n", 1);
}

void ScriptPlatform::formLoaded(Form& f) { line("load " + f.name()); }
void ScriptPlatform::formShown(Form& f) { line("show " + f.name()); }

void ScriptPlatform::formUnloaded(Form& f)
{
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [&](const Scheduled& s) { return s.form == &f; }),
                   m_timers.end());
    line("unload " + f.name());
}

void ScriptPlatform::captionChanged(Form& f)
{
    // A scan comes here once per entry it examines. The line's head is kept for the window named
    // last (windows live as long as the program).
    if (m_captionForm != &f) {
        m_captionHead.assign("caption ").append(f.name()).append(" \"");
        m_captionForm = &f;
        m_lastCaptionAt = NoLine;
    }
    const std::string& caption = f.caption();
    const auto [from, to] = f.captionChange();
    const std::size_t size = m_captionHead.size() + caption.size() + 2;
    // A counting caption changes a digit or two from the one told before: when that line is still
    // in the buffer, it is copied and the digits written over it. Reading the caption whole right
    // after its digits were written would wait for them on most processors.
    if (m_lastCaptionAt != NoLine && f.captionVersion() == m_lastCaptionVersion + 1 && size == m_lastCaptionSize &&
        to <= caption.size() && to - from <= 8 && m_pendingSize + size <= BufferBytes) {
        char* const line = m_pending.get() + m_pendingSize;
        std::memcpy(line, m_pending.get() + m_lastCaptionAt, size);
        bool plain = true;
        for (std::size_t i = from; i < to; ++i) {
            const char c = caption[i];
            plain = plain && c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
            line[m_captionHead.size() + i] = c;
        }
        if (plain) {
            m_lastCaptionAt = m_pendingSize;
            m_lastCaptionVersion = f.captionVersion();
            m_pendingSize += size;
            return;
        }
    }
    // Kept only when each byte of the caption stands as one byte in the line, in its place.
    const std::size_t at = pendQuoted(m_captionHead, caption);
    m_lastCaptionAt = at != NoLine && m_pendingSize - at == size ? at : NoLine;
    m_lastCaptionSize = size;
    m_lastCaptionVersion = f.captionVersion();
}

void ScriptPlatform::statusChanged(Form& f, int panel)
{
    // Exports and Media Counting come here once per entry they examine.
    if (m_statusForm != &f || m_statusPanel != panel) {
        m_statusHead.assign("status ").append(f.name()).append(" ").append(std::to_string(panel)).append(" \"");
        m_statusForm = &f;
        m_statusPanel = panel;
    }
    pendQuoted(m_statusHead, f.statusPanels()[static_cast<std::size_t>(panel - 1)]);
}

std::size_t ScriptPlatform::pendQuoted(const std::string& head, const std::string& text)
{
    // Lines gather in a buffer of our own, written out in large pieces. A text that needs neither
    // escapes nor conversion is copied and checked in one pass; any other is written there byte by
    // byte, each as the transcript has it (a byte becomes at most three).
    const std::size_t most = head.size() + 3 * text.size() + 2;
    if (most > BufferBytes) {
        std::string l = head.substr(0, head.size() - 1) + q(text) + '\n';
        return pend(l.data(), l.size());
    }
    if (m_pendingSize + most > BufferBytes)
        flushPending();
    const std::size_t at = m_pendingSize;
    char* const start = m_pending.get() + at;
    char* to = start;
    copyHead(to, head);
    to += head.size();
    if (text.size() >= 16 && copyPlain(to, text.data(), text.size()))
        to += text.size();
    else
        to = putTranscribed(to, text);
    to[0] = '"';
    to[1] = '\n';
    m_pendingSize += static_cast<std::size_t>(to + 2 - start);
    return at;
}

std::size_t ScriptPlatform::pend(const char* text, std::size_t size)
{
    if (m_pendingSize + size > BufferBytes)
        flushPending();
    if (size > BufferBytes) {
        m_out.write(text, static_cast<std::streamsize>(size));
        return NoLine;
    }
    const std::size_t at = m_pendingSize;
    std::memcpy(m_pending.get() + at, text, size);
    m_pendingSize += size;
    return at;
}

void ScriptPlatform::flushPending()
{
    m_lastCaptionAt = NoLine;
    if (m_pendingSize == 0)
        return;
    m_out.write(m_pending.get(), static_cast<std::streamsize>(m_pendingSize));
    m_pendingSize = 0;
}

void ScriptPlatform::focusChanged(Form& f, const Control& c) { line("focus " + f.name() + "." + c.name); }

void ScriptPlatform::timersChanged(Form& f)
{
    for (const auto& t : f.timers()) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [&](const Scheduled& s) { return s.form == &f && s.timer == t.name; });
        if (t.enabled && it == m_timers.end())
            m_timers.push_back({&f, t.name, clockMs() + t.intervalMs, t.intervalMs});
        else if (!t.enabled && it != m_timers.end())
            m_timers.erase(it);
    }
}

void ScriptPlatform::programEnded()
{
    m_timers.clear();
    line("end");
}

MsgResult ScriptPlatform::showMessage(const std::string& prompt, MsgButtons buttons, MsgIcon icon,
                                      const std::string& title, bool secondDefault)
{
    std::string head = std::string("message title=") + q(title) + " icon=" + iconName(icon) + " buttons=" +
                       buttonsName(buttons) + " default=" + (secondDefault ? "2" : "1") + " text=" + q(prompt);
    MsgResult r = MsgResult::OK;
    if (!m_answers.empty() && m_answers.front().kind == Answer::Kind::Button &&
        buttonFor(m_answers.front().value, buttons)) {
        r = *buttonFor(m_answers.front().value, buttons);
        m_answers.pop_front();
    } else if (buttons != MsgButtons::OK) {
        line(head + " -> ?");
        throw ScriptError("no fitting answer queued for the message box");
    }
    line(head + " -> " + resultName(r));
    return r;
}

std::string ScriptPlatform::askText(const std::string& prompt, const std::string& title)
{
    std::string head = "input title=" + q(title) + " prompt=" + q(prompt);
    if (m_answers.empty() || m_answers.front().kind != Answer::Kind::Text) {
        line(head + " -> ?");
        throw ScriptError("no typed text queued for the input box");
    }
    std::string answer = m_answers.front().value;
    m_answers.pop_front();
    line(head + " -> " + quote(answer));
    return codepage::fromUtf8(answer);
}

std::string ScriptPlatform::fileDialog(DialogKind kind, const std::string& title, const std::string& filter,
                                       unsigned flags, const std::string& initial)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", flags);
    std::string head = std::string("dialog ") + (kind == DialogKind::Open ? "open" : "save") + " title=" + q(title) +
                       " filter=" + q(filter) + " flags=" + hex + " initial=" + q(initial);
    if (m_answers.empty() || m_answers.front().kind != Answer::Kind::File) {
        line(head + " -> ?");
        throw ScriptError("no file queued for the file dialog");
    }
    std::string answer = m_answers.front().value;
    m_answers.pop_front();
    line(head + " -> " + quote(answer));
    return answer;
}

void ScriptPlatform::beep() { line("beep"); }

std::optional<PictureSize> ScriptPlatform::pictureSize(const std::string& hostPath) { return jpegSize(hostPath); }

void ScriptPlatform::copyPictureToClipboard(const std::string&, PictureSize size)
{
    line("clipboard " + std::to_string(size.width) + "x" + std::to_string(size.height));
}

Printer& ScriptPlatform::printer() { return *m_printer; }

void ScriptPlatform::startCommand(const std::string& commandLine) { line("start " + q(commandLine)); }

void ScriptPlatform::startJob(const std::string& commandLine)
{
    startCommand(commandLine);
    m_jobRunning = commandLine;
}

JobEnd ScriptPlatform::waitForJob()
{
    JobEnd end;
    if (!m_jobs.empty()) {
        end = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    line("job " + q(m_jobRunning) + " -> " + std::to_string(end.status) + " " + q(end.output));
    return end;
}

void ScriptPlatform::openHelp(const std::string& hostPath) { line("help " + quote(hostPath)); }

std::optional<std::string> ScriptPlatform::readRegistry(const std::string& key, const std::string& value)
{
    if (m_registryFile.empty())
        return std::nullopt;
    return readRegistryFile(m_registryFile, key, value);
}

long long ScriptPlatform::clockMs()
{
    if (!m_clockSet) {
        m_clockMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
        m_clockSet = true;
    }
    return m_clockMs;
}

void ScriptPlatform::setClock(long long epochSeconds)
{
    long long shift = epochSeconds * 1000 - clockMs();
    m_clockFromScenario = true;
    m_clockMs = epochSeconds * 1000;
    for (auto& t : m_timers)
        t.dueMs += shift;
}

void ScriptPlatform::wait(double seconds, Application& app)
{
    const long long target = clockMs() + static_cast<long long>(std::llround(seconds * 1000));
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Scheduled& a, const Scheduled& b) { return a.dueMs < b.dueMs; });
        if (next == m_timers.end() || next->dueMs > target || app.ended())
            break;
        m_clockMs = next->dueMs;
        Form* form = next->form;
        std::string name = next->timer;
        next->dueMs += std::max(1, next->intervalMs);
        form->timer(name);
    }
    m_clockMs = target;
}

DateTime ScriptPlatform::now()
{
    std::time_t t = static_cast<std::time_t>(clockMs() / 1000);
    std::tm tm {};
    // A clock set by the scenario is read as written; the host's clock in the host's time zone.
    if (m_clockFromScenario)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace melodrion
