/*
 * Turns a finished site summary into the site's fixed files: style sheet, script, a data script
 * and the HTML pages. The writer at the end builds each page's main part as ready HTML and passes
 * it to a common frame, where placeholders in a template are replaced; the data script is built
 * separately as one JavaScript object. The summary is only read here, so its counts, letters and
 * index pieces must be complete beforehand. Site title and letter labels are handled as UTF-8,
 * while composer and kind names are code-page text, so the two need different escaping calls.
 */
#include "html_site_pages.h"

#include "html_site.h"
#include "html_text.h"
#include "site_assets.h"

#include <cctype>

namespace melodrion::exchange {

namespace {

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again and cannot make the loop endless. The pattern must not be empty, since an
// empty one is found at every position.
void replaceAll(std::string& s, std::string_view what, std::string_view with)
{
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// Only exactly 1 takes the singular: 1 gives "1 entry", 0 and 2 give "0 entries" and "2 entries".
// The words are not escaped, so callers pass plain literals.
std::string countText(std::int64_t n, const char* one, const char* many)
{
    std::string out;
    appendDecimal(out, n);
    out += ' ';
    out += n == 1 ? one : many;
    return out;
}

// A code-page text as an element's content, marked as Greek when it holds Greek letters.
void appendTextElement(std::string& out, const char* tag, std::string_view cp1253, std::string_view fallback)
{
    out += '<';
    out += tag;
    if (holdsGreek(cp1253))
        out += " lang=\"el\"";
    out += '>';
    // An empty name still gives the link a visible text. The fallback is added unescaped and must
    // therefore already be valid HTML.
    if (cp1253.empty())
        out += fallback;
    else
        appendHtmlText(out, cp1253);
    out += "</";
    out += tag;
    out += '>';
}

// The title is plain UTF-8 and is escaped here, but the main part goes in as it is, so its builder
// must have escaped every text in it.
std::string page(const SiteSummary& s, const char* kind, const std::string& title, const std::string& main)
{
    std::string html(kSitePage);
    std::string escapedTitle, site;
    appendHtmlUtf8(escapedTitle, title);
    appendHtmlUtf8(site, s.title);
    std::string entries;
    appendDecimal(entries, s.entries);
    const std::string_view current = " aria-current=\"page\"";
    // At most one navigation entry is marked as current. The kind "composer" matches none of the
    // three, so a single composer's page marks nothing.
    replaceAll(html, "{{CURRENT_START}}", std::string_view(kind) == "start" ? current : "");
    replaceAll(html, "{{CURRENT_COMPOSERS}}", std::string_view(kind) == "composers" ? current : "");
    replaceAll(html, "{{CURRENT_MEDIA}}", std::string_view(kind) == "media" ? current : "");
    replaceAll(html, "{{TITLE}}", escapedTitle);
    replaceAll(html, "{{SITE}}", site);
    replaceAll(html, "{{PAGE}}", kind);
    replaceAll(html, "{{ENTRIES}}", entries);
    replaceAll(html, "{{MAIN}}", main); // last: the main part holds the catalogue's texts
    return html;
}

std::string startMain(const SiteSummary& s)
{
    std::string m = "<h1>";
    appendHtmlUtf8(m, s.title);
    m += "</h1>\n<section id=\"start\" aria-labelledby=\"start-heading\">\n"
         "<h2 id=\"start-heading\">The collection at a glance</h2>\n<p class=\"facts\">";
    m += "<strong>" + countText(s.entries, "entry", "entries") + "</strong> on <strong>" +
         countText(s.media, "medium", "media") + "</strong>, by <strong>" +
         countText(s.composers, "composer", "composers") + "</strong>.</p>\n";
    // Without top composers the heading is left out too, rather than standing above an empty list.
    if (!s.topComposers.empty()) {
        m += "<h2>Composers with most entries</h2>\n<ol>\n";
        for (const auto& c : s.topComposers) {
            m += "<li><a href=\"composer.html?c=";
            appendDecimal(m, c.id);
            m += "\">";
            appendTextElement(m, "span", c.name, "(no composer)");
            m += "</a> (" + countText(c.entries, "entry", "entries") + ")</li>\n";
        }
        m += "</ol>\n";
    }
    m += "<h2>Ways in</h2>\n<ul>\n<li><a href=\"composers.html\">Composers from A to Z</a></li>\n"
         "<li><a href=\"media.html\">By medium</a></li>\n"
         "<li><a href=\"#q\">Search</a>: type in the box above; the address of a search (index.html?q=words) can be "
         "sent to someone.</li>\n</ul>\n</section>\n";
    return m;
}

std::string composersMain(const SiteSummary& s)
{
    std::string m = "<h1>Composers</h1>\n<nav aria-label=\"Composers by letter\">\n<ul class=\"letters\">\n";
    for (const auto& l : s.letters) {
        std::string label;
        appendHtmlUtf8(label, l.label);
        m += "<li><a href=\"composers.html?l=";
        for (const unsigned char c : l.label) { // the letter as an address part
            static constexpr char Hex[] = "0123456789ABCDEF";
            // ASCII letters and digits stay, and every other byte becomes %XX: "#" gives %23, and
            // a Greek capital omega, CE A9 in UTF-8, gives %CE%A9. The unsigned type keeps the
            // isalnum argument valid and the shifted value within 0 to 15; the 0x80 test keeps out
            // high bytes that a locale may count as letters.
            if (std::isalnum(c) && c < 0x80) {
                m += static_cast<char>(c);
            } else {
                m += '%';
                m += Hex[c >> 4];
                m += Hex[c & 0xF];
            }
        }
        m += "\" data-letter=\"" + label + "\" aria-label=\"" + label + ", " +
             countText(l.composers, "composer", "composers") + "\">" + label + "</a></li>\n";
    }
    m += "</ul>\n</nav>\n<div id=\"content\" aria-live=\"polite\"></div>\n";
    return m;
}

// Takes no summary because the page is the same for all composers: the links carry the id as
// "?c=", and the heading and the loading text are only placeholders.
std::string composerMain()
{
    return "<h1 id=\"page-heading\">Composer</h1>\n<div id=\"content\"><p class=\"status\">Loading\u2026</p></div>\n";
}

std::string mediaMain(const SiteSummary& s)
{
    std::string m = "<h1 id=\"page-heading\">Media</h1>\n<div id=\"content\">\n<p class=\"facts\">" +
                    countText(s.media, "medium", "media") +
                    " as Media Counting counts them, by the first word of their identity:</p>\n<ul class=\"columns\">\n";
    for (const auto& k : s.kinds) {
        m += "<li><a href=\"media.html?k=";
        appendDecimal(m, k.id);
        m += "\">";
        appendTextElement(m, "span", k.name, "(no identity)");
        m += "</a> (" + countText(k.media, "medium", "media") + ", " + countText(k.entries, "entry", "entries") +
             ")</li>\n";
    }
    m += "</ul>\n</div>\n";
    return m;
}

// Writes a single assignment to a global variable. The inner arrays have no keys, so the order of
// their values is the format: icons are pairs, and a letter is its label followed by its list of
// piece numbers. A change here must be matched by whatever reads the data.
std::string siteData(const SiteSummary& s)
{
    std::string d = "var MELODRION_SITE = {\"title\":";
    appendJsUtf8(d, s.title);
    // Gives the piece size along with the data, so that a piece can be worked out from an entry's
    // number: with 512, entry 512 is in piece 0 and entry 513 in piece 1.
    d += ",\"chunk\":";
    appendDecimal(d, EntriesPerPiece);
    d += ",\"entries\":";
    appendDecimal(d, s.entries);
    d += ",\"last\":";
    appendDecimal(d, s.lastOpus);
    d += ",\n\"icons\":[";
    for (std::size_t i = 0; i < s.icons.size(); ++i) {
        d += i ? ",[" : "[";
        appendJsUtf8(d, s.icons[i].first);
        d += ',';
        appendJsUtf8(d, s.icons[i].second);
        d += ']';
    }
    d += "],\n\"letters\":[";
    for (std::size_t i = 0; i < s.letters.size(); ++i) {
        d += i ? ",[" : "[";
        appendJsUtf8(d, s.letters[i].label);
        d += ",[";
        for (std::size_t k = 0; k < s.letters[i].pieces.size(); ++k) {
            if (k)
                d += ',';
            appendDecimal(d, s.letters[i].pieces[k]);
        }
        d += "]]";
    }
    d += "],\n\"words\":[";
    for (std::size_t i = 0; i < s.indexFirstWords.size(); ++i) {
        if (i)
            d += i % 16 == 0 ? ",\n" : ",";
        // The separator chosen above breaks the line before words 16, 32 and so on; the break lies
        // between array elements and does not change the data.
        appendJsUtf8(d, s.indexFirstWords[i]);
    }
    // The pieces are named SHARD-N: given as the number of pieces of each shard, in order (an
    // empty shard as 0, so that the later ones keep their numbers).
    d += "],\n\"wordShards\":[";
    std::vector<std::int64_t> perShard;
    for (const std::string& name : s.indexPieces) {
        // Only the number before the dash counts: "0-0", "0-1" and "2-0" give [2,0,1]. The part
        // behind it is dropped, so the counts describe the names only if each shard's pieces are
        // numbered without gaps. A name that does not begin with a number makes stoul throw.
        const auto shard = static_cast<std::size_t>(std::stoul(name.substr(0, name.find('-'))));
        if (perShard.size() <= shard)
            perShard.resize(shard + 1, 0);
        ++perShard[shard];
    }
    for (std::size_t i = 0; i < perShard.size(); ++i) {
        if (i)
            d += ',';
        appendDecimal(d, perShard[i]);
    }
    d += "]};\n";
    return d;
}

} // namespace

// Only puts files into the set; completing it is left to the caller. The start page bears the site
// title alone, the others put their own name before it, and all titles are passed unescaped
// because the page frame escapes them.
void writeSitePages(FolderSet& site, const SiteSummary& s)
{
    site.put("site.css", kSiteStyle);
    site.put("site.js", kSiteScript);
    site.put("data/site.js", siteData(s));
    site.put("index.html", page(s, "start", s.title, startMain(s)));
    site.put("composers.html", page(s, "composers", "Composers \u2014 " + s.title, composersMain(s)));
    site.put("composer.html", page(s, "composer", "Composer \u2014 " + s.title, composerMain()));
    site.put("media.html", page(s, "media", "Media \u2014 " + s.title, mediaMain(s)));
}

} // namespace melodrion::exchange
