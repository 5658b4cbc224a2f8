#pragma once

// The names of the controls and menu items of one window, as its window definition gives them:
// scenarios, transcripts and the help text use them, so they stay as they are. Every use in the
// code goes through these constants; a handler bound to a name the window lacks is refused.

namespace melodrion::record_window {

// The record window: one entry of the catalogue at a time.
inline constexpr auto Window = "frmIstoriki";

// The finds of the top row, and MULTI.
inline constexpr auto FindIdentityButton = "cmdFindISBN";
inline constexpr auto FindComposerButton = "cmdFindAuthor";
inline constexpr auto FindTitleButton = "cmdFindTitle";
inline constexpr auto FindOrchestraButton = "cmdFindAlloi";
inline constexpr auto FindSoloistsButton = "cmdFindEkdot";
inline constexpr auto FindCoverButton = "cmdCover";
inline constexpr auto MultiButton = "cmdMulti";

// The six fields and their labels ("epo", "onoma", "titlos", "alloi", "ekdot", "sp").
inline constexpr auto IdentityLabel = "Label1";
inline constexpr auto IdentityBox = "txtEpo";
inline constexpr auto ComposerLabel = "Label2";
inline constexpr auto ComposerBox = "txtOno";
inline constexpr auto TitleLabel = "Label3";
inline constexpr auto TitleBox = "txtTitlos";
inline constexpr auto OrchestraLabel = "Label8";
inline constexpr auto ConductorLabel = "Label4";
inline constexpr auto OrchestraBox = "txtAlloi";
inline constexpr auto SoloistsLabel = "Label5";
inline constexpr auto SoloistsBox = "txtEkdot";
inline constexpr auto CoverLabel = "Label6";
inline constexpr auto CoverBox = "txtSp";

// The media icon of the identity, and the pictures that open the splash window.
inline constexpr auto MediaIcon = "Image1";
inline constexpr auto FieldsPicture = "Picture3";
inline constexpr auto EditRowLeftPicture = "Picture1";
inline constexpr auto EditRowRightPicture = "Picture2";

// Under the fields, and the button row.
inline constexpr auto FirstButton = "CmdFirst";
inline constexpr auto ResortNotice = "Label18";
inline constexpr auto LastButton = "CmdLast";
inline constexpr auto ExitButton = "cmdExit";
inline constexpr auto OpusNumberButton = "cmdFindcode";
inline constexpr auto PrintButton = "cmdEndPrint";
inline constexpr auto PreviousButton = "cmdPrevious";
inline constexpr auto NextButton = "cmdNext";
inline constexpr auto ToPrintButton = "cmdPrint";
inline constexpr auto ImageButton = "Command10";
inline constexpr auto ExpandButton = "Command5";

// The edit row, shown by EXPAND.
inline constexpr auto PasteButton = "cmdPaste";
inline constexpr auto SaveButton = "cmdCorrect";
inline constexpr auto NewButton = "cmdNew";

// The lookup lists, their titles and Add buttons.
inline constexpr auto ComposersList = "Combo1";
inline constexpr auto ComposersTitle = "Label9";
inline constexpr auto AddComposerButton = "Command1";
inline constexpr auto ConductorsList = "Combo2";
inline constexpr auto ConductorsTitle = "Label10";
inline constexpr auto AddConductorButton = "Command2";
inline constexpr auto TitlesList = "Combo3";
inline constexpr auto TitlesTitle = "Label11";
inline constexpr auto AddTitleButton = "Command3";
inline constexpr auto OrchestrasList = "Combo4";
inline constexpr auto OrchestrasTitle = "Label12";
inline constexpr auto AddOrchestraButton = "Command4";
inline constexpr auto InstrumentsList = "Combo5";
inline constexpr auto InstrumentsTitle = "Label13";
inline constexpr auto SoloistsAKList = "Combo6";
inline constexpr auto SoloistsAKTitle = "Label14";
inline constexpr auto AddSoloistAKButton = "Command6";
inline constexpr auto SoloistsLZList = "Combo7";
inline constexpr auto SoloistsLZTitle = "Label15";
inline constexpr auto AddSoloistLZButton = "Command7";
inline constexpr auto VocalList = "Combo8";
inline constexpr auto VocalTitle = "Label16";
inline constexpr auto AddVocalButton = "Command8";
inline constexpr auto LabelsList = "Combo9";
inline constexpr auto LabelsTitle = "Label17";
inline constexpr auto AddLabelButton = "Command9";

// The cover panel, right of the narrow window.
inline constexpr auto CoverCaption = "Label19";
inline constexpr auto BackCoverLabel = "Label20";
inline constexpr auto CoverPicture = "Image2";

// The menus and their items.
inline constexpr auto FileMenu = "mnuFile";
inline constexpr auto CoverImageItem = "mnuCoverImage";
inline constexpr auto BackUpItem = "mnuBackUp";
inline constexpr auto MediaCountingItem = "mnuCountMedia";
inline constexpr auto MenuKeyItem = "mnuMenu";
inline constexpr auto ExitItem = "mnuEnd";
inline constexpr auto ViewMenu = "mnuView";
inline constexpr auto NextItem = "mnuNext";
inline constexpr auto PreviousItem = "mnuPrevious";
inline constexpr auto MultiModeItem = "mnuMulti";
inline constexpr auto EditMenu = "mnuEdit";
inline constexpr auto NewItem = "mnuNew";
inline constexpr auto SaveItem = "mnuSave";
inline constexpr auto PasteItem = "mnuPaste";
inline constexpr auto DeleteItem = "mnuDelete";
inline constexpr auto FindMenu = "mnuFind";
inline constexpr auto OpusNumberItem = "mnuCodeNo";
inline constexpr auto FindIdentityItem = "mnuISBN";
inline constexpr auto FindComposerItem = "mnuAuthor";
inline constexpr auto FindTitleItem = "mnuTitle";
inline constexpr auto FindOrchestraItem = "mnuAlloi";
inline constexpr auto FindSoloistsItem = "mnuEkdot";
inline constexpr auto FindCoverItem = "mnuCover";
inline constexpr auto FindAnyNameItem = "mnuAnyAuthorTitle";
inline constexpr auto SeekMenu = "mnuSeek";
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
inline constexpr auto LookupSoloistsItem = "mnuIDsoloists";
inline constexpr auto LookupCoverItem = "mnuIDcover";
inline constexpr auto IdSearchMenu = "mnuIDSearch";
inline constexpr auto IdSearchComposerTitleItem = "mnuIDComposerTitle";
inline constexpr auto IdSearchComposerOrchestraItem = "mnuIDComposerOrchestra";
inline constexpr auto IdSearchComposerSoloistItem = "mnuIDComposerSoloist";
inline constexpr auto IdSearchComposerCoverItem = "mnuIDComposerCover";
inline constexpr auto SortMenu = "mnuSort";
inline constexpr auto SortByComposerItem = "mnuSortComp";
inline constexpr auto SortByIdentityItem = "mnuSortId";
inline constexpr auto PrintRangeMenu = "mnuPrintRangeMenu";
inline constexpr auto PrintCollectionItem = "mnuPrintCollection";
inline constexpr auto PrintForFilingItem = "mnuPrintRange";
inline constexpr auto DedicationMenu = "mnuDedication";
inline constexpr auto DedicationItem = "mnuDedicationItem";
inline constexpr auto HelpMenu = "mnuAbout";
inline constexpr auto ShortcutKeysItem = "mnuHelp";
inline constexpr auto HelpItem = "mnuHelp1";
inline constexpr auto AboutItem = "mnuAbout1";

} // namespace melodrion::record_window
