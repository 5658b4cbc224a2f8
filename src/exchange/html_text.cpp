/*
 * Escapes text for HTML and script literals in one pass: stretches of plain bytes are copied or
 * converted from the code page whole, and a table function for the target supplies what replaces
 * the bytes between them.
 */
#include "html_text.h"

#include "text.h"

namespace melodrion::exchange {

namespace {

const char* htmlEscape(unsigned char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
    }
}

const char* jsEscape(unsigned char c)
{
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '<': return "\\u003c";
    case '>': return "\\u003e";
    case '&': return "\\u0026";
    default: return nullptr;
    }
}

template <class Escape>
void appendEscaped(std::string& out, std::string_view text, bool codePage, Escape escape)
{
    std::size_t from = 0;
    auto plain = [&](std::size_t to) {
        if (to <= from)
            return;
        // The source is scanned before conversion, so the replacements, which are plain ASCII, are
        // not converted again.
        if (codePage)
            appendUtf8(out, text.substr(from, to - from));
        else
            out.append(text.substr(from, to - from));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control characters turn into blanks before the table is asked, so a line break cannot
        // split a string literal. In UTF-8 the bytes of longer characters are all from 0x80 up and
        // match no case.
        const char* e = c < 0x20 || c == 0x7F ? " " : escape(c);
        if (!e)
            continue;
        plain(i);
        out += e;
        from = i + 1;
    }
    plain(text.size());
}

} // namespace

void appendHtmlText(std::string& out, std::string_view cp1253) { appendEscaped(out, cp1253, true, htmlEscape); }

void appendHtmlUtf8(std::string& out, std::string_view utf8) { appendEscaped(out, utf8, false, htmlEscape); }

void appendJsString(std::string& out, std::string_view cp1253)
{
    out += '"';
    appendEscaped(out, cp1253, true, jsEscape);
    out += '"';
}

void appendJsUtf8(std::string& out, std::string_view utf8)
{
    out += '"';
    appendEscaped(out, utf8, false, jsEscape);
    out += '"';
}

bool holdsGreek(std::string_view cp1253)
{
    for (const char c : cp1253) {
        const auto b = static_cast<unsigned char>(c);
        // In code page 1253, 0xBB and 0xBD are a quotation mark and a fraction among the accented
        // capitals, and 0xD2 is unassigned.
        if ((b >= 0xC0 && b <= 0xFE && b != 0xD2) || b == 0xA2 || (b >= 0xB8 && b <= 0xBF && b != 0xBB && b != 0xBD))
            return true;
    }
    return false;
}

} // namespace melodrion::exchange
