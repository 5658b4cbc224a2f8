#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::cover_window {

// The enlarged cover windows: one for the front cover, one for the back, laid out alike.
inline constexpr auto FrontWindow = "frmCoverImage";
inline constexpr auto BackWindow = "frmBackImage";
inline constexpr auto WidePicture = "Image1";
inline constexpr auto TallPicture = "Image2";
inline constexpr auto CopyWideButton = "Command1";
inline constexpr auto CopyTallButton = "Command2";

} // namespace melodrion::cover_window
