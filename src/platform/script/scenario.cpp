/*
 * Drives a running program from a text script. runScenario reads it line by line,
 * splitScenarioLine cuts a command into words, and play looks the first word up in the Verbs table
 * and runs its entry. An entry acts on a window as a person would, writes out its state, moves the
 * clock, or queues an answer in the ScriptPlatform. Queued answers are taken when a message box,
 * input box, file dialog or job asks for one, so they must stand before the command that leads to
 * it. A command that cannot be played throws ScriptError, which ends the run.
 */
#include "scenario.h"

#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/keys.h"
#include "script_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace melodrion {

// A quoted word ends at its closing quote even when no blank follows: "a"b gives the two words a
// and b. An empty pair of quotes gives an empty word, the way to pass empty text to a command.
std::optional<std::vector<std::string>> splitScenarioLine(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // The carriage return counts as a blank, so a scenario with CR LF line ends plays the
        // same.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash that ends the line has nothing to escape and is kept as it is; the
                // quote is then still open, so the line is refused below.
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    switch (e) {
                    case 'r': w += '\r'; break;
                    case 'n': w += '\n'; break;
                    case 't': w += '\t'; break;
                    // Covers the escaped quote and backslash; an unknown escape gives its own
                    // letter, \q being q.
                    default: w += e; break;
                    }
                    continue;
                }
                w += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            // Quotes and backslashes have no meaning once an unquoted word has begun: a"b is one
            // word of three characters.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return words;
}

namespace {

std::string q(const std::string& cp1253) { return quote(codepage::toUtf8(cp1253)); }

void writeState(Form& f, ScriptPlatform& out)
{
    out.line("state " + f.name() + " caption=" + q(f.caption()) + " width=" + std::to_string(f.width()) +
             " height=" + std::to_string(f.height()));
    for (const auto& c : f.controls()) {
        std::string l = "control " + f.name() + "." + c->name + " text=" + q(c->text) +
                        " visible=" + (c->visible ? "1" : "0") + " enabled=" + (c->enabled ? "1" : "0");
        if (c->kind == ControlKind::Button || c->kind == ControlKind::Label)
            l += " caption=" + q(c->caption);
        if (c->kind == ControlKind::Image || c->kind == ControlKind::PictureBox) {
            // Only the file name is written, so the transcript does not depend on the folder the
            // picture lies in.
            if (c->picture.empty())
                l += " picture=none";
            else
                l += " picture=" + quote(std::filesystem::path(c->picture).filename().string()) + " size=" +
                     std::to_string(c->pictureWidth) + "x" + std::to_string(c->pictureHeight);
            l += std::string(" border=") + (c->border ? "1" : "0");
            if (c->kind == ControlKind::Image)
                l += " box=" + std::to_string(c->rect.width) + "x" + std::to_string(c->rect.height);
        }
        if (c->kind == ControlKind::ComboBox)
            l += " items=" + std::to_string(c->items.size());
        out.line(l);
    }
    for (const auto& m : f.menus())
        if (!m.separator)
            out.line("menu " + f.name() + "." + m.name + " caption=" + q(m.caption) +
                     " enabled=" + (m.enabled ? "1" : "0"));
    // Panels are numbered from 1, as in the platform's status lines: element 0 is panel 1.
    for (size_t p = 0; p < f.statusPanels().size(); ++p)
        out.line("panel " + f.name() + " " + std::to_string(p + 1) + " " + q(f.statusPanels()[p]));
}

// "YYYY-MM-DD HH:MM", a date and time that exist; timegm alone would turn the 13th month or the
// 31st of April into some other day without a word.
std::optional<long long> parseClock(const std::string& s)
{
    std::tm tm {};
    static constexpr char pattern[] = "dddd-dd-dd dd:dd";
    if (s.size() != sizeof pattern - 1)
        return std::nullopt;
    // Checking each character first means the sscanf below fills all five numbers; %d alone would
    // also take signs and leading blanks.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i])
            return std::nullopt;
    int y, mo, d, h, mi;
    std::sscanf(s.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // The time is read as UTC, and ScriptPlatform::now() turns a scenario's clock back the same
    // way, so 14:30 reads as 14:30 in any host time zone.
    const std::time_t t = timegm(&tm);
    std::tm back {};
    gmtime_r(&t, &back);
    // timegm carries overflowing fields on, so a date that does not exist comes back changed:
    // 2023-02-29 returns as 1 March, month 2 against 1, and is refused. 24:00 fails too, as hour 0
    // of the next day.
    if (back.tm_year != y - 1900 || back.tm_mon != mo - 1 || back.tm_mday != d || back.tm_hour != h ||
        back.tm_min != mi)
        return std::nullopt;
    return static_cast<long long>(t);
}

// Finds WINDOW.NAME or NAME (in the active window).
std::pair<Form*, std::string> target(Application& app, const std::string& word)
{
    // The first dot splits the word, so a name may hold further dots. Whether the window has that
    // name is left to the caller to check.
    auto dot = word.find('.');
    if (dot != std::string::npos) {
        Form* f = app.findForm(word.substr(0, dot));
        if (!f || !f->isLoaded())
            throw ScriptError("no loaded window " + word.substr(0, dot));
        return {f, word.substr(dot + 1)};
    }
    Form* f = app.activeForm();
    if (!f)
        throw ScriptError("no active window");
    return {f, word};
}

using Words = std::vector<std::string>;

// The scenario's commands, an entry each: the command word, how many words its line has (the
// command's own counted; 0 when the command checks them itself) and what it does.
struct Verb {
    const char* name;
    std::size_t words;
    void (*play)(const Words& w, Application& app, ScriptPlatform& p);
};

// The entries are stored as plain function pointers, so their lambdas can capture nothing:
// whatever a command needs must come through the three parameters.
const Verb Verbs[] = {
    {"type", 2, [](const Words& w, Application&, ScriptPlatform& p) {
         // Queued in UTF-8 as the scenario has it; askText converts it to the code page when it
         // takes it.
         p.queue({ScriptPlatform::Answer::Kind::Text, w[1]});
     }},
    {"file", 2, [](const Words& w, Application&, ScriptPlatform& p) {
         p.queue({ScriptPlatform::Answer::Kind::File, w[1]});
     }},
    {"press", 2, [](const Words& w, Application&, ScriptPlatform& p) {
         // Only the button's name is checked here. Whether the message box has that button shows
         // when the box opens: Yes queued for an OK/Cancel box stops the scenario there.
         if (w[1] != "OK" && w[1] != "Cancel" && w[1] != "Yes" && w[1] != "No")
             throw ScriptError("unknown button " + w[1]);
         p.queue({ScriptPlatform::Answer::Kind::Button, w[1]});
     }},
    {"job", 0, [](const Words& w, Application&, ScriptPlatform& p) {
         if (w.size() != 2 && w.size() != 3)
             throw ScriptError("'job' takes a status and an optional output");
         char* endp = nullptr;
         const long status = std::strtol(w[1].c_str(), &endp, 10);
         // The empty word needs its own test: strtol reads it as 0 and stops at the terminating
         // null, just as after a valid number.
         if (w[1].empty() || *endp != '\0' || status < 0 || status > 255)
             throw ScriptError("job status must be 0 to 255: " + w[1]);
         // The output is converted here, since waitForJob treats it as code page text and turns it
         // back into UTF-8 for the transcript.
         p.queueJob({static_cast<int>(status), w.size() > 2 ? codepage::fromUtf8(w[2]) : std::string()});
     }},
    {"key", 2, [](const Words& w, Application& app, ScriptPlatform&) {
         auto chord = parseKeyChord(w[1]);
         if (!chord)
             throw ScriptError("unknown key " + w[1]);
         Form* f = app.activeForm();
         if (!f)
             throw ScriptError("no active window");
         f->key(*chord);
     }},
    {"click", 2, [](const Words& w, Application& app, ScriptPlatform&) {
         auto [f, name] = target(app, w[1]);
         if (!f->hasControl(name) && !f->hasMenu(name))
             throw ScriptError("unknown control " + w[1]);
         f->click(name);
     }},
    {"set", 3, [](const Words& w, Application& app, ScriptPlatform&) {
         auto [f, name] = target(app, w[1]);
         if (!f->hasControl(name))
             throw ScriptError("unknown control " + w[1]);
         const Control& c = f->control(name);
         if (c.kind != ControlKind::TextBox && c.kind != ControlKind::ComboBox)
             throw ScriptError(w[1] + " is not a text box or a list");
         f->userEdit(name, codepage::fromUtf8(w[2]));
     }},
    {"select", 3, [](const Words& w, Application& app, ScriptPlatform&) {
         auto [f, name] = target(app, w[1]);
         if (!f->hasControl(name) || f->control(name).kind != ControlKind::ComboBox)
             throw ScriptError("unknown list " + w[1]);
         std::string item = codepage::fromUtf8(w[2]);
         const auto& items = f->control(name).items;
         // Items are held in the code page, so the converted word is compared; the error names the
         // word as the scenario wrote it.
         if (std::find(items.begin(), items.end(), item) == items.end())
             throw ScriptError("no item " + w[2] + " in " + w[1]);
         f->select(name, item);
     }},
    {"close", 2, [](const Words& w, Application& app, ScriptPlatform&) {
         Form* f = app.findForm(w[1]);
         if (!f || !f->isLoaded())
             throw ScriptError("no loaded window " + w[1]);
         f->close();
     }},
    {"wait", 2, [](const Words& w, Application& app, ScriptPlatform& p) {
         char* end = nullptr;
         double s = std::strtod(w[1].c_str(), &end);
         if (end == w[1].c_str() || *end || s < 0)
             throw ScriptError("bad seconds " + w[1]);
         // The platform's clock stands still between commands. Timers due within these seconds
         // fire in order of their due times, each with the clock set to its moment.
         p.wait(s, app);
     }},
    {"clock", 2, [](const Words& w, Application&, ScriptPlatform& p) {
         auto t = parseClock(w[1]);
         if (!t)
             throw ScriptError("bad clock " + w[1]);
         // Running timers shift with the clock: one due in 500 ms is still due in 500 ms, so
         // setting the clock fires none.
         p.setClock(*t);
     }},
    {"state", 0, [](const Words& w, Application& app, ScriptPlatform& p) {
         if (w.size() > 2)
             throw ScriptError("'state' takes at most one argument");
         Form* f = w.size() == 2 ? app.findForm(w[1]) : app.activeForm();
         if (!f || !f->isLoaded())
             throw ScriptError("no loaded window " + (w.size() == 2 ? w[1] : std::string("(active)")));
         writeState(*f, p);
     }},
};

void play(const Words& w, Application& app, ScriptPlatform& p)
{
    const std::string& cmd = w[0];
    for (const Verb& v : Verbs) {
        if (cmd != v.name)
            continue;
        // The count includes the command word, the message does not: 'set' has 3 words and is said
        // to take 2 arguments.
        if (v.words != 0 && w.size() != v.words)
            throw ScriptError("'" + cmd + "' takes " + std::to_string(v.words - 1) + " argument(s)");
        v.play(w, app, p);
        return;
    }
    throw ScriptError("unknown command " + cmd);
}

} // namespace

int runScenario(std::istream& scenario, Application& app, ScriptPlatform& p)
{
    std::string line;
    int number = 0;
    while (std::getline(scenario, line)) {
        // Comments and blank lines count too, so the number in an error line matches the scenario
        // file.
        ++number;
        // A comment is skipped before its words are read: it may hold a lone double quote.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        auto words = splitScenarioLine(line);
        try {
            if (!words)
                throw ScriptError("unterminated quote");
            if (words->empty())
                continue;
            // Tested after comments and blank lines are skipped, so these may follow the program's
            // end, while any command there, even 'state', is an error.
            if (app.ended())
                throw ScriptError("the program has ended");
            play(*words, app, p);
        } catch (const ScriptError& e) {
            // Playing stops at the first error and later lines are not read. Other exceptions are
            // not caught here and pass on to the caller.
            p.line("error " + quote("line " + std::to_string(number) + ": " + e.what()));
            return 3;
        }
    }
    return 0;
}

} // namespace melodrion
