/*
 * Keeps one constant row for each of the Studio's commands, or for a run of ids at the table's
 * end, and answers questions about them by scanning the rows from the top. A caller comes in with
 * an id, a dotted name or a pressed key and leaves with a row, a menu text or a command id.
 * KeyTableOf turns an accelerator table's id into the table bit that FindKey filters by. Prompts
 * builds its UTF-16 string table on the first call and keeps it. Nothing here changes after that,
 * so rows and references handed out stay valid while the program runs.
 */
#include "studio/shell/commands/VQCommandTable.h"

#include <algorithm>
#include <vector>

#include "foundation/text/VQString.h"

namespace {

using E = VQCommandEnabled;
using C = VQCommandChecked;
using namespace VQCommandKeyTables;

// These are bits, so a row joins them with |, as stage.removeSelection does with kCtrl | kShift.
// FindKey compares the whole set for equality, so a chord with one more or one less modifier is a
// different key. A plain key such as F6 has 0 here.
constexpr uint8_t kShift = VQCommandKey::kShift, kCtrl = VQCommandKey::kControl, kAlt = VQCommandKey::kAlt;
// Windows virtual-key codes of the keys below.
constexpr uint16_t kKeyBack = 0x08, kKeyPrior = 0x21, kKeyNext = 0x22, kKeyInsert = 0x2D, kKeyDelete = 0x2E,
                   kKeyF1 = 0x70, kKeyF6 = 0x75;

// Fills a VQCommandKey by position: modifiers, virtual key, tables. It has to be constexpr because
// the rows of kCommands, a constexpr array, call it. The last argument is a set of table bits:
// kFrame | kEditing puts Ctrl+S in two tables from a single entry. Letters are given as uppercase
// characters, since Windows numbers its letter keys by their uppercase ASCII codes. A lowercase
// 'p' is 0x70, which is F1.
constexpr VQCommandKey Key(uint8_t modifiers, uint16_t virtualKey, uint8_t tables) {
    return {modifiers, virtualKey, tables};
}
// The document's two tables.
constexpr uint8_t kDocument = kEditing | kLimited;

// clang-format off
// The edited text on the stage decides the text tools' states.
constexpr E kText = E::kTextTools;
// Stands beside kText in every text.* row, so the enabled state and the check mark of these
// commands are both taken from the text tools. A change to either constant reaches all of those
// rows at once, down to the line spacing items.
constexpr C kTextChecked = C::kTextTools;

// Rows are filled by position, and one that stops early leaves its remaining members to the
// defaults of VQCommand, which is why a row that gives keys must also spell out the values before
// them. Searches run from the top and stop at the first match, so ids, names and chords must not
// repeat: a later duplicate could not be found. One physical key may serve several rows if the
// modifiers differ: in kEditing, Shift+Del is edit.cut, Ctrl+Del is stage.deleteActor and
// Ctrl+Shift+Del is stage.removeSelection. The last two rows also carry a last id.
constexpr VQCommand kCommands[] = {
    // ---- the file and the program ----
    {VQFileCommands::kNew, "file.new", "&New Presentation...", "Create a new presentation on an installed theme\nNew Presentation", -1, E::kAlways, C::kNever,
     {Key(kCtrl, 'N', kEditing)}},
    {VQFileCommands::kOpen, "file.open", "&Open...", "Open a presentation\nOpen", -1, E::kAlways, C::kNever,
     {Key(kCtrl, 'O', kFrame | kEditing)}},
    {VQFileCommands::kClose, "file.close", "Close &Presentation",
     "Close the active Corvantide Studio presentation document\nClose Presentation", 25, E::kDocumentOpen},
    {VQFileCommands::kSave, "file.save", "&Save", "Save the active document\nSave", 26, E::kDocumentOpen, C::kNever,
     {Key(kCtrl, 'S', kFrame | kEditing)}},
    {VQFileCommands::kSaveAs, "file.saveAs", "Save &As...", "Save the active document with a new name\nSave As", 24,
     E::kDocumentOpen},
    {VQFileCommands::kPrintSetup, "file.printSetup", "P&rint Setup...",
     "Change the printer and printing options\nPrint Setup", -1, E::kAlways},
    {VQFileCommands::kPrint, "file.print", "&Print...", "Print the active document\nPrint", -1, E::kDocumentOpen,
     C::kNever, {Key(kCtrl, 'P', kEditing)}},
    {VQFileCommands::kPrintPreview, "file.printPreview", "Print Pre&view", "Display full pages\nPrint Preview", -1,
     E::kDocumentOpen},
    {VQFileCommands::kCloseFile, "file.closeFile", "&Close", "Close the open presentation\nClose File", -1,
     E::kDocumentOpen},
    {VQFileCommands::kSaveAndCloseFile, "file.saveAndCloseFile", "Save And Close File",
     "Save and close the current file\nSave And Close File", -1, E::kDocumentOpen},
    {VQFileCommands::kSaveAndClose, "file.saveAndClose", "Save and Close",
     "Save and then close the current Corvantide Studio presentation document\nSave and Close", -1,
     E::kDocumentOpen},
    {VQFileCommands::kExit, "file.exit", "E&xit", "Close the Studio, offering to save the open presentation\nExit",
     -1, E::kAlways},

    // ---- editing ----
    {VQEditCommands::kUndo, "edit.undo", "&Undo", "Undo the last action\nUndo", 12, E::kUndoAvailable, C::kNever,
     {Key(kAlt, kKeyBack, kDocument), Key(kCtrl, 'Z', kDocument)}},
    {VQEditCommands::kRedo, "edit.redo", "&Redo", "Redo the previously undone action\nRedo", 13, E::kRedoAvailable,
     C::kNever, {Key(kCtrl, 'Y', kDocument)}},
    // The web views cut, copy and paste, and the stage where no web frame is active.
    {VQEditCommands::kCut, "edit.cut", "Cu&t", "Cut the selection and put it on the Clipboard\nCut", -1,
     E::kWebFrameOnly, C::kWebFrame, {Key(kShift, kKeyDelete, kEditing), Key(kCtrl, 'X', kEditing)}},
    {VQEditCommands::kCopy, "edit.copy", "&Copy", "Copy the selection and put it on the Clipboard\nCopy", -1,
     E::kWebFrameOnly, C::kWebFrame, {Key(kCtrl, 'C', kEditing), Key(kCtrl, kKeyInsert, kEditing)}},
    {VQEditCommands::kPaste, "edit.paste", "&Paste", "Insert Clipboard contents\nPaste", 0, E::kWebFrameOnly,
     C::kWebFrame, {Key(kCtrl, 'V', kEditing), Key(kShift, kKeyInsert, kEditing)}},
    {VQEditCommands::kSelectAll, "edit.selectAll", "Select &All", "Select the entire document\nSelect All", -1,
     E::kAsDrawn, C::kNever, {Key(kCtrl, 'A', kEditing)}},

    // ---- help ----
    {VQHelpCommands::kHelp, "help.help", "&Help", "Display help for current task or command\nHelp", 39, E::kAlways,
     C::kNever, {Key(0, kKeyF1, kDocument)}},
    {VQHelpCommands::kContextHelp, "help.context", "&What's This?",
     "Display help for clicked on buttons, menus and windows\nHelp", -1, E::kAsDrawn, C::kNever,
     {Key(kShift, kKeyF1, kDocument)}},
    {VQHelpCommands::kAbout, "help.about", "&About Corvantide Studio...",
     "Show the program's version and build\nAbout Corvantide Studio", -1, E::kAlways},
    // Opening the maker's pages in the desktop's browser is still to come.
    {VQHelpCommands::kHomePage, "help.homePage", "&Support Web Site", "Visit the support web site\nSupport", 36,
     E::kNotBuilt},
    {VQHelpCommands::kVideoTutorials, "help.videoTutorials", "&Video Tutorials",
     "Watch the video tutorials\nVideo Tutorials", 37, E::kNotBuilt},

    // ---- the frame's panes and status bar ----
    {VQFrameCommands::kNextPane, "frame.nextPane", "Ne&xt Pane", "Switch to the next window pane\nNext Pane", -1,
     E::kAsDrawn, C::kNever, {Key(0, kKeyF6, kEditing)}},
    {VQFrameCommands::kPreviousPane, "frame.previousPane", "Pre&vious Pane",
     "Switch back to the previous window pane\nPrevious Pane", -1, E::kAsDrawn, C::kNever,
     {Key(kShift, kKeyF6, kEditing)}},
    {VQFrameCommands::kCancelOperation, "frame.cancelOperation", "Cancel", "\nCancel Operation"},
    {VQFrameCommands::kZoomSlider, "frame.zoom", "Zoom", "\nZoom"},
    {VQFrameCommands::kZoomPane, "frame.zoomLevel", "Zoom Level", "\nZoom level"},

    // ---- the workspaces ----
    {VQWorkspaceIds::kPresentations, "workspace.presentations", "&Presentations", "Presentations", -1, E::kWorkspace,
     C::kCurrentWorkspace},
    {VQWorkspaceIds::kThemes, "workspace.themes", "T&hemes",
     "Navigate to Theme Selection view to open and existing theme or create a new one.\nThemes", -1, E::kAlways,
     C::kCurrentWorkspace},
    {VQWorkspaceIds::kAuthoring, "workspace.authoring", "&Authoring", "Authoring", -1, E::kWorkspace,
     C::kCurrentWorkspace},
    {VQWorkspaceIds::kPublish, "workspace.publish", "P&ublish", "Publish", -1, E::kWorkspace, C::kCurrentWorkspace},
    {VQWorkspaceIds::kResources, "workspace.resources", "&Resources", "Resources", -1, E::kWorkspace,
     C::kCurrentWorkspace},
    {VQWorkspaceIds::kHelp, "workspace.help", "&Help", "Help", -1, E::kWorkspace, C::kCurrentWorkspace},

    // ---- the looks ----
    {VQLookIds::kWindows2000, "look.windows2000", "Windows &2000", "Draw the Studio in the Windows 2000 look\nWindows 2000",
     -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kOfficeXP, "look.officeXP", "Office &XP", "Draw the Studio in the Office XP look\nOffice XP", -1,
     E::kAlways, C::kCurrentLook},
    {VQLookIds::kWindowsXP, "look.windowsXP", "&Windows XP", "Draw the Studio in the Windows XP look\nWindows XP", -1,
     E::kAlways, C::kCurrentLook},
    {VQLookIds::kOffice2003, "look.office2003", "Office 200&3", "Draw the Studio in the Office 2003 look\nOffice 2003",
     -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kVisualStudio2005, "look.visualStudio2005", "Visual Studio.NET 200&5",
     "Draw the Studio in the Visual Studio.NET 2005 look\nVisual Studio.NET 2005", -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlueStyle, "look.blueStyle", "&Blue Style", "Draw the Studio in the Blue Style look\nBlue Style", -1,
     E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlackStyle, "look.blackStyle", "B&lack Style", "Draw the Studio in the Black Style look\nBlack Style",
     -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kSilverStyle, "look.silverStyle", "&Silver Style",
     "Draw the Studio in the Silver Style look\nSilver Style", -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kAquaStyle, "look.aquaStyle", "&Aqua Style", "Draw the Studio in the Aqua Style look\nAqua Style", -1,
     E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlueSolid, "look.blueSolid", "B&lue Solid", "Draw the Studio in the Blue Solid look\nBlue Solid", -1,
     E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlueStainless, "look.blueStainless", "Bl&ue Stainless",
     "Draw the Studio in the Blue Stainless look\nBlue Stainless", -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlackSolid, "look.blackSolid", "&Black Solid", "Draw the Studio in the Black Solid look\nBlack Solid",
     -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kBlackStainless, "look.blackStainless", "Black &Stainless",
     "Draw the Studio in the Black Stainless look\nBlack Stainless", -1, E::kAlways, C::kCurrentLook},
    {VQLookIds::kAqua, "look.aqua", "&Aqua", "Draw the Studio in the Aqua look\nAqua", -1, E::kAlways,
     C::kCurrentLook},
    {VQLookIds::kSilver, "look.silver", "&Silver", "Draw the Studio in the Silver look\nSilver", -1, E::kAlways,
     C::kCurrentLook},

    // ---- the web frames ----
    {VQWebCommands::kFindThemes, "web.findThemes", "Find Themes", "Find Themes", -1, E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kCustomerSite, "web.customerSite", "Customer Site",
     "Navigate to the Corvantide customer web site.\nCustomer Site", -1, E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kSupport, "web.support", "Support", "Navigate to the Corvantide support web site.\nSupport", -1,
     E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kTutorials, "web.tutorials", "Tutorials",
     "Navigate to the Corvantide tutorials web site.\nTutorials", -1, E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kIntegratedHelp, "web.integratedHelp", "Integrated Help",
     "Navigate to the Corvantide integrated help view.\nHelp", -1, E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kNavigateBack, "web.back", "Navigate &Back", "Go back to the previous page\nNavigate Back", 31,
     E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kNavigateForward, "web.forward", "Navigate &Forward", "Go forward to the next page\nNavigate Forward",
     32, E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kCut, "web.cut", "Cu&t", "Cut the selection and put it on the Clipboard\nCut", -1, E::kWebFrame,
     C::kWebFrame},
    {VQWebCommands::kCopy, "web.copy", "&Copy", "Copy the selection and put it on the Clipboard\nCopy", -1,
     E::kWebFrame, C::kWebFrame},
    {VQWebCommands::kPaste, "web.paste", "&Paste", "Insert Clipboard contents\nPaste", -1, E::kWebFrame, C::kWebFrame},

    // ---- the caption movie's steps ----
    {VQStepCommands::kRecentPresentations, "step.recentPresentations", "Recent Presentations",
     "Show the recent presentations\nRecent Presentations"},
    {VQStepCommands::kSelectTheme, "step.selectTheme", "Select &Theme", "Select the theme of the presentation\nSelect Theme", -1, E::kDocumentFrame},
    {VQStepCommands::kPresentation, "step.presentation", "Presentati&on", "Edit the presentation\nPresentation", -1, E::kDocumentFrame},
    {VQStepCommands::kPublish, "step.publish", "Pu&blish", "Publish the presentation\nPublish", -1, E::kDocumentFrame},

    // ---- the stage ----
    {VQStageCommands::kDeleteActor, "stage.deleteActor", "Delete Actor",
     "Delete the selected Actor from all Scenes.\nDelete Actor", 27, E::kStage, C::kNever,
     {Key(kCtrl, kKeyDelete, kEditing)}},
    {VQStageCommands::kMoveToFront, "stage.moveToFront", "Move Selection To Front",
     "Move selected Actor to front\nMove Selection to Front", -1, E::kStage, C::kNever,
     {Key(kCtrl, kKeyPrior, kEditing)}},
    {VQStageCommands::kMoveToBack, "stage.moveToBack", "Move Selection To Back",
     "Move selected Actor to back\nMove Selection to Back", -1, E::kStage, C::kNever,
     {Key(kCtrl, kKeyNext, kEditing)}},
    {VQStageCommands::kMoveUp, "stage.moveUp", "Move Selection Up", "Move selected Actor to up\nMove Selection Up", -1,
     E::kStage, C::kNever, {Key(0, kKeyPrior, kEditing)}},
    {VQStageCommands::kMoveBack, "stage.moveBack", "Move Selection Back", "Move selected Actor back\nMove Selection Back",
     -1, E::kStage, C::kNever, {Key(0, kKeyNext, kEditing)}},
    {VQStageCommands::kRemoveSelection, "stage.removeSelection", "Remove Selection",
     "Transition the selected Actor off the stage.\nRemove Selection", 35, E::kStage, C::kNever,
     {Key(kCtrl | kShift, kKeyDelete, kEditing)}},
    {VQStageCommands::kTransformActor, "stage.transformActor", "Transform Actor",
     "Add a transform action to the selected Actor.\nAdd Transform Action", 35, E::kStage},
    {VQStageCommands::kAddContent, "stage.addContent", "Apply Add Content Action",
     "Create an Add Content action to the selected Actor", 35, E::kStage},

    // ---- the sound tools and the transform tools ----
    {VQSoundCommands::kLoopForever, "sound.loopForever", "Loop Infinitely",
     "Loop the selected sound infinitely\nLoop Infinitely", -1, E::kStage},
    {VQSoundCommands::kLoopCount, "sound.loopCount", "Loop Count",
     "Set the number of times the selected sound should loop\nLoop Count", -1, E::kStage},
    {VQSoundCommands::kAddVolumeAction, "sound.addVolumeAction", "Add Sound Volume Action",
     "Add a sound volume action for the selected sound object\nAdd Sound Volume Action", 35, E::kStage},
    {VQSoundCommands::kAddBalanceAction, "sound.addBalanceAction", "Add Sound Balance Action",
     "Add a sound balance action for the selected sound object\nAdd Sound Balance Action", 35, E::kStage},
    {VQSoundCommands::kFinalVolume, "sound.finalVolume", "Final Sound Volume",
     "Set the final sound volume\nFinal Sound Volume", -1, E::kStage},
    {VQSoundCommands::kVolumeDuration, "sound.volumeDuration", "Sound Volume Duration",
     "Set the duration in seconds to change the sound volume\nSound Volume Duration", -1, E::kStage},
    {VQSoundCommands::kFinalBalance, "sound.finalBalance", "Final Sound Balance",
     "Set the final sound balance\nFinal Sound Balance", -1, E::kStage},
    {VQSoundCommands::kBalanceDuration, "sound.balanceDuration", "Sound Balance Duration",
     "Set the duration in seconds to change the sound balance\nSound Balance Duration", -1, E::kStage},
    {VQSoundCommands::kInitialVolume, "sound.initialVolume", "Initial Sound Volume",
     "Set the initial sound volume\nInitial Sound Volume", -1, E::kStage},
    {VQSoundCommands::kInitialBalance, "sound.initialBalance", "Initial Sound Balance",
     "Set the intial sound balance\nInitial Sound Balance", -1, E::kStage},
    {VQTransformCommands::kDuration, "transform.duration", "Duration", "Set the duration of the transform\nDuration", -1,
     E::kStage},
    {VQTransformCommands::kOpacity, "transform.opacity", "Opacity", "Set the opacity of the actor\nOpacity", -1,
     E::kStage},
    {VQTransformCommands::kClearOpacity, "transform.clearOpacity", "Clear Opacity",
     "Clear the opacity of the actor\nClear Opacity", -1, E::kStage},

    // ---- the presentation's settings ----
    {VQSettingsCommands::kDisplayAspect, "settings.displayAspect", "Display Aspect Ratio",
     "Select the display aspect ratio for the presentation.\nDisplay Aspect Ratio", -1, E::kDocumentOpen},
    // The colour button waits for the presentation's settings.
    {VQSettingsCommands::kCustomizeAspect, "settings.customizeAspect", "Customize Aspect...",
     "Customize the display aspect ratio for the presentation.\nCustomize Aspect Ratio", -1, E::kStage},
    {VQSettingsCommands::kBackgroundColor, "settings.backgroundColor", "Background Color",
     "Change the background color for the presentation.\nPresentation Background Color", -1, E::kNotBuilt},
    {VQSettingsCommands::kGalleryBar, "settings.galleryBar", "&Gallery Tool Bar",
     "Show or hide the gallery toolbar\nShow/Hide Gallery Tool Bar", -1, E::kDocumentFrame},
    {VQSettingsCommands::kCurrentActBar, "settings.currentActBar", "&Current Act Bar",
     "Show or hide the current presentation act preview bar\nShow/Hide Current Act Bar", -1, E::kDocumentFrame},
    {VQSettingsCommands::kActsBar, "settings.actsBar", "Presentation Act&s Bar",
     "Show or hide the Presentation Acts bar\nShow/Hide Presentation Acts Bar", -1, E::kDocumentFrame},
    {VQSettingsCommands::kSequenceBar, "settings.sequenceBar", "Se&quence Bar",
     "Show or hide the presentation sequencer bar\nShow/Hide Sequence Bar", -1, E::kDocumentFrame},
    {VQSettingsCommands::kRemoveActorsWithNewAct, "settings.removeActorsWithNewAct", "Remove Actors When Adding Acts",
     "Remove all existing Actors when adding a new Act to the presentation\nRemove Actors When Adding Acts", -1,
     E::kStage},
    {VQSettingsCommands::kClicksStopPlayback, "settings.clicksStopPlayback", "Mouse Clicks Stop Playback",
     "Allow mouse clicks on the stage to stop presentation preview.\nMouse Clicks Stop Playback", -1, E::kStage},
    {VQSettingsCommands::kAutoSaveInterval, "settings.autoSaveInterval", "Auto Save Interval",
     "Set the auto-save interval in minutes.  Set this value to zero to disable auto-save.\nAuto Save Interval"},

    // ---- publishing ----
    {VQPublishCommands::kViewer, "publish.viewer", "Publish to Viewer",
     "Publish the presentation for the Viewer\nPublish to Viewer", -1, E::kDocumentOpen},
    {VQPublishCommands::kProjector, "publish.projector", "Publish to Projector",
     "Publish the presentation as a stand-alone Projector\nPublish to Projector", -1, E::kDocumentOpen},
    {VQPublishCommands::kFlash, "publish.flash", "Publish to Adobe\u00AE Flash\u00AE",
     "Publish the presentation as a stand-alone Flash movie with an HTML page\nPublish to Adobe\u00AE Flash\u00AE", -1,
     E::kDocumentOpen},
    {VQPublishCommands::kPrintOptions, "publish.printOptions", "Print Options",
     "Change the print options\nPrint Options"},
    {VQPublishCommands::kWayfold, "publish.wayfold", "Preview and Publish eWayfold\u2122",
     "Preview, change settings and publish for the eWayfold\u2122.\nPreview and Publish eWayfold\u2122"},
    {VQPublishCommands::kSocialMedia, "publish.socialMedia", "Publish For Social Media",
     "Publish the presentation for sharing on social media\nPublish For Social Media"},
    {VQPublishCommands::kPlaybackButtons, "publish.playbackButtons", "Include Playback Buttons",
     "Adds play/pause and mute/unmute button controls to the published Corvantide.  Only applies to Adobe Flash and "
     "social media publishing types.\nInclude Playback Buttons"},
    {VQPublishCommands::kClicksAdvancePlayback, "publish.clicksAdvancePlayback", "Mouse Clicks Advance Playback",
     "Select this option to allow you to advance the presentation by clicking your mouse anywhere in the "
     "presentation playback window..\nMouse Clicks Advance Playback"},
    {VQPublishCommands::kPrintLayout, "publish.printLayout", "Print Layout",
     "Select take away print layout.\nPrint Layout"},
    {VQPublishCommands::kIncludeTitle, "publish.includeTitle", "Include Title",
     "Include presentation title in printed take aways.\nInclude Title"},
    {VQPublishCommands::kIncludePageNumbers, "publish.includePageNumbers", "Include Page Numbers",
     "Include page numbers in printed take aways.\nInclude Page Numbers"},
    {VQPublishCommands::kIncludeLabels, "publish.includeLabels", "Include Labels",
     "Include a label on each deliver point's snapshot that includes Act name and Scene number.\nInclude Labels"},
    {VQPublishCommands::kPrintOptionsDone, "publish.printOptionsDone", "Done",
     "Go back to publish settings, completing print option modification.\nDone"},
    {VQPublishCommands::kTitleFont, "publish.titleFont", "Title Font Face",
     "Change the printed title font face.\nTitle Font Face"},
    {VQPublishCommands::kTitleSize, "publish.titleSize", "Title Font Size",
     "Change the printed title font size.\nTitle Font Size"},
    {VQPublishCommands::kBodyFont, "publish.bodyFont", "Body Font Face",
     "Change the printed body font used for all text other than the title.\nBody Font Face"},
    {VQPublishCommands::kBodySize, "publish.bodySize", "Body Font Size",
     "Change the printed body font size used for all text other than the title.\nBody Font Size"},
    {VQPublishCommands::kTitleText, "publish.titleText", "Title",
     "Specify a title to print at the top of each printed page\nTitle"},
    {VQPublishCommands::kTitleBold, "publish.titleBold", "Bold", "Make the title text bold.\nBold"},
    {VQPublishCommands::kTitleItalic, "publish.titleItalic", "Italic", "Italicize the title text.\nItalic"},
    {VQPublishCommands::kTitleUnderline, "publish.titleUnderline", "Underline", "Underline the title text.\nUnderline"},
    {VQPublishCommands::kTitleColor, "publish.titleColor", "Text Color", "Change the title text color.\nText Color"},
    {VQPublishCommands::kBodyBold, "publish.bodyBold", "Bold", "Make the body text bold.\nBold"},
    {VQPublishCommands::kBodyItalic, "publish.bodyItalic", "Italic", "Italicize the body text.\nItalic"},
    {VQPublishCommands::kBodyUnderline, "publish.bodyUnderline", "Underline", "Underline the body text.\nUnderline"},
    {VQPublishCommands::kBodyColor, "publish.bodyColor", "Text Color", "Change the body text color.\nText Color"},
    {VQPublishCommands::kWayfoldPublish, "publish.wayfoldPublish", "Publish eWayfold\u2122",
     "Publish the eWayfold\u2122 for the current presentation.\nPublish eWayfold\u2122", -1, E::kDocumentOpen},
    {VQPublishCommands::kWayfoldLayout, "publish.wayfoldLayout", "eWayfold\u2122 Layouts",
     "Select an eWayfold\u2122 layout.\neWayfold Layout\u2122"},
    {VQPublishCommands::kWayfoldDone, "publish.wayfoldDone", "Done",
     "Go back to publish settings, completing eWayfold\u2122 option modification.\nDone"},
    {VQPublishCommands::kSharingTitle, "publish.sharingTitle", "Presentation Title",
     "Set the title for the presentation as you want it to be displayed on social media sites.\nPresentation Title"},
    {VQPublishCommands::kSharingDescription, "publish.sharingDescription", "Presentation Description",
     "Set the description for the presentation as you want it to be displayed on social media sites.\nPresentation "
     "Description"},
    {VQPublishCommands::kSharingDone, "publish.sharingDone", "Done",
     "Go back to publish settings, completing social media sharing.\nDone"},
    {VQPublishCommands::kSharingUpload, "publish.sharingUpload", "Upload Corvantide for Sharing",
     "Upload this Corvantide for sharing on social media sites.\nUpload Corvantide for Sharing"},
    {VQPublishCommands::kSharingApp, "publish.sharingApp", "Corvantide Facebook\u00AE App",
     "Browse to the Corvantide Facebook\u00AE application so you can post any of your shared Corvantides to your "
     "wall.\nCorvantide Facebook\u00AE App"},
    {VQPublishCommands::kSharingManage, "publish.sharingManage", "Manage Your Corvantides",
     "Manage your social media shared Corvantides.\nManage Your Corvantides"},

    // ---- the text tools ----
    {VQTextCommands::kBold, "text.bold", "Bold", "Make the selected text bold\nBold", -1, kText, kTextChecked},
    {VQTextCommands::kChangeCase, "text.changeCase", "Change Case",
     "Change all the selected text to UPPERCASE, lowercase, or other common capitalizations\nChange Case", -1, kText, kTextChecked},
    {VQTextCommands::kClearFormatting, "text.clearFormatting", "Clear Formatting",
     "Clear all the formatting from the selection\nClear Formatting", -1, kText, kTextChecked},
    {VQTextCommands::kFontColor, "text.fontColor", "Font Color", "Change the text color\nFont Color", -1, kText, kTextChecked},
    {VQTextCommands::kFont, "text.font", "Font", "Change the font face\nFont", -1, kText, kTextChecked},
    {VQTextCommands::kFontSize, "text.fontSize", "Font Size", "Change the font size\nFont Size", -1, kText, kTextChecked},
    {VQTextCommands::kGrowFont, "text.growFont", "Grow Font", "Increase the font size\nGrow Font", -1, kText, kTextChecked},
    {VQTextCommands::kItalic, "text.italic", "Italic", "Italicize the selected text\nItalic", -1, kText, kTextChecked},
    {VQTextCommands::kShrinkFont, "text.shrinkFont", "Shrink Font", "Decrease the font size\nShrink Font", -1, kText, kTextChecked},
    {VQTextCommands::kUnderline, "text.underline", "Underline", "Underline the selected text\nUnderline", -1, kText, kTextChecked},
    {VQTextCommands::kSentenceCase, "text.sentenceCase", "&Sentence case",
     "Capitalize the first letter of each sentence\nSentence case", -1, kText, kTextChecked},
    {VQTextCommands::kLowercase, "text.lowercase", "&lowercase", "Change the selected text to lowercase\nlowercase", -1, kText, kTextChecked},
    {VQTextCommands::kUppercase, "text.uppercase", "&UPPERCASE", "Change the selected text to uppercase\nUPPERCASE", -1, kText, kTextChecked},
    {VQTextCommands::kCapitalize, "text.capitalize", "&Capitalize Each Word",
     "Capitalize the first letter of each word\nCapitalize Each Word", -1, kText, kTextChecked},
    {VQTextCommands::kToggleCase, "text.toggleCase", "&tOGGLE cASE", "Reverse the case of each letter\ntOGGLE cASE", -1, kText, kTextChecked},
    {VQTextCommands::kAlignLeft, "text.alignLeft", "Align Text Left", "Align text to the left\nAlign Text Left", -1, kText, kTextChecked},
    {VQTextCommands::kAlignRight, "text.alignRight", "Align Text Right", "Align text to the right\nAlign Text Right", -1, kText, kTextChecked},
    {VQTextCommands::kBlockBorder, "text.blockBorder", "Text Block Border",
     "Change the border of the text block\nText Block Border", -1, kText, kTextChecked},
    {VQTextCommands::kBullets, "text.bullets", "Bullets", "Start a bulleted list\nBullets", -1, kText, kTextChecked},
    {VQTextCommands::kCenter, "text.center", "Center", "Center text\nCenter", -1, kText, kTextChecked},
    {VQTextCommands::kDecreaseIndent, "text.decreaseIndent", "Decrease Indent",
     "Decrease the indent level of the paragraph\nDecrease Indent", -1, kText, kTextChecked},
    {VQTextCommands::kIncreaseIndent, "text.increaseIndent", "Increase Indent",
     "Increase the indent level of the paragraph\nIncrease Indent", -1, kText, kTextChecked},
    {VQTextCommands::kJustify, "text.justify", "Justify", "Align text to both the left and right margins\nJustify", -1, kText, kTextChecked},
    {VQTextCommands::kLineSpacing, "text.lineSpacing", "Line Spacing",
     "Change the spacing between lines of text\nLine Spacing", -1, kText, kTextChecked},
    {VQTextCommands::kBlockBackground, "text.blockBackground", "Text Block Background",
     "Change the background of the text block\nText Block Background", -1, kText, kTextChecked},
    {VQTextCommands::kNoBackground, "text.noBackground", "&No Background",
     "Remove the background of the text block\nNo Background", -1, kText, kTextChecked},
    {VQTextCommands::kNoBorder, "text.noBorder", "&No Border", "Remove the border of the text block\nNo Border", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing010, "text.spacing010", "0.10", "Set the line spacing to 0.10\nLine Spacing 0.10", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing020, "text.spacing020", "0.20", "Set the line spacing to 0.20\nLine Spacing 0.20", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing030, "text.spacing030", "0.30", "Set the line spacing to 0.30\nLine Spacing 0.30", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing040, "text.spacing040", "0.40", "Set the line spacing to 0.40\nLine Spacing 0.40", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing050, "text.spacing050", "0.50", "Set the line spacing to 0.50\nLine Spacing 0.50", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing060, "text.spacing060", "0.60", "Set the line spacing to 0.60\nLine Spacing 0.60", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing070, "text.spacing070", "0.70", "Set the line spacing to 0.70\nLine Spacing 0.70", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing080, "text.spacing080", "0.80", "Set the line spacing to 0.80\nLine Spacing 0.80", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing090, "text.spacing090", "0.90", "Set the line spacing to 0.90\nLine Spacing 0.90", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing100, "text.spacing100", "1.0", "Set the line spacing to 1.0\nLine Spacing 1.0", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing115, "text.spacing115", "1.15", "Set the line spacing to 1.15\nLine Spacing 1.15", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing150, "text.spacing150", "1.5", "Set the line spacing to 1.5\nLine Spacing 1.5", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing200, "text.spacing200", "2.0", "Set the line spacing to 2.0\nLine Spacing 2.0", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing250, "text.spacing250", "2.5", "Set the line spacing to 2.5\nLine Spacing 2.5", -1, kText, kTextChecked},
    {VQTextCommands::kSpacing300, "text.spacing300", "3.0", "Set the line spacing to 3.0\nLine Spacing 3.0", -1, kText, kTextChecked},

    // ---- print preview ----
    {VQPrintPreviewCommands::kClose, "printPreview.close", "&Close Print Preview",
     "Close print preview mode\nCancel Preview"},
    {VQPrintPreviewCommands::kPages, "printPreview.pages", "One Page / Two Pages",
     "Display one or two pages\nOne Page / Two Pages"},
    {VQPrintPreviewCommands::kNextPage, "printPreview.nextPage", "Next Page", "Display the next page\nNext Page"},
    {VQPrintPreviewCommands::kPreviousPage, "printPreview.previousPage", "Previous Page",
     "Display the previous page\nPrevious Page"},
    {VQPrintPreviewCommands::kPrint, "printPreview.print", "Print", "Print the previewed item\nPrint"},
    {VQPrintPreviewCommands::kZoomIn, "printPreview.zoomIn", "Zoom In", "Increase magnification of preview page\nZoom In"},
    {VQPrintPreviewCommands::kZoomOut, "printPreview.zoomOut", "Zoom Out",
     "Decrease magnification of preview page\nZoom Out"},

    // ---- the stage's playback toolbar ----
    {VQPlaybackCommands::kPlayFromCurrentScene, "playback.playFromCurrentScene", "Play Presentation From Current Scene",
     "Play the presentation from the current scene\nPlay Presentation From Current Scene", -1, E::kStage},
    {VQPlaybackCommands::kNextScene, "playback.nextScene", "Go To Next Scene",
     "Go to the next scene in the current act.\nGo To Next Scene", -1, E::kStage},
    {VQPlaybackCommands::kPreviousScene, "playback.previousScene", "Go To Previous Scene",
     "Go to the previous scene in the current act.\nGo To Previous Scene", -1, E::kStage},
    {VQPlaybackCommands::kToggleSound, "playback.toggleSound", "Toggle sound on/off",
     "Toggle sound muting for the presentation previewer\nToggle sound on/off", -1, E::kStage},
    {VQPlaybackCommands::kFirstScene, "playback.firstScene", "Go To Beginning",
     "Go to the first scene in the presentation\nGo To Beginning", -1, E::kStage},
    {VQPlaybackCommands::kLastScene, "playback.lastScene", "Go To End",
     "Go to the last scene of the last act of the presentation.\nGo To End", -1, E::kStage},
    {VQPlaybackCommands::kToggleEditMode, "playback.toggleEditMode", "Toggle Edit Mode",
     "Toggle the edit mode between editing individual scenes and editing the presentation layout.\nToggle Edit Mode", -1, E::kStage},
    {VQPlaybackCommands::kPreviousAct, "playback.previousAct", "Go To Previous Act",
     "Go to the previous act in the presentation\nGo To Previous Act", -1, E::kStage},
    {VQPlaybackCommands::kNextAct, "playback.nextAct", "Go To Next Act",
     "Go to the next act in the presentation\nGo To Next Act", -1, E::kStage},
    {VQPlaybackCommands::kPlayFromBeginning, "playback.playFromBeginning", "Play Presentation From Beginning",
     "Play the presentation from the beginning\nPlay Presentation From Beginning", -1, E::kStage},
    {VQPlaybackCommands::kStopPlayback, "playback.stop", "Stop Presentation Playback",
     "Stop playing the presentation.\nStop Presentation Playback", -1, E::kStage},
    {VQPlaybackCommands::kPlayCurrentScene, "playback.playCurrentScene", "Play Current Scene",
     "Play the current scene\nPlay Current Scene", -1, E::kStage},
    {VQActMapCommands::kSceneEditMode, "actmap.sceneEditMode", "Presentation Point Edit Mode",
     "Edit the scenes of the presentation on the stage\nPresentation Point Edit Mode", -1, E::kStage},
    {VQActMapCommands::kLayoutEditMode, "actmap.layoutEditMode", "Presentation Layout Edit Mode",
     "Edit the acts of the presentation on a map\nPresentation Layout Edit Mode", -1, E::kStage},
    {VQActMapCommands::kInsertNewAct, "actmap.insertNewAct", "Insert New Act", "Insert a new act here\nInsert New Act",
     -1, E::kStage},
    {VQActMapCommands::kRemoveSelectedAct, "actmap.removeSelectedAct", "Remove Selected Act",
     "Remove the selected act from the presentation\nRemove Selected Act", -1, E::kStage},
    {VQStageCommands::kAddPoint, "stage.addPoint", "Add Point", "Add Point to the presentation\nAdd Point", -1,
     E::kStage},
    {VQStageCommands::kDeletePoint, "stage.deletePoint", "Delete Point",
     "Delete the currently selected Point from the presentation\nDelete Point", -1, E::kStage},

    // ---- the asset preview's toolbar ----
    {VQPreviewCommands::kAddActor, "preview.addActor", "Preview Add Actor Action",
     "Preview the Add Actor action for the selected actor.\nPreview Add Actor Action"},
    {VQPreviewCommands::kRemoveActor, "preview.removeActor", "Preview Remove Actor Action",
     "Preview the Remove Actor action for the selected actor.\nPreview Remove Actor Action"},
    {VQPreviewCommands::kExchangeContent, "preview.exchangeContent", "Preview Exchange Content Action",
     "Preview the Exchange Content action for the selected actor.\nPreview Exchange Content Action"},
    {VQPreviewCommands::kToggleSound, "preview.toggleSound", "Toggle sound on/off",
     "Toggle sound muting for the Actor previewer\nToggle sound on/off"},
    {VQPreviewCommands::kClear, "preview.clear", "Clear Preview",
     "Clear the media currently in the preview window.\nClear Preview"},
    {VQPreviewCommands::kImportMedia, "preview.importMedia", "Import Media Asset",
     "Import media assets such as pictures, video and sound from external files.\nImport Media Asset"},
    {VQThemeFontCommands::kAddThemeFont, "theme.addFont", "Add Theme Font",
     "Add new font to the current theme\nAdd Theme Font", -1, VQCommandEnabled::kDocumentOpen},
    {VQPreviewCommands::kAddContent, "preview.addContent", "Preview Add Content Action",
     "Preview the Add Content action for the selected actor.\nPreview Add Content Action"},
    {VQPreviewCommands::kNextCustomAction, "preview.nextCustomAction", "Preview Next Custom Action",
     "Preview the next Custom action for the selected actor.\nPreview Next Custom Action"},
    {VQPreviewCommands::kCustomAction, "preview.customAction", "Preview Custom Action",
     "Preview  \"%s\" custom action for the selected actor.\nPreview \"%s\" Custom Action"},
    // The Designer's: its output and asset panes, and publishing a theme for the Studio.
    {VQDesignerCommands::kOutputBar, "designer.outputBar", "&Output Bar",
     "Show or hide the output bar\nToggle Output Bar", -1, E::kDocumentOpen},
    {VQDesignerCommands::kThemeAssetBar, "designer.themeAssetBar", "Theme &Asset Bar",
     "Show or hide the theme asset bar\nToggle Theme Asset Bar", -1, E::kDocumentOpen},
    {VQDesignerCommands::kAssetManagement, "designer.assetManagement", "Asset &Management",
     "Navigate to the Theme Asset Management view.\nAsset Management", -1, E::kDocumentOpen},
    {VQDesignerCommands::kSamplePresentation, "designer.samplePresentation", "Sample &Presentation",
     "Navigate to the Theme Sample Presentation view where you can author the sample presentation and pre-built "
     "layouts for the Theme.\nSample Presentation",
     -1, E::kDocumentOpen},
    {VQDesignerCommands::kPublishForStudio, "designer.publishForStudio", "Publish for &Studio",
     "Publish the current theme for use with Corvantide Studio.\nPublish for Studio", -1, E::kDocumentOpen},
    // The Designer's trace switches: check items over the diagnostics' switches.
    {VQDesignerCommands::kTraceActions, "designer.trace.actions", "&Actions",
     "Show what the movies and the presentation do on the Movie Trace tab\nTrace Actions", -1, E::kProgram},
    {VQDesignerCommands::kTraceActionProcessor, "designer.trace.actionProcessor", "Action &Processor",
     "Trace the action processor\nTrace Action Processor", -1, E::kProgram},
    {VQDesignerCommands::kTraceMovieLoader, "designer.trace.movieLoader", "&Movie Loader",
     "Trace the movie loader\nTrace Movie Loader", -1, E::kProgram},
    {VQDesignerCommands::kTraceVerbose, "designer.trace.verbose", "&Verbose", "Trace in detail\nVerbose Trace", -1,
     E::kProgram},
    {VQDesignerCommands::kTraceToDebugger, "designer.trace.toDebugger", "To &Debugger",
     "Copy every output line to the debug output\nTrace To Debugger", -1, E::kProgram},
    // The theme's aspects and background colour: the theme author's document decides.
    {VQThemeAspectCommands::kDefaultAspect, "theme.defaultAspect", "Default Aspect",
     "Select the default aspect ratio for the presentation.\nDefault Aspect Ratio", -1, E::kDocumentFrame},
    {VQThemeAspectCommands::kAddAspect, "theme.addAspect", "Add New Aspect...",
     "Add a new aspect ratio that will be supported by this theme.\nAdd Aspect Ratio", -1, E::kDocumentFrame},
    {VQThemeAspectCommands::kEditAspect, "theme.editAspect", "Edit Selected Aspect...",
     "Edit the currently selected aspect ratio.\nEdit Aspect Ratio", -1, E::kDocumentFrame},
    {VQThemeAspectCommands::kDeleteAspect, "theme.deleteAspect", "Delete Selected Aspect",
     "Delete the currently selected aspect ratio from this theme.\nDelete Aspect Ratio", -1, E::kDocumentFrame},
    {VQThemeAspectCommands::kDefaultBackgroundColor, "theme.defaultBackgroundColor", "Default Background Color",
     "Edit the color of the current Theme's canvas.", -1, E::kDocumentFrame},

    // ---- the theme's own controls of the selection: the stage decides ----
    {VQThemeControlIds::kFirstProperty, "theme.propertyControl", "Custom Property",
     "Change a property of the selected action\nCustom Property", -1, E::kStage, C::kNever, {},
     VQThemeControlIds::kLastProperty},
    {VQThemeControlIds::kFirstCreate, "theme.createAction", "Create Custom Action",
     "Create a custom action for the selected Actor\nCreate Custom Action", -1, E::kStage, C::kNever, {},
     VQThemeControlIds::kLastCreate},
};
// clang-format on

std::string WithoutMnemonic(std::string_view label) {
    // A copy is needed because the view points at the table's constant text, which cannot be
    // edited in place.
    std::string text(label);
    // In a Windows menu label an ampersand marks the letter after it as the keyboard mnemonic.
    // Every ampersand is removed wherever it stands, so "Cu&t" becomes "Cut" and "Office 200&3"
    // becomes "Office 2003". A doubled "&&", the menu spelling of a literal ampersand, would
    // vanish as well, so text that passes through here cannot show one. The rest stays, including
    // the dots of "Save &As...", which gives "Save As...".
    std::erase(text, '&');
    // A label without an ampersand, such as "Cancel", comes back unchanged, and an empty one stays
    // empty.
    return text;
}

// Gives the printed name of one key without its modifiers, which KeyText puts in front. It tries
// the ranges first, where the name can be worked out from the code, and then the single keys,
// which need a name of their own. The ranges and the cases do not overlap, so their order does not
// affect the result.
std::string KeyName(uint16_t virtualKey) {
    // Windows gives the digit and letter keys the same codes as the ASCII characters '0' to '9'
    // and 'A' to 'Z', so the code is already the character to show. The test leaves out lowercase
    // on purpose of range: 0x61 to 0x7A are codes of other keys, among them F1 to F11.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return std::string(1, char(virtualKey));
    // The function keys have consecutive codes, so 24 of them run from 0x70 for F1 to 0x87 for
    // F24. The upper bound, 0x88, is itself outside the range.
    if (virtualKey >= kKeyF1 && virtualKey < kKeyF1 + 24) {
        // Appended: "F" + std::to_string(...) inserts before the number, which GCC 12
        // at -O2 takes for an overlapping copy (-Wrestrict).
        std::string name = "F";
        // The distance from F1 counts from zero, hence the added 1. For kKeyF6 this is 0x75 - 0x70
        // + 1 = 6, which gives "F6", and for 0x87 it is 23 + 1 = 24, which gives "F24".
        name += std::to_string(virtualKey - kKeyF1 + 1);
        return name;
    }
    // Together with the two ranges above, these cases name every key that the rows of kCommands
    // use now. A row with a key from neither range, an arrow key for instance, needs a case here
    // too, or its text ends in the question mark of the default.
    switch (virtualKey) {
        // These are the short names that follow the modifiers in a key text, so edit.undo's first
        // key, kAlt with 0x08, reads "Alt+Backspace".
        case kKeyBack: return "Backspace";
        case kKeyPrior: return "PgUp";
        case kKeyNext: return "PgDn";
        case kKeyInsert: return "Ins";
        case kKeyDelete: return "Del";
        // An unknown code still yields a visible text instead of an empty one, so a chord never
        // ends in a bare plus sign. A virtual key of 0, which marks an empty slot elsewhere in
        // this code, also lands here.
        default: return "?";
    }
}

}  // namespace

// The span looks straight into kCommands, so nothing is copied and the caller owns nothing. It may
// be kept as long as the program runs. The rows come in table order, the same order in which the
// searches try them.
std::span<const VQCommand> VQCommandTable::All() { return kCommands; }

// Looks a command up by its id and returns a pointer into the table, or null when no row covers
// the id. The caller must test for null, as MenuLabel and PlainLabel do, and must not free the
// pointer. Because the row is constant and static, the pointer can be stored.
const VQCommand* VQCommandTable::Find(uint32_t id) {
    // The match goes through Covers instead of comparing ids, since the theme.propertyControl and
    // theme.createAction rows stand for a first and a last id. For such a row the id asked for
    // need not equal the id member of the row returned, so a caller that cares which control was
    // meant has to keep its own id. If two ranges overlapped, the row nearer the top would answer
    // for the shared ids.
    for (const VQCommand& command : kCommands)
        if (command.Covers(id)) return &command;
    // Reached after every row has been tried, so an unknown id costs a full pass over the table.
    // There is no index to keep in step when rows are added or moved.
    return nullptr;
}

// Looks a row up by its dotted name, such as "file.save", and returns null when there is none. The
// name is the text to search by, as labels repeat: "Bold" is the label of text.bold,
// publish.titleBold and publish.bodyBold, and "Cu&t" that of edit.cut and web.cut.
const VQCommand* VQCommandTable::FindByName(std::string_view name) {
    // The comparison is exact, with case and dots included, so "file.saveas" does not find
    // "file.saveAs". Changing a name in the table therefore breaks any lookup that still uses the
    // old spelling. A range row has one name for its whole range, so a name leads to the row but
    // not to a single id in it.
    for (const VQCommand& command : kCommands)
        if (command.name == name) return &command;
    // An empty name ends here too, because every row in the table has one.
    return nullptr;
}

// Spells a chord for display: the modifiers in a fixed order, then the key's name. A key holding
// kCtrl | kShift and 0x2E passes the first two tests, skips the third and comes out as
// "Ctrl+Shift+Del". It does not check for an empty slot, which would read as "?", so a caller that
// walks a row's keys skips those first, as MenuLabel does.
std::string VQCommandTable::KeyText(const VQCommandKey& key) {
    std::string text;
    // Each bit is tested by itself, not the value as a whole, so that combined modifiers each add
    // their own part. The order of these three tests is the order in the text, whatever order the
    // row used when it joined the bits.
    if (key.modifiers & VQCommandKey::kControl) text += "Ctrl+";
    if (key.modifiers & VQCommandKey::kShift) text += "Shift+";
    if (key.modifiers & VQCommandKey::kAlt) text += "Alt+";
    // With no modifier set the text is still empty at this point and the key's name stands alone:
    // stage.moveUp's key gives "PgUp".
    return text + KeyName(key.virtualKey);
}

// Builds the text of a menu item: the label with its ampersand kept for the mnemonic and, where
// the frame's key table has a key for the command, a tab and that key. Windows menus line up what
// follows the tab in a column of its own. For kOpen the row's key is Ctrl+O with the kFrame bit,
// so the result is "&Open...", a tab and "Ctrl+O". PlainLabel is the counterpart for places that
// show no mnemonic.
std::string VQCommandTable::MenuLabel(uint32_t id) {
    const VQCommand* command = Find(id);
    // An id that no row covers gives an empty string, so the caller can tell it from a known
    // command, whose label is not empty in any row.
    if (!command) return {};
    // Copied into a string because the tab and the key's text may be appended to it, while the row
    // itself is constant.
    std::string label(command->label);
    for (const VQCommandKey& key : command->keys) {
        // Two conditions must hold. A virtual key of 0 marks a slot the row did not fill, and the
        // kFrame bit limits the text to keys of the frame's table. The first key that passes is
        // shown and any later one is left out. A key listed for other tables alone adds nothing
        // here even though FindKey can find it, so giving a menu item its key text means adding
        // kFrame to that key in the row.
        if (key.virtualKey && (key.tables & kFrame)) return label + "\t" + KeyText(key);
    }
    // Reached when the row has no keys or none of them is in the frame's table. The label goes out
    // without a trailing tab.
    return label;
}

// Gives the label as it should read outside a menu, without mnemonic marks and without a key. It
// starts from the same row as MenuLabel, so both follow a change of the label in the table.
std::string VQCommandTable::PlainLabel(uint32_t id) {
    const VQCommand* command = Find(id);
    // The null test comes first because the label can only be read from a row that was found. An
    // unknown id gives an empty string, the same answer as in MenuLabel.
    return command ? WithoutMnemonic(command->label) : std::string();
}

// Translates a pressed key into a command id for one key table. The table argument is a bit, or
// several joined, and a key qualifies if it shares at least one of them. With kLimited, kControl
// and 'Z' the first key of edit.undo fails on its modifiers, the second matches, and the id of
// kUndo comes back. With kLimited and Ctrl+S the result is 0, because file.save lists its key for
// kFrame and kEditing.
uint32_t VQCommandTable::FindKey(uint8_t table, uint8_t modifiers, uint16_t virtualKey) {
    // Every key of a row is tried before the next row, so a command can have more than one chord:
    // Ctrl+C and Ctrl+Ins both lead to edit.copy. The modifiers must be equal and not merely
    // contain those of the row. Otherwise Ctrl+Shift+Del would already stop at edit.cut, whose key
    // is Shift+Del, and stage.removeSelection could not be reached. Slots with a virtual key of 0
    // are passed over as empty.
    for (const VQCommand& command : kCommands)
        for (const VQCommandKey& key : command.keys)
            if (key.virtualKey && (key.tables & table) && key.modifiers == modifiers && key.virtualKey == virtualKey)
                return command.id;
    // Zero means that no command has this key in the table, so a row with a key must not use 0 as
    // its id: its key would look unassigned. A table argument of 0 also ends here, since no key
    // shares a bit with it.
    return 0;
}

// Turns the id of an accelerator table into the bit that the rows' keys carry, the form FindKey
// expects for its first argument. Two ids are known, one for each table in kDocument. The kFrame
// bit is not returned for any id, so a caller that wants the frame's keys has to pass that bit
// itself.
uint8_t VQCommandTable::KeyTableOf(uint32_t acceleratorTableId) {
    // The ids and the bits are separate sets of values. Passing an id straight to FindKey would
    // test unrelated bits, and its parameter is also just eight bits wide.
    if (acceleratorTableId == kEditingTableId) return kEditing;
    if (acceleratorTableId == kLimitedTableId) return kLimited;
    // An unknown id gives the empty set of tables. Handing that to FindKey is harmless and finds
    // nothing, so the two calls can be chained without a test between them.
    return 0;
}

// Presents the table's prompts as a string table, with each row's prompt stored under the row's
// id. The three statics depend on each other in the order they stand: the module points into
// entries, and entries point into texts. They are built on the first call, which the language
// guards against several threads entering at once, and are destroyed in reverse order, so no
// pointer outlives what it points to. Later calls return the same module.
const VQResourceModule& VQCommandTable::Prompts() {
    // The texts live as long as the program: the string tables hold pointers to them.
    static const std::vector<std::u16string> texts = [] {
        // Filled in a local vector and then handed over whole. No pointer to a string may be taken
        // inside this loop: when the vector grows it moves its strings, and a short string that
        // keeps its characters inside the object would get a new address. The pointers are taken
        // below, once texts is complete and constant.
        std::vector<std::u16string> all;
        // Exactly one text is added for each row, in table order, even for a row with a very short
        // prompt. The next step pairs texts with rows by index alone, so leaving a row out here
        // would put every later prompt under the wrong id.
        for (const VQCommand& command : kCommands) {
            const VQString text = VQString::FromUtf8(std::string(command.prompt));
            // The string copies the characters up to the terminating zero. That copy is what must
            // last, as the converted text is destroyed at the end of each pass.
            all.emplace_back(text.c_str());
        }
        // Returned by value into the static, which is const, so from here on the vector cannot
        // grow and its strings keep their addresses.
        return all;
    }();
    // The lambda can use texts without capturing it because it has static storage. It must stay
    // below texts, whose construction has finished by the time this one starts.
    static const std::vector<VQStringTableEntry> entries = [] {
        std::vector<VQStringTableEntry> all;
        // Row i supplies the id and texts[i] its prompt. A range row gets one entry, under its
        // first id, so its other ids have no entry of their own in this table. For one of those,
        // Find can lead to the row and its prompt instead.
        for (size_t i = 0; i < std::size(kCommands); ++i) all.push_back({kCommands[i].id, texts[i].c_str()});
        return all;
    }();
    // The module is given a bare pointer and a count and does not keep the vector itself, which is
    // why entries has to be static as well. The conversion to int is written out because a size_t
    // does not narrow to int inside braces.
    static const VQResourceModule module = {"studio commands", entries.data(), int(entries.size())};
    // The reference is to the static module, so callers may hold on to it and must not free it.
    // Each call gives the same object.
    return module;
}
