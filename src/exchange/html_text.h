#pragma once

#include "text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// Code-page text as UTF-8 inside HTML: & < > " and ' as character references, so that no text of
// an entry can open an element or an attribute. Control characters become blanks.
void appendHtmlText(std::string& out, std::string_view cp1253);
// UTF-8 text inside HTML, escaped the same way.
void appendHtmlUtf8(std::string& out, std::string_view utf8);

// Code-page text as a JavaScript (and JSON) string literal in UTF-8, quotes included. Besides the
// quote and the backslash, < > and & are written as \u escapes, so that no text can end a script
// element or begin markup wherever the data goes.
void appendJsString(std::string& out, std::string_view cp1253);
// UTF-8 text as such a literal.
void appendJsUtf8(std::string& out, std::string_view utf8);

// Whether code-page text holds a Greek letter (its element is then marked lang="el").
bool holdsGreek(std::string_view cp1253);

} // namespace melodrion::exchange
