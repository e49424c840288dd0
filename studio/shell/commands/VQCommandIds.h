#pragma once
// The numbers of the Studio's commands, each written once, here: the ids the menus, the
// ribbon's elements, the caption movie's buttons and the toolbars send, the quick access
// toolbar stores in the settings and theme movies name. What each command is (its name,
// texts, image, keys and conditions) is its row of the command table
// (VQCommandTable.h); the toolkit maps the ids to its own (VQToolkitCommandTable), so
// none of these reaches a widget.

#include <cstdint>

// The presentation file and the program.
namespace VQFileCommands {
inline constexpr uint32_t kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604;
inline constexpr uint32_t kPrintSetup = 57606, kPrint = 57607, kPrintPreview = 57609;
inline constexpr uint32_t kCloseFile = 33362, kSaveAndCloseFile = 33363, kSaveAndClose = 33346;
inline constexpr uint32_t kExit = 57665;
}  // namespace VQFileCommands

namespace VQEditCommands {
inline constexpr uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637, kSelectAll = 57642;
inline constexpr uint32_t kUndo = 57643, kRedo = 57644;
}  // namespace VQEditCommands

namespace VQHelpCommands {
inline constexpr uint32_t kAbout = 57664, kContextHelp = 57669, kHelp = 57670;
// The tab row's buttons: the maker's home page and the video tutorials.
inline constexpr uint32_t kHomePage = 33719, kVideoTutorials = 33718;
}  // namespace VQHelpCommands

// The main frame's panes and status bar.
namespace VQFrameCommands {
inline constexpr uint32_t kNextPane = 57680, kPreviousPane = 57681;
inline constexpr uint32_t kCancelOperation = 32859, kZoomSlider = 32848, kZoomPane = 32849;
}  // namespace VQFrameCommands

// The workspaces; the range belongs to them.
namespace VQWorkspaceIds {
inline constexpr uint32_t kPresentations = 33560, kAuthoring = 33561, kPublish = 33562, kResources = 33563,
                          kHelp = 33564;
inline constexpr uint32_t kFirst = 33560, kLast = 33599;
// The Designer's start page, the theme-selection page: its Presentations workspace.
inline constexpr uint32_t kThemes = 33530;
}  // namespace VQWorkspaceIds

// The application looks: the framework's (9100 to 9108, and any other id up to 9200) and
// the own.
namespace VQLookIds {
inline constexpr int32_t kFirst = 9100, kLastFramework = 9108;
inline constexpr int32_t kWindows2000 = 9100, kOfficeXP = 9101, kWindowsXP = 9102, kOffice2003 = 9103,
                         kVisualStudio2005 = 9104, kBlueStyle = 9105, kBlackStyle = 9106, kSilverStyle = 9107,
                         kAquaStyle = 9108;
inline constexpr int32_t kBlueSolid = 9109, kBlueStainless = 9110, kBlackSolid = 9111, kBlackStainless = 9112,
                         kAqua = 9113, kSilver = 9114;
inline constexpr int32_t kLast = 9200;
}  // namespace VQLookIds

// What the web frames take: the resources frame's pages, the help frame's Integrated
// Help, the views' history and clipboard.
namespace VQWebCommands {
inline constexpr uint32_t kFindThemes = 33460, kCustomerSite = 33462, kSupport = 33463, kTutorials = 33716;
inline constexpr uint32_t kIntegratedHelp = 33480, kNavigateBack = 33622, kNavigateForward = 33624;
inline constexpr uint32_t kCut = 33628, kCopy = 33629, kPaste = 33630;
// The standard Edit commands, which the views take as well.
inline constexpr uint32_t kEditCut = VQEditCommands::kCut, kEditCopy = VQEditCommands::kCopy,
                          kEditPaste = VQEditCommands::kPaste;
}  // namespace VQWebCommands

// The caption movie's steps of a presentation: recent presentations, theme selection,
// the presentation, publishing.
namespace VQStepCommands {
inline constexpr uint32_t kRecentPresentations = 33410, kSelectTheme = 33430, kPresentation = 33431,
                          kPublish = 33432;
}  // namespace VQStepCommands

// The stage's actors and actions.
namespace VQStageCommands {
inline constexpr uint32_t kDeleteActor = 33221, kMoveToFront = 33223, kMoveToBack = 33224, kMoveUp = 33225,
                          kMoveBack = 33226;
inline constexpr uint32_t kRemoveSelection = 33317, kTransformActor = 33337, kAddContent = 33365;
// Scenes are "Points" in the command texts.
inline constexpr uint32_t kAddPoint = 33217, kDeletePoint = 33241;
}  // namespace VQStageCommands

// The sound tools and the transform tools.
namespace VQSoundCommands {
inline constexpr uint32_t kLoopForever = 33318, kLoopCount = 33319, kAddVolumeAction = 33320,
                          kAddBalanceAction = 33321, kFinalVolume = 33323, kVolumeDuration = 33324,
                          kFinalBalance = 33326, kBalanceDuration = 33327, kInitialVolume = 33328,
                          kInitialBalance = 33329;
}  // namespace VQSoundCommands
namespace VQTransformCommands {
inline constexpr uint32_t kDuration = 25000, kOpacity = 25001, kClearOpacity = 25002;
}  // namespace VQTransformCommands

// The Settings category of the presentation.
namespace VQSettingsCommands {
inline constexpr uint32_t kDisplayAspect = 33386, kCustomizeAspect = 33388, kBackgroundColor = 33389;
inline constexpr uint32_t kGalleryBar = 33302, kCurrentActBar = 33289, kActsBar = 33373, kSequenceBar = 33274;
inline constexpr uint32_t kRemoveActorsWithNewAct = 33670, kClicksStopPlayback = 33672, kAutoSaveInterval = 33715;
}  // namespace VQSettingsCommands

// Publishing: the targets, the take-away's print options, the eWayfold and sharing.
namespace VQPublishCommands {
inline constexpr uint32_t kViewer = 33332, kProjector = 33334, kFlash = 33341, kPrintOptions = 33647,
                          kWayfold = 33660, kSocialMedia = 33721;
inline constexpr uint32_t kPlaybackButtons = 33729, kClicksAdvancePlayback = 33730;
inline constexpr uint32_t kPrintLayout = 33645, kIncludeTitle = 33648, kIncludePageNumbers = 33649,
                          kIncludeLabels = 33650, kPrintOptionsDone = 33651;
inline constexpr uint32_t kTitleFont = 32700, kTitleSize = 32701, kBodyFont = 32702, kBodySize = 32703,
                          kTitleText = 32704;
inline constexpr uint32_t kTitleBold = 33652, kTitleItalic = 33653, kTitleUnderline = 33654, kTitleColor = 33655,
                          kBodyBold = 33656, kBodyItalic = 33657, kBodyUnderline = 33658, kBodyColor = 33659;
inline constexpr uint32_t kWayfoldPublish = 33661, kWayfoldLayout = 33662, kWayfoldDone = 33663;
inline constexpr uint32_t kSharingTitle = 33722, kSharingDescription = 33723, kSharingDone = 33725,
                          kSharingUpload = 33726, kSharingApp = 33727, kSharingManage = 33728;
}  // namespace VQPublishCommands

// The text tools: font, size, styles, case, paragraph, line spacing and the block.
namespace VQTextCommands {
inline constexpr uint32_t kBold = 32786, kChangeCase = 32787, kClearFormatting = 32788, kFontColor = 32789,
                          kFont = 32790, kFontSize = 32791, kGrowFont = 32792, kItalic = 32793,
                          kShrinkFont = 32794, kUnderline = 32799;
inline constexpr uint32_t kSentenceCase = 32971, kLowercase = 33091, kUppercase = 32983, kCapitalize = 32974,
                          kToggleCase = 32980;
inline constexpr uint32_t kAlignLeft = 32915, kAlignRight = 32916, kBlockBorder = 32917, kBullets = 32918,
                          kCenter = 32919, kDecreaseIndent = 32920, kIncreaseIndent = 32926, kJustify = 32927,
                          kLineSpacing = 32928, kBlockBackground = 32941;
inline constexpr uint32_t kNoBackground = 33360, kNoBorder = 33361;
inline constexpr uint32_t kSpacing010 = 33688, kSpacing020 = 33698, kSpacing030 = 33690, kSpacing040 = 33692,
                          kSpacing050 = 33693, kSpacing060 = 33694, kSpacing070 = 33699, kSpacing080 = 33700,
                          kSpacing090 = 33701, kSpacing100 = 33356, kSpacing115 = 33351, kSpacing150 = 33352,
                          kSpacing200 = 33355, kSpacing250 = 33354, kSpacing300 = 33357;
}  // namespace VQTextCommands

// Print preview (the framework's commands).
namespace VQPrintPreviewCommands {
inline constexpr uint32_t kClose = 58112, kPages = 58113, kNextPage = 58114, kPreviousPage = 58115, kPrint = 58116,
                          kZoomIn = 58117, kZoomOut = 58118;
}  // namespace VQPrintPreviewCommands

// The stage's playback toolbar and the asset preview's toolbar.
namespace VQPlaybackCommands {
inline constexpr uint32_t kPlayFromCurrentScene = 33283, kNextScene = 33284, kPreviousScene = 33285,
                          kToggleSound = 33316, kFirstScene = 33642, kLastScene = 33643, kToggleEditMode = 33644,
                          kPreviousAct = 33711, kNextAct = 33713;
inline constexpr uint32_t kPlayFromBeginning = 33282, kStopPlayback = 33288, kPlayCurrentScene = 33276;
}  // namespace VQPlaybackCommands
// The stage's two modes (the scene, the act map) and the act map's act commands.
namespace VQActMapCommands {
inline constexpr uint32_t kSceneEditMode = 33390, kLayoutEditMode = 33391, kInsertNewAct = 33392,
                          kRemoveSelectedAct = 33393;
}  // namespace VQActMapCommands
namespace VQPreviewCommands {
inline constexpr uint32_t kAddActor = 33261, kRemoveActor = 33262, kExchangeContent = 33266, kToggleSound = 33272,
                          kClear = 33315, kImportMedia = 33665, kAddContent = 33708, kNextCustomAction = 33709,
                          kCustomAction = 33710;
}  // namespace VQPreviewCommands
// The ids the ribbon hands out to a theme's descriptions: the controls of a custom
// action's parameters, and the buttons that create a custom action.
namespace VQThemeControlIds {
inline constexpr uint32_t kFirstProperty = 51000, kLastProperty = 54999;
inline constexpr uint32_t kFirstCreate = 55000, kLastCreate = 56999;
}  // namespace VQThemeControlIds
// The theme's own fonts.
namespace VQThemeFontCommands {
inline constexpr uint32_t kAddThemeFont = 33245;
}  // namespace VQThemeFontCommands
// A scene thumbnail's toolbar in the scene strip.
namespace VQSceneStripCommands {
inline constexpr uint32_t kAddScene = 33312, kDeleteScene = 33313, kPrintScene = 33646, kAutoPlayTiming = 33303,
                          kStopTiming = 33304, kPauseTiming = 33305;
}  // namespace VQSceneStripCommands

// The Designer's own: the Output and Theme Assets panes' toggles, "Publish for Studio"
// and the theme design's two operating modes.
namespace VQDesignerCommands {
inline constexpr uint32_t kOutputBar = 32773, kThemeAssetBar = 33290, kPublishForStudio = 33714;
inline constexpr uint32_t kAssetManagement = 33420, kSamplePresentation = 33421;
// The "Trace" menu's switches of the diagnostics.
inline constexpr uint32_t kTraceActions = 33235, kTraceActionProcessor = 33236, kTraceMovieLoader = 33237,
                          kTraceVerbose = 33238, kTraceToDebugger = 33239;
}  // namespace VQDesignerCommands
// The theme's own aspects and background colour (the Designer's "Theme Aspects" panel).
namespace VQThemeAspectCommands {
inline constexpr uint32_t kEditAspect = 33378, kAddAspect = 33379, kDeleteAspect = 33380, kDefaultAspect = 33381,
                          kDefaultBackgroundColor = 33269;
}  // namespace VQThemeAspectCommands
