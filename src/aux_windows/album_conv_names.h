#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::dedication_window {

// The dedication window.
inline constexpr auto Window = "AlbumConv";
inline constexpr auto HeadingLabel = "Label1";
inline constexpr auto TextBox = "Text1";

} // namespace melodrion::dedication_window
