#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::splash_window {

// The splash window, shown at start and by a click on a picture of the record window.
inline constexpr auto Window = "frmSplash";
inline constexpr auto TitleLabel = "Label1";
inline constexpr auto SubtitleLabel = "Label2";
inline constexpr auto VersionLabel = "Label3";
inline constexpr auto CloseTimer = "tmrSplash";

} // namespace melodrion::splash_window
