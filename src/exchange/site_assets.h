#pragma once

#include <string_view>

namespace melodrion::exchange {

// The site's page template, style sheet and script (src/exchange/site/), built into the program.
extern const std::string_view kSitePage;
extern const std::string_view kSiteStyle;
extern const std::string_view kSiteScript;

} // namespace melodrion::exchange
