#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::multi_window {

// The multi window: the matches of a search, eight to a page. It has menus only.
inline constexpr auto Window = "frmMulti";
inline constexpr auto FileMenu = "mnuMulti";
inline constexpr auto PrintShownItem = "mnuPrint";
inline constexpr auto SaveShownItem = "mnuExport";
inline constexpr auto ExportByIdentityItem = "mnuSaveAllIdentity";
inline constexpr auto ExportByComposerItem = "mnuSaveAll";
inline constexpr auto MenuKeyItem = "mnuMenu";
inline constexpr auto ExitItem = "mnuExit";
inline constexpr auto ViewMenu = "mnuView";
inline constexpr auto ByOpusNumberItem = "mnuTelos";
inline constexpr auto FindMenu = "mnuSearch";
inline constexpr auto FindIdentityItem = "mnuEpo";
inline constexpr auto FindComposerItem = "mnuOno";
inline constexpr auto FindTitleItem = "mnuTitlos";
inline constexpr auto FindOrchestraItem = "mnuAlloi";
inline constexpr auto FindSoloistsItem = "mnuEkdot";
inline constexpr auto FindCoverItem = "mnuCover";
inline constexpr auto FindAnyNameItem = "mnuAnyAuthorTitle";
inline constexpr auto SeekMenu = "mnuSearch1";
inline constexpr auto SeekComposerTitleItem = "mnuAuthorTitle";
inline constexpr auto SeekTitleOrchestraItem = "mnuTitleAlloi";
inline constexpr auto SeekOrchestraSoloistsItem = "mnuAlloiEkdot";
inline constexpr auto SeekTitleSoloistsItem = "mnuTitleEkdot";
inline constexpr auto SeekComposerOrchestraItem = "mnuAuthorAlloi";
inline constexpr auto SeekComposerSoloistsItem = "mnuAuthorEkdot";
inline constexpr auto LookupMenu = "mnuLookup";
inline constexpr auto LookupComposerItem = "mnuIDComposer";
inline constexpr auto LookupTitleItem = "mnuIDtitle";
inline constexpr auto LookupOrchestraItem = "mnuIDorchestra";
inline constexpr auto LookupSoloistsItem = "mnuISsoloists";
inline constexpr auto LookupCoverItem = "mnuIDcover";
inline constexpr auto IdSearchMenu = "mnuIDSearch";
inline constexpr auto IdSearchComposerTitleItem = "mnuIDComposerTitle";
inline constexpr auto IdSearchComposerOrchestraItem = "mnuIDComposerOrchestra";
inline constexpr auto IdSearchComposerSoloistItem = "mnuIDComposerSoloist";
inline constexpr auto IdSearchComposerCoverItem = "mnuIDComposerCover";
inline constexpr auto HelpMenu = "mnuHelp";
inline constexpr auto ShortcutKeysItem = "mnuHelp1";
inline constexpr auto HelpItem = "mnuHelp2";
inline constexpr auto AboutItem = "mnuAbout";

} // namespace melodrion::multi_window
