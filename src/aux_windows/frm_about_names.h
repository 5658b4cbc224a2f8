#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::about_window {

// The about box.
inline constexpr auto Window = "frmAbout";
inline constexpr auto IconPicture = "picIcon";
inline constexpr auto TitleLabel = "lblTitle";
inline constexpr auto VersionLabel = "lblVersion";
inline constexpr auto CollectionSizeLabel = "lblCollectionSize";
inline constexpr auto DescriptionLabel = "lblDescription";
inline constexpr auto DisclaimerLabel = "lblDisclaimer";
inline constexpr auto ShadowRule = "Line1";
inline constexpr auto LightRule = "Line2";
inline constexpr auto OkButton = "cmdOK";
inline constexpr auto SystemInfoButton = "cmdSysInfo";

} // namespace melodrion::about_window
