#pragma once
// What the theme document asks of the program around it: message boxes and one-time
// notices, the settings, the installed themes, the save dialog and what the views do in
// answer to model changes. The Studio's windows implement it over the toolkit; tests
// answer it in code. Every answer has a plain default, so a host implements only what
// it shows.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/messages/VQMessageKinds.h"
#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQChangeObject;

// The installed themes, as the document needs them: the file that serves a theme
// reference (the highest installed version of the theme that is at least
// (major, minor) as a pair), or empty.
class VQThemeLocator {
public:
    virtual ~VQThemeLocator() = default;
    virtual std::string FindThemeFile(const VQUniqueID& themeId, uint32_t major, uint32_t minor) const = 0;
};

// What a view does in answer to a model change; the change router names them.
enum class VQDocumentReaction {
    kRefreshUndoLists,
    kUpdateCurrentActPane,
    kUpdateDefaultAspectCombo,
    kRefreshPlaybackStates,
    kClearStageSelection,
    kUpdateStageSize,
    kUpdateDisplayAspectCombo,
    kApplyBackgroundColor,
    kUpdateBackgroundColorButton,
    kRecomputeStageLayout,
    kRenderAndFindActor,
    kRefreshStage,
    kRepaintStage,
    kRefreshActionControls,
    kInvalidateDefinitionPreviews,
    kRefreshTimeline,
    kSelectActionOnStage,
    kSelectActorOnStage,
    kDeleteActor,
    kUpdateThemeColorButton,
    kRestartAnimationTimer,
    kApplyFrameWorkspace,
    kBuildCustomActionCategory,
    kForgetRibbonCategory,
    kRebuildActionsCategory,
    kUpdatePrintLayoutGallery,
    kUpdateTakeAwayLayoutGallery,
    kRenderPreviews,
    kRebuildPlaybackChain,
    kAdvanceImportProgress,
    kResetZoom,
    kUpdateCurrentScenePane,
    kUpdateStatusPanes,
    kDropActorSelection,
    kInvalidateActorPreviews,
    kBeginAssetImport,
    kEndAssetImport,
    // The renderer took the theme's assets again after an import: the stage lays itself
    // out and draws again.
    kRendererReloaded,
    // The stage's renderer drew the scene pictures of a save or a publish (its view and
    // its stage were the pictures' meanwhile): the stage shows its scene and draws again.
    kStageRendererReturned,
};

class VQDocumentHost {
public:
    using Icon = VQMessageIcon;
    using Buttons = VQMessageButtons;
    using Answer = VQMessageAnswer;

    virtual ~VQDocumentHost() = default;

    // A message box with the text of string stringId (already formatted); a box that
    // asks is answered No here.
    virtual Answer ShowMessage(uint32_t stringId, const VQString&, Icon, Buttons buttons) {
        (void)stringId;
        return buttons == Buttons::kOk ? Answer::kOk : Answer::kNo;
    }
    // A notice the user can turn off for good ("Warning Flags" bit flagBit).
    virtual void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString&, Icon) {
        (void)stringId;
        (void)flagBit;
    }
    // "Save changes?": yes, no or cancel.
    virtual Answer AskSaveChanges(const VQString& title) {
        (void)title;
        return Answer::kNo;
    }
    // The save dialog: false when cancelled; path holds the proposal and the choice.
    virtual bool ChooseSavePath(VQString& path, bool saveAs) {
        (void)path;
        (void)saveAs;
        return false;
    }

    virtual int32_t GetSettingsInt(const char16_t* name, int32_t defaultValue) {
        (void)name;
        return defaultValue;
    }
    virtual void WriteSettingsInt(const char16_t* name, int32_t value) {
        (void)name;
        (void)value;
    }

    // The installed themes; none by default.
    virtual const VQThemeLocator* GetThemeLocator() const { return nullptr; }

    // Whether a stage editor (and the views around it) exists.
    virtual bool HasStageEditor() const { return false; }
    // A view's answer to a model change.
    virtual void React(VQDocumentReaction reaction, VQChangeObject* sender, void* parameter) {
        (void)reaction;
        (void)sender;
        (void)parameter;
    }
    // The status bar's panes of the current scene and act. The scene's number counts
    // from 1 and shows when the scene has no name; number 0 with no name empties the
    // pane, as an empty name empties the act's.
    virtual void SetCurrentSceneText(uint32_t number, const VQString& name) {
        (void)number;
        (void)name;
    }
    virtual void SetCurrentActText(const VQString& name) { (void)name; }
    // The progress bar of the status bar: shown, set, removed.
    virtual void ShowProgress(const VQString& text, bool endless) {
        (void)text;
        (void)endless;
    }
    virtual void SetProgress(int32_t percent) { (void)percent; }
    virtual void HideProgress() {}
    // The status bar's text beside the progress bar, at a percentage.
    virtual void SetProgressText(const VQString& text, int32_t percent) {
        (void)text;
        (void)percent;
    }
    // The Open dialog for asset files, several at once: filter is "name|patterns|..."
    // and the dialog starts on its last pair. False when cancelled; paths in the
    // dialog's order.
    virtual bool ChooseImportFiles(const VQString& filter, const VQString& defaultExtension,
                                   std::vector<VQString>& paths) {
        (void)filter;
        (void)defaultExtension;
        (void)paths;
        return false;
    }
    // The folder the next import dialog opens in.
    virtual void SetImportFolder(const VQString& folder) { (void)folder; }
    // The auto-save timer of the theme view: (re)started with the setting, or stopped.
    virtual void RestartAutoSaveTimer() {}
    virtual void StopAutoSaveTimer() {}
};
