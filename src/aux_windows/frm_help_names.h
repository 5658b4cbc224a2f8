#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::help_window {

// The shortcut keys window; its key lines are Label3 onwards, numbered as they are laid out.
inline constexpr auto Window = "frmHelp";
inline constexpr auto LeftFrame = "Frame1";
inline constexpr auto RightFrame = "Frame2";
inline constexpr auto LeftHeading = "Label1";
inline constexpr auto RightHeading = "Label2";
inline constexpr auto OkButton = "Command1";

} // namespace melodrion::help_window
